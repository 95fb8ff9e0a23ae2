/*
 * Decodes stage rows and finds the record for a stage number. loadStageList hands readStageRow to
 * loadTable, which runs it once for each row; the row's columns are stored first, and parseLists
 * then turns the list texts into numbers. Both the texts and the parsed lists stay in the record.
 */
#include "data/stage_data.hpp"

#include <algorithm>

#include "app/text_utils.hpp"
#include "data/data_set.hpp"

namespace quibo {

namespace {

void parseGoalBlocks(StageData& stage) {
    const std::vector<int> kinds = parseIntList(stage.goalBlockKindsText);
    const std::vector<int> counts = parseIntList(stage.goalBlockCountsText);
    // A counts column shorter than its kinds would leave a colour without a goal: stop at the
    // shorter list.
    const std::size_t n = std::min(kinds.size(), counts.size());
    // Kinds and counts pair up by index. Kinds "1,3,4" with counts "10,5" give n = 2, so kind 1
    // gets goal 10, kind 3 gets goal 5 and kind 4 is dropped.
    stage.goalBlockKinds.assign(kinds.begin(), kinds.begin() + static_cast<std::ptrdiff_t>(n));
    stage.goalBlockCounts.assign(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(n));
}

void parseLists(StageData& stage) {
    // The goal lists and the piece schedule are parsed only for their own mission type; in other
    // stages they stay empty even when the text columns hold something.
    if (stage.missionType == MISSION_COLLECT) {
        parseGoalBlocks(stage);
    }
    if (stage.missionType == MISSION_PIECE) {
        stage.pieceSchedule = parseIntList(stage.pieceScheduleText);
    }
    stage.skillGaugeGains = parseIntList(stage.skillGaugeGainsText);
    stage.toggleSchedule = parseIntList(stage.toggleScheduleText);
    stage.glueSchedule = parseIntList(stage.glueScheduleText);
    stage.rainbowSchedule = parseIntList(stage.rainbowScheduleText);
    stage.pantryolSchedule = parseIntList(stage.pantryolScheduleText);
    stage.lightningSchedule = parseIntList(stage.lightningScheduleText);
    stage.starScores = parseIntList(stage.starScoresText);
}

}  // namespace

void readStageRow(DataSet& set, StageData& stage) {
    // The rows carry no column marks, so these reads must match the file in order and type.
    // Leaving out even an unused column would make every later one read the wrong bytes.
    stage.startImage = set.readString2();
    stage.titleKr = set.readString2();
    stage.titleEn = set.readString2();
    stage.titleThird = set.readString2();
    stage.stageNo = set.readInt();
    stage.unused6 = set.readInt();
    stage.missionType = set.readInt();
    stage.unused8 = set.readInt();
    stage.timeLimit = set.readInt();
    stage.moveLimit = set.readInt();
    stage.comboGoal = set.readInt();
    stage.skillGoal = set.readInt();
    stage.pieceGoal = set.readInt();
    stage.pieceScheduleText = set.readString2();
    stage.goalBlockKindsText = set.readString2();
    stage.goalBlockCountsText = set.readString2();
    stage.skillGaugeGainsText = set.readString2();
    stage.puzzleTypeNo = set.readInt();
    stage.toggleScheduleText = set.readString2();
    stage.glueScheduleText = set.readString2();
    stage.rainbowScheduleText = set.readString2();
    stage.pantryolScheduleText = set.readString2();
    stage.lightningScheduleText = set.readString2();
    stage.introDialog = set.readString2();
    stage.outroDialog = set.readString2();
    stage.starScoresText = set.readString2();
    // Has to follow the reads, since it needs missionType and the texts. In a row that broke off
    // it works on empty texts, and readRows then discards the record.
    parseLists(stage);
}

void loadStageList(std::string_view fileName, std::vector<kite::Ptr<StageData>>& list) {
    loadTable(fileName, list, readStageRow);
}

kite::Ptr<StageData> findStage(const std::vector<kite::Ptr<StageData>>& list, int stageNo,
                               kite::Ptr<StageData> current) {
    for (const auto& stage : list) {
        // Assigning before the test is what makes the last record the fallback: with stages 1, 2
        // and 3, a search for 7 ends on 3.
        current = stage;
        if (stage->stageNo == stageNo) {
            break;
        }
    }
    return current;
}

}  // namespace quibo
