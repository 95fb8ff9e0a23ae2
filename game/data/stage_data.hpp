#pragma once
// One stage of the game: its entry line, mission, limits, the schedules of pieces and special
// blocks, the skill gauge gains, the star scores, the board shape and its story dialogs.

#include <string>
#include <string_view>
#include <vector>

#include "kite/base/ref.hpp"

namespace quibo {

class DataSet;

enum MISSION_TYPE { MISSION_PIECE = 0, MISSION_COLLECT = 1, MISSION_SKILL = 2, MISSION_COMBO = 3 };

class StageData : public kite::Ref {
  public:
    std::string startImage;
    std::string titleKr;
    std::string titleEn;
    std::string titleThird;
    int stageNo = 0;
    int unused6 = 0;
    int missionType = 0;
    int unused8 = 0;
    int timeLimit = 0;  // seconds; -1 without a time limit
    int moveLimit = 0;  // moves; -1 without a move limit
    int comboGoal = 0;
    int skillGoal = 0;
    int pieceGoal = 0;
    std::string pieceScheduleText;
    std::string goalBlockKindsText;
    std::string goalBlockCountsText;
    std::string skillGaugeGainsText;
    int puzzleTypeNo = 0;
    std::string toggleScheduleText;
    std::string glueScheduleText;
    std::string rainbowScheduleText;
    std::string pantryolScheduleText;
    std::string lightningScheduleText;
    std::string introDialog;
    std::string outroDialog;
    std::string starScoresText;

    std::vector<int> pieceSchedule;
    std::vector<int> goalBlockKinds;
    std::vector<int> goalBlockCounts;
    std::vector<int> skillGaugeGains;
    std::vector<int> toggleSchedule;
    std::vector<int> glueSchedule;
    std::vector<int> rainbowSchedule;
    std::vector<int> pantryolSchedule;
    std::vector<int> lightningSchedule;
    std::vector<int> starScores;

    int land() const { return stageNo / 10; }
};

inline constexpr std::string_view kStageDataFile = "data/stage_data.data";

// Reads one row's 26 columns and parses its lists.
void readStageRow(DataSet& set, StageData& stage);
// Appends every complete row of the file to `list`.
void loadStageList(std::string_view fileName, std::vector<kite::Ptr<StageData>>& list);

// The first record numbered `stageNo`; without one, the last record; with an empty list,
// `current` unchanged.
kite::Ptr<StageData> findStage(const std::vector<kite::Ptr<StageData>>& list, int stageNo,
                               kite::Ptr<StageData> current);

}  // namespace quibo
