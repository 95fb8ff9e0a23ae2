/*
 * Builds stage tables in memory, reads them back through readRows with readStageRow, and checks
 * the StageData objects that result. A StageRow names just the columns a test wants to vary;
 * writeRow fills in the rest with fixed values, and readAll joins header, rows and an optional cut
 * into one byte buffer. The remaining tests check how findStage picks an entry and what
 * loadStageList does when its file is absent. Tests that expect a log line swap in a log sink for
 * the duration of the read.
 */
#include "data/stage_data.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/data_set.hpp"
#include "kite/base/log.hpp"
#include "kite/files/files.hpp"
#include "table_writer.hpp"

namespace quibo {
namespace {

// The defaults make a row that parses, so a test sets just the fields it is about. The list
// columns are kept as the comma-separated text of the table, not as numbers, because splitting
// that text is part of what is tested.
struct StageRow {
    int stageNo = 0;
    int mission = 0;
    std::string pieces = {};
    std::string kinds = {};
    std::string counts = {};
    std::string gains = "5,10,15,20";
    std::string toggles = {};
    std::string stars = "100,200,300";
};

// The order of the calls is the column order, since the row carries no names or markers. A value
// added, dropped or swapped here shifts everything after it, and the expected constants in
// ColumnsLandInTheirFields have to change with it.
void writeRow(testing::TableWriter& w, const StageRow& r) {
    w.string2("boy").string2("안녕").string2("Hello").string2("");
    w.i32(r.stageNo).i32(0).i32(r.mission).i32(0).i32(-1).i32(25).i32(3).i32(2).i32(4);
    w.string2(r.pieces).string2(r.kinds).string2(r.counts).string2(r.gains);
    w.i32(12);
    w.string2(r.toggles).string2("").string2("").string2("").string2("");
    w.string2("intro_0").string2("outro_0").string2(r.stars);
}

// `cut` drops that many bytes from the end after the rows are written, while the header goes on
// announcing rows.size() rows. The header names a single column although a row holds many more
// values, so the fixture relies on values being read by position.
std::vector<kite::Ptr<StageData>> readAll(const std::vector<StageRow>& rows, size_t cut = 0) {
    testing::TableWriter w({"a"}, static_cast<int>(rows.size()));
    for (const auto& r : rows) {
        writeRow(w, r);
    }
    w.truncate(cut);
    DataSet set(w.bytes());
    std::vector<kite::Ptr<StageData>> list;
    readRows<StageData>(set, "stage fixture", list, readStageRow);
    return list;
}

TEST(StageData, ColumnsLandInTheirFields) {
    auto list = readAll({{.stageNo = 4, .mission = 3, .toggles = "10,,20"}});
    ASSERT_EQ(list.size(), 1U);
    const StageData& s = *list[0];
    EXPECT_EQ(s.startImage, "boy");
    EXPECT_EQ(s.titleKr, "안녕");
    EXPECT_EQ(s.titleEn, "Hello");
    EXPECT_EQ(s.stageNo, 4);
    EXPECT_EQ(s.missionType, 3);
    EXPECT_EQ(s.timeLimit, -1);
    EXPECT_EQ(s.moveLimit, 25);
    EXPECT_EQ(s.comboGoal, 3);
    EXPECT_EQ(s.skillGoal, 2);
    EXPECT_EQ(s.pieceGoal, 4);
    EXPECT_EQ(s.puzzleTypeNo, 12);
    EXPECT_EQ(s.introDialog, "intro_0");
    EXPECT_EQ(s.outroDialog, "outro_0");
    EXPECT_EQ(s.skillGaugeGains, (std::vector<int>{5, 10, 15, 20}));
    // An empty item between two commas counts as 0, so "10,,20" keeps three entries, while a
    // wholly empty column gives an empty list and not {0}.
    EXPECT_EQ(s.toggleSchedule, (std::vector<int>{10, 0, 20}));
    EXPECT_TRUE(s.glueSchedule.empty());
    EXPECT_EQ(s.starScores, (std::vector<int>{100, 200, 300}));
}

TEST(StageData, MissionDecidesWhichListsAreParsed) {
    struct Case {
        StageRow row;
        std::vector<int> pieces, kinds, counts;
    };
    const std::vector<Case> cases = {
        // Pieces only for mission 0.
        {{.mission = 0, .pieces = "3,9,15", .kinds = "1,2", .counts = "5,5"}, {3, 9, 15}, {}, {}},
        // Goal blocks only for mission 1; surplus counts are ignored.
        {{.mission = 1, .pieces = "3", .kinds = "0,3", .counts = "20,15,99"}, {}, {0, 3}, {20, 15}},
        // A counts column shorter than its kinds stops at the shorter list.
        {{.mission = 1, .kinds = "0,3,4", .counts = "20"}, {}, {0}, {20}},
        // Mission 2 keeps no goal blocks whatever the file holds.
        {{.mission = 2, .kinds = "3,5", .counts = "1,1"}, {}, {}, {}},
        {{.mission = 3, .pieces = "1,2"}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        auto list = readAll({c.row});
        ASSERT_EQ(list.size(), 1U);
        // Adds the mission number to the failure messages of the three list checks below.
        SCOPED_TRACE(c.row.mission);
        EXPECT_EQ(list[0]->pieceSchedule, c.pieces);
        EXPECT_EQ(list[0]->goalBlockKinds, c.kinds);
        EXPECT_EQ(list[0]->goalBlockCounts, c.counts);
    }
}

TEST(StageData, TruncatedFileKeepsTheCompleteRows) {
    std::vector<std::string> lines;
    kite::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    // The last row ends with "100,200,300", 11 bytes behind its length. Cutting 5 leaves "100,20"
    // under a length that still says 11, so the third row cannot be completed and is left out as a
    // whole.
    auto list = readAll({{.stageNo = 0}, {.stageNo = 1}, {.stageNo = 2}}, 5);
    // The sink refers to `lines`, and a failing ASSERT leaves the test at once, so it is taken off
    // before the first check.
    kite::setLogSink(nullptr);
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[1]->stageNo, 1);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find("stage fixture"), std::string::npos);
}

TEST(StageData, FindStageTakesTheFirstMatchOrTheLast) {
    auto list = readAll({{.stageNo = 3}, {.stageNo = 7}, {.stageNo = 7}, {.stageNo = 9}});
    // Stage 7 stands at indexes 1 and 2 and the earlier one wins. Stage 8 is absent, so the last
    // entry comes back although its number is 9. With an empty list the third argument is the
    // answer.
    EXPECT_EQ(findStage(list, 7, nullptr), list[1]);
    EXPECT_EQ(findStage(list, 8, nullptr), list[3]);
    EXPECT_EQ(findStage({}, 7, list[0]), list[0]);
}

TEST(StageData, MissingFileGivesAnEmptyListAndALogLine) {
    const auto dir = std::filesystem::temp_directory_path() / "quibo_stage_missing";
    // The asset root exists but gets no table, so what fails is the lookup of the file. A
    // directory left from an earlier run is accepted as it is.
    std::filesystem::create_directories(dir);
    kite::Files::instance().setAssetRoot(dir);
    std::vector<std::string> lines;
    kite::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    std::vector<kite::Ptr<StageData>> list;
    loadStageList(kStageDataFile, list);
    kite::setLogSink(nullptr);
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find("data/stage_data.data"), std::string::npos);
}

}  // namespace
}  // namespace quibo
