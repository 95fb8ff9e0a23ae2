// The baked tables read back through the game's own reader and loaders match their sources,
// column by column.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "data/data_set.hpp"
#include "data/stage_data.hpp"
#include "data/table_records.hpp"
#include "kite/files/files.hpp"
#include "source_tables.hpp"

namespace quibo::baker::testing {
namespace {

// Loads the baked tables from the resources directory the way the game does and compares them with
// the text sources they come from. SetUp points the shared Files instance at the baked assets, so
// the tests name files by paths relative to that root. Tables with a loader go through it, and the
// resulting records are paired with source rows by index. Boards, dialogs and cartoon steps go
// through open() instead, whose DataSet hands out cells in sequence, so the reads must follow the
// stored order. Row counts are asserted before the pairing loops, which index both sides.
class BakedTables : public ::testing::Test {
  protected:
    void SetUp() override { kite::Files::instance().setAssetRoot(QUIBO_RESOURCES_DIR); }

    // Reports a failed open without stopping, because gtest's ASSERT macros need a function
    // returning void. The result can therefore be null, and callers assert on it before using it.
    static kite::Ptr<DataSet> open(const std::string& name) {
        auto set = DataSet::open(name);
        EXPECT_TRUE(set) << name;
        return set;
    }
};

TEST_F(BakedTables, StagesMatchTheirSourceRows) {
    const TsvTable source = sourceTable("data/stage_data.tsv");
    std::vector<kite::Ptr<StageData>> stages;
    loadStageList(kStageDataFile, stages);
    // Stops here on a different row count, since the loop uses one index for both lists. Pairing
    // by index also checks that the loader keeps the source's row order.
    ASSERT_EQ(stages.size(), source.rows.size());
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const SourceRow row(source, source.rows[i]);
        const StageData& stage = *stages[i];
        // Adds the source line to each failure message in this iteration, so a mismatch leads to
        // the row to look at and not just to an index.
        SCOPED_TRACE("stage_data.tsv line " + std::to_string(row.line()));
        EXPECT_EQ(stage.startImage, row.text("startImage"));
        EXPECT_EQ(stage.titleKr, row.text("titleKr"));
        EXPECT_EQ(stage.titleEn, row.text("titleEn"));
        EXPECT_EQ(stage.titleThird, row.text("titleThird"));
        EXPECT_EQ(stage.stageNo, row.number("stageNo"));
        EXPECT_EQ(stage.missionType, row.number("missionType"));
        EXPECT_EQ(stage.timeLimit, row.number("timeLimit"));
        EXPECT_EQ(stage.moveLimit, row.number("moveLimit"));
        EXPECT_EQ(stage.comboGoal, row.number("comboGoal"));
        EXPECT_EQ(stage.skillGoal, row.number("skillGoal"));
        EXPECT_EQ(stage.pieceGoal, row.number("pieceGoal"));
        // These three columns are compared as raw text for all stages. Their parsed lists are
        // compared further down, under the mission type that uses them.
        EXPECT_EQ(stage.pieceScheduleText, row.text("pieceSchedule"));
        EXPECT_EQ(stage.goalBlockKindsText, row.text("goalBlockKinds"));
        EXPECT_EQ(stage.goalBlockCountsText, row.text("goalBlockCounts"));
        EXPECT_EQ(stage.skillGaugeGains, row.list("skillGaugeGains"));
        EXPECT_EQ(stage.puzzleTypeNo, row.number("puzzleTypeNo"));
        EXPECT_EQ(stage.toggleSchedule, row.list("toggleSchedule"));
        EXPECT_EQ(stage.glueSchedule, row.list("glueSchedule"));
        EXPECT_EQ(stage.rainbowSchedule, row.list("rainbowSchedule"));
        EXPECT_EQ(stage.pantryolSchedule, row.list("pantryolSchedule"));
        EXPECT_EQ(stage.lightningSchedule, row.list("lightningSchedule"));
        EXPECT_EQ(stage.introDialog, row.text("introDialog"));
        EXPECT_EQ(stage.outroDialog, row.text("outroDialog"));
        EXPECT_EQ(stage.starScores, row.list("starScores"));
        // The parsed goal lists are compared for collect missions alone, and the parsed piece
        // schedule for piece missions alone. For a stage of another type the test makes no demand
        // on these lists, so a loader may leave them unparsed there.
        if (stage.missionType == MISSION_COLLECT) {
            EXPECT_EQ(stage.goalBlockKinds, row.list("goalBlockKinds"));
            EXPECT_EQ(stage.goalBlockCounts, row.list("goalBlockCounts"));
        }
        if (stage.missionType == MISSION_PIECE) {
            EXPECT_EQ(stage.pieceSchedule, row.list("pieceSchedule"));
        }
    }
}

// What the two first lands promise a player: every stage there, all four missions, both
// kinds of limit, and more than a handful of board shapes, each of which the game can read.
TEST_F(BakedTables, TheFirstTwoLandsAreCompleteAndVaried) {
    std::vector<kite::Ptr<StageData>> stages;
    loadStageList(kStageDataFile, stages);
    // Sets drop repeats, so what is left after the loop is the distinct stage numbers, mission
    // types and board shapes that the whole list uses.
    std::set<int> numbers;
    std::set<int> missions;
    std::set<int> boards;
    bool timed = false;
    for (const auto& stage : stages) {
        numbers.insert(stage->stageNo);
        missions.insert(stage->missionType);
        boards.insert(stage->puzzleTypeNo);
        // A time limit of -1 counts as untimed. One stage with another value is enough to turn the
        // flag on, and it stays on.
        timed = timed || stage->timeLimit != -1;
    }
    // Stage numbers 0 to 19 must each be present. Asking number by number makes the failure name
    // the missing stage; stages beyond 19 are allowed.
    for (int n = 0; n < 20; ++n) {
        EXPECT_EQ(numbers.count(n), 1U) << "stage " << n;
    }
    // Compares the whole set, so a mission type outside 0 to 3 fails just as a missing one does.
    EXPECT_EQ(missions, (std::set<int>{0, 1, 2, 3}));
    EXPECT_TRUE(timed);
    EXPECT_GE(boards.size(), 6U);
    // Each distinct board number leads to its own table: 3 opens data/array_data_3.data. A board
    // may have at most 8 columns and 9 rows; smaller ones pass.
    for (const int board : boards) {
        auto set = open("data/array_data_" + std::to_string(board) + ".data");
        ASSERT_TRUE(set);
        EXPECT_LE(set->columnCount(), 8);
        EXPECT_LE(set->rowCount(), 9);
    }
    // A gentle start: the first stage is the plainest one.
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.front()->puzzleTypeNo, 0);
    EXPECT_EQ(stages.front()->timeLimit, -1);
}

// Rebuilds each board's grid from its text file and walks it in step with the baked table, row by
// row and left to right.
TEST_F(BakedTables, BoardShapesMatchTheirGrids) {
    for (int board = 0; board < 10; ++board) {
        const std::string text = readText(fs::path(QUIBO_CONTENT_DIR) / "data/boards" /
                                          ("array_data_" + std::to_string(board) + ".txt"));
        std::vector<std::string> grid;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            // Blank lines and lines starting with '#' are not part of the board. They must be left
            // out here, or the row count below would differ from the baked one.
            if (!line.empty() && line.front() != '#') {
                grid.push_back(line);
            }
        }
        auto set = open("data/array_data_" + std::to_string(board) + ".data");
        ASSERT_TRUE(set);
        ASSERT_EQ(set->rowCount(), static_cast<int>(grid.size()));
        // The first grid line sets the expected width. The cell loop goes by each line's own
        // length, so a line of another length would shift all the reads after it.
        ASSERT_EQ(set->columnCount(), static_cast<int>(grid.front().size()));
        for (const std::string& line : grid) {
            for (const char cell : line) {
                // A '.' is baked as -1 and any other character as 0, so a line "..xx" must read
                // back as -1, -1, 0, 0. Each readInt() takes the next cell, which is why it has to
                // be called exactly once per character.
                EXPECT_EQ(set->readInt(), cell == '.' ? -1 : 0) << "board " << board;
            }
        }
        // Checked after the last cell, when the loop has asked for as many values as the grid has
        // characters; the table must have held them all.
        EXPECT_FALSE(set->overrun());
    }
}

// Five tables are checked one after another with the same pattern: load, compare the row count,
// then compare field by field. A wrong row count ends the whole test, so the tables after it are
// not compared in that run.
TEST_F(BakedTables, InventionsTutorialsTipsAndShopMatchTheirSources) {
    std::vector<kite::Ptr<InventionData>> inventions;
    loadInventionList(kInventionFile, inventions);
    const TsvTable inventionSource = sourceTable("data/invention.tsv");
    ASSERT_EQ(inventions.size(), inventionSource.rows.size());
    for (std::size_t i = 0; i < inventions.size(); ++i) {
        const SourceRow row(inventionSource, inventionSource.rows[i]);
        EXPECT_EQ(inventions[i]->flagImage, row.text("flagImage"));
        EXPECT_EQ(inventions[i]->titleKr, row.text("titleKr"));
        EXPECT_EQ(inventions[i]->titleEn, row.text("titleEn"));
        EXPECT_EQ(inventions[i]->imageCode, row.text("imageCode"));
        EXPECT_EQ(inventions[i]->ageKr, row.text("ageKr"));
        EXPECT_EQ(inventions[i]->ageEn, row.text("ageEn"));
        EXPECT_EQ(inventions[i]->unused11, row.text("unused11"));
    }

    std::vector<kite::Ptr<TutorialData>> tutorials;
    loadTutorialList(kTutorialFile, tutorials);
    const TsvTable tutorialSource = sourceTable("data/tutorial.tsv");
    ASSERT_EQ(tutorials.size(), tutorialSource.rows.size());
    for (std::size_t i = 0; i < tutorials.size(); ++i) {
        const SourceRow row(tutorialSource, tutorialSource.rows[i]);
        EXPECT_EQ(tutorials[i]->titleKr, row.text("titleKr"));
        EXPECT_EQ(tutorials[i]->pageKind, row.number("pageKind"));
        EXPECT_EQ(tutorials[i]->textEn, row.text("textEn"));
        EXPECT_EQ(tutorials[i]->tutorialImage, row.text("tutorialImage"));
        EXPECT_EQ(tutorials[i]->tutorialStage, row.number("tutorialStage"));
        EXPECT_EQ(tutorials[i]->nameMa, row.text("nameMa"));
    }

    std::vector<kite::Ptr<LoadingData>> tips;
    loadLoadingTipList(kLoadingTipFile, tips);
    const TsvTable tipSource = sourceTable("data/loading_tips.tsv");
    ASSERT_EQ(tips.size(), tipSource.rows.size());
    for (std::size_t i = 0; i < tips.size(); ++i) {
        const SourceRow row(tipSource, tipSource.rows[i]);
        EXPECT_EQ(tips[i]->tipKr, row.text("tipKr"));
        EXPECT_EQ(tips[i]->tipEn, row.text("tipEn"));
        EXPECT_EQ(tips[i]->tipImage, row.text("tipImage"));
        // The loading screen shows the tip's picture from images/loading/.
        EXPECT_TRUE(kite::Files::instance().exists("images/loading/" + tips[i]->tipImage));
    }

    std::vector<std::string> puzzleNames;
    loadNameList(kPuzzleInventionFile, puzzleNames);
    const TsvTable puzzleSource = sourceTable("data/puzzle_inventions.tsv");
    ASSERT_EQ(puzzleNames.size(), puzzleSource.rows.size());
    for (std::size_t i = 0; i < puzzleNames.size(); ++i) {
        // The loader returns plain strings here, not records, so each is compared with the first
        // cell of its source row without looking up a column name.
        EXPECT_EQ(puzzleNames[i], puzzleSource.rows[i].cells[0]);
    }

    std::vector<kite::Ptr<SellingData>> products;
    loadSellingList(kSellingFile, products);
    const TsvTable sellingSource = sourceTable("data/selling.tsv");
    ASSERT_EQ(products.size(), sellingSource.rows.size());
    for (std::size_t i = 0; i < products.size(); ++i) {
        const SourceRow row(sellingSource, sellingSource.rows[i]);
        EXPECT_EQ(products[i]->productNo, row.number("productNo"));
        EXPECT_EQ(products[i]->contents, row.list("contents"));
        // A product's contents list must have five entries. Comparing with the source alone would
        // let a row through that is short in both places.
        EXPECT_EQ(products[i]->contents.size(), 5U);
        // The source cell is text, so it is converted before comparing, with gtest's small
        // tolerance for float rounding. std::stof throws on a cell that does not start with a
        // number, which fails the test as well.
        EXPECT_FLOAT_EQ(products[i]->unused4, std::stof(row.text("unused4")));
        EXPECT_EQ(products[i]->price, row.number("price"));
        EXPECT_EQ(products[i]->storeProductId, row.text("storeProductId"));
        EXPECT_EQ(products[i]->productKey, row.text("productKey"));
        EXPECT_FLOAT_EQ(products[i]->unused9, std::stof(row.text("unused9")));
        EXPECT_EQ(products[i]->priceBefore, row.number("priceBefore"));
        EXPECT_EQ(products[i]->unused11, row.number("unused11"));
    }
}

// Dialogs and cartoon steps have no loader yet; read them in their documented column order.
TEST_F(BakedTables, DialogsAndCartoonStepsMatchTheirSources) {
    // The directory listing decides what is checked, so a newly added dialog is covered without
    // touching the test. The file's stem gives both names: a source intro.tsv would be compared
    // with data/dialog/intro.data.
    for (const auto& entry : fs::directory_iterator(fs::path(QUIBO_CONTENT_DIR) / "data/dialog")) {
        const std::string name = entry.path().stem().string();
        const TsvTable source = sourceTable("data/dialog/" + name + ".tsv");
        auto set = open("data/dialog/" + name + ".data");
        ASSERT_TRUE(set);
        ASSERT_EQ(set->rowCount(), static_cast<int>(source.rows.size()));
        for (const TsvRow& tsvRow : source.rows) {
            const SourceRow row(source, tsvRow);
            // The order of these twelve reads is the column order of the table. Each call consumes
            // one cell, so moving, adding or dropping a line makes the later columns read the
            // wrong cells. EXPECT is used so that a mismatch still lets the remaining reads go on
            // in step.
            EXPECT_EQ(set->readString2(), row.text("character"));
            EXPECT_EQ(set->readInt(), row.number("side"));
            EXPECT_EQ(set->readString2(), row.text("lineKr"));
            EXPECT_EQ(set->readString2(), row.text("nameKr"));
            EXPECT_EQ(set->readString2(), row.text("pose"));
            EXPECT_EQ(set->readString2(), row.text("unused6"));
            EXPECT_EQ(set->readString2(), row.text("itemImage"));
            EXPECT_EQ(set->readInt(), row.number("inventionIndex"));
            EXPECT_EQ(set->readString2(), row.text("lineEn"));
            EXPECT_EQ(set->readString2(), row.text("lineMa"));
            EXPECT_EQ(set->readString2(), row.text("nameEn"));
            EXPECT_EQ(set->readString2(), row.text("nameMa"));
        }
        EXPECT_FALSE(set->overrun()) << name;
    }
    // The page counts are written out instead of listing the directory, so a missing page fails.
    // Pages count from 1: prologue_1 to prologue_9 and epilogue_1 to epilogue_11, 20 tables in
    // all.
    const std::map<std::string, int> pages{{"prologue", 9}, {"epilogue", 11}};
    for (const auto& [cartoon, count] : pages) {
        for (int page = 1; page <= count; ++page) {
            const std::string name = cartoon + "_" + std::to_string(page);
            const TsvTable source = sourceTable("data/cartoon/" + name + ".tsv");
            auto set = open("data/cartoon/" + name + ".data");
            ASSERT_TRUE(set);
            ASSERT_EQ(set->rowCount(), static_cast<int>(source.rows.size()));
            for (const TsvRow& tsvRow : source.rows) {
                const SourceRow row(source, tsvRow);
                // Three cells per row, again read in column order: a string and then the two frame
                // numbers.
                EXPECT_EQ(set->readString2(), row.text("unused1"));
                EXPECT_EQ(set->readInt(), row.number("startFrame"));
                EXPECT_EQ(set->readInt(), row.number("endFrame"));
            }
            EXPECT_FALSE(set->overrun()) << name;
        }
    }
}

// Checks both directions for the preload lists: what they name must exist among the baked assets,
// and the game screen's list must contain the number fonts.
TEST_F(BakedTables, PreloadListsNameBakedPicturesOfTheirScreen) {
    for (const char* screen :
         {"worldmap", "game", "prologue_kr", "prologue_en", "epilogue_kr", "epilogue_en"}) {
        std::vector<std::string> names;
        loadNameList("data/filenames/" + std::string(screen) + "_filename.data", names);
        for (const std::string& name : names) {
            EXPECT_TRUE(kite::Files::instance().exists(name)) << screen << ": " << name;
        }
        // Opened a second time as a plain table, because the loaded list of names does not show
        // how many columns the file has. It must have exactly one.
        auto set = open("data/filenames/" + std::string(screen) + "_filename.data");
        ASSERT_TRUE(set);
        EXPECT_EQ(set->columnCount(), 1);
    }
    std::vector<std::string> game;
    loadNameList("data/filenames/game_filename.data", game);
    // These four pictures are looked up by exact path, so renaming one means changing it here and
    // in the game screen's list together.
    for (const char* font : {"images/game/default_num.png", "images/game/count_num.png",
                             "images/game/score_num.png", "images/game/combo_num.png"}) {
        EXPECT_NE(std::find(game.begin(), game.end(), font), game.end()) << font;
    }
}

}  // namespace
}  // namespace quibo::baker::testing
