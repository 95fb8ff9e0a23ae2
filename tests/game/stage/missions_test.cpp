/*
 * Plays short stages on small fixed boards and checks how a mission is won, lost, timed, paused
 * and left. A test sets a goal and limits, then drags a block, taps or calls a counter directly,
 * and reads the scene's fields, the recorded sound calls and the flags left in GameData. Where the
 * board or the next colours must be special, the scene is built first, changed, and only then run.
 * Time passes only as the driver advances it, so the order and length of the advances are part of
 * each test.
 */
#include <gtest/gtest.h>

#include "app/placeholder_scenes.hpp"
#include "app/scene_flow.hpp"
#include "stage_fixture.hpp"

namespace quibo::testing {
namespace {

using MissionTest = StageTest;

// kOneMoveBoard with a piece that the move's line lets down to the bottom row.
std::vector<std::string> pieceBoard() {
    auto b = kOneMoveBoard;
    // The piece has to sit above a cell that the move's line clears, or it would not fall and the
    // mission would not count it.
    b[7][0] = 'P';
    return b;
}

// kOneMoveBoard whose hidden row drops a second line: the move is followed by one cascade.
std::vector<std::string> cascadeBoard() {
    auto b = kOneMoveBoard;
    // Only the 0s repeat in this row, so the second line is made of them when they come down into
    // the gap left by the first.
    b[0] = "00001234";
    return b;
}

// One row of the table below. The expected final state and the result flags are all derived from
// won.
struct Outcome {
    const char* what;
    StageSetup setup;
    std::vector<std::string> board;
    bool won;
};

// The same drag is played in each case, so only the board, the goal and the move limit decide the
// outcome.
TEST_F(MissionTest, EachMissionIsWonByItsCounterAndLostWhenTheMovesRunOut) {
    // The move clears three blocks of kind 0: a count of 3 is met and a count of 4 ends one short.
    // cascadeBoard adds one cascade, enough for a combo goal of 1 but not of 2. Where a case with
    // moveLimit 1 is won, the goal has to take precedence over having run out of moves.
    const Outcome cases[] = {
        {"pieces: the last piece reaches the bottom",
         {.missionType = MISSION_PIECE, .moveLimit = 5, .pieceGoal = 1, .pieceSchedule = {1000}},
         pieceBoard(),
         true},
        {"pieces: one of two reaches the bottom, on the last move",
         {.missionType = MISSION_PIECE,
          .moveLimit = 1,
          .pieceGoal = 2,
          .pieceSchedule = {1000, 1000}},
         pieceBoard(),
         false},
        {"blocks: the last move finishes the only kind",
         {.missionType = MISSION_COLLECT, .moveLimit = 1, .kinds = {0}, .counts = {3}},
         kOneMoveBoard,
         true},
        {"blocks: one short on the last move",
         {.missionType = MISSION_COLLECT, .moveLimit = 1, .kinds = {0}, .counts = {4}},
         kOneMoveBoard,
         false},
        {"combos: one chain reaches a goal of one",
         {.missionType = MISSION_COMBO, .moveLimit = 1, .comboGoal = 1},
         cascadeBoard(),
         true},
        {"combos: a goal of two needs two steps in the same chain",
         {.missionType = MISSION_COMBO, .moveLimit = 1, .comboGoal = 2},
         cascadeBoard(),
         false},
    };
    for (const Outcome& c : cases) {
        SCOPED_TRACE(c.what);
        startEngine();  // the last case left for the map
        GameScene& game = build(c.setup);
        setBoard(c.board);
        // Fixed next colours, so that a chance line among the new blocks does not add to the
        // counters.
        game.queuedColors = {4, 0, 1, 2, 3, 4};
        GameData* data = GameData::getInstance();
        // Cleared by hand so that the checks below see only what this case sets.
        data->outroPending = data->resultPopupPending = data->lastResultSuccess = false;
        driver().runScene(scene_);
        settle();
        ASSERT_EQ(game.gameState, STATE_IDLE);
        dragBy(2, 0, {0.0F, 130.0F});
        const auto states = trace();
        EXPECT_EQ(states.back().state, c.won ? STATE_FEVER_CHECK : STATE_LEAVE);
        EXPECT_EQ(data->lastResultSuccess, c.won);
        // Not cleared before, no after-stage story seen: a win plays it first.
        EXPECT_EQ(data->outroPending, c.won);
        // A loss has no story to play first, so it asks for the result popup directly; the two
        // flags are opposites here.
        EXPECT_EQ(data->resultPopupPending, !c.won);
        ASSERT_NE(game.endPopup, nullptr);
        // The one cascade counts towards the goal of 2 but is forgotten when its chain ends, so
        // combos from separate moves do not add up.
        if (c.setup.missionType == MISSION_COMBO && !c.won) {
            EXPECT_EQ(game.comboLeft, 2);  // reset at the end of the chain
        }
        // The scene goes before the next startEngine, and the game reference ends with it.
        scene_.reset();
    }
}

TEST_F(MissionTest, WinWithTheStorySeenAsksForTheResultPopupAndLeavesAfterThePopup) {
    GameData* data = GameData::getInstance();
    // The only difference from a first win in the table above: with the story marked as seen, the
    // popup flag is set in place of outroPending.
    data->outroSeen[0] = true;
    GameScene& game =
        open({.missionType = MISSION_COLLECT, .moveLimit = 5, .kinds = {0}, .counts = {3}},
             kOneMoveBoard);
    dragBy(2, 0, {0.0F, 130.0F});
    trace();
    // Four moves left make no fever lightning: the map follows straight after the popup.
    EXPECT_FALSE(data->outroPending);
    EXPECT_TRUE(data->resultPopupPending);
    EXPECT_EQ(callsOf("playEffect", "sound/fx_mission_complete.mp3"), 1);
    // Popup: 0.3 s open, 1 s shown, 0.3 s close, then 1 s before the fever check.
    driver().advance(2.4);
    // The times above add up to 2.6 s. At 2.4 s the stage must still be waiting, and the next 0.3
    // s brings it past that point.
    EXPECT_EQ(game.gameState, STATE_FEVER_CHECK);
    driver().advance(0.3);
    driver().advance(1.2);  // the fade to the map
    EXPECT_NE(screenLayerOf<WorldMapScene>(driver().scene()), nullptr);
}

TEST_F(MissionTest, CopiesArrivingAfterTheGoalCountNothing) {
    GameScene& game =
        open({.missionType = MISSION_COLLECT, .moveLimit = 5, .kinds = {0}, .counts = {3}},
             kOneMoveBoard);
    // A line of four flies four copies at a goal of three.
    for (int copy = 0; copy < 4; ++copy) {
        // The first three calls count 3 down to 0. The fourth finds nothing left and must neither
        // show -1 nor check the goal off again.
        game.countNeedBlock(nullptr, 0);
    }
    EXPECT_EQ(game.missionLabels[0]->getString(), "0");
    // The label has left the bar, yet missionLabels still holds it, which is why its text can be
    // read.
    EXPECT_EQ(game.missionLabels[0]->getParent(), nullptr);
    EXPECT_EQ(callsOf("playEffect", "sound/check.wav"), 1);
}

TEST_F(MissionTest, CounterMissionsCountDownAndCheckOff) {
    GameScene& game =
        open({.missionType = MISSION_SKILL, .moveLimit = 9, .skillGoal = 2}, kOneMoveBoard);
    game.countNeedSkill();
    EXPECT_EQ(game.skillLeft, 1);
    EXPECT_EQ(game.missionLabel->getString(), "1");
    game.countNeedSkill();
    EXPECT_EQ(game.skillLeft, 0);
    EXPECT_EQ(game.missionLabel->getParent(), nullptr);
    EXPECT_NE(game.missionPanel->getChildByName("checkMark"), nullptr);
    // Called by hand, as no move is played here that would lead to the check.
    game.checkGameClear();
    EXPECT_EQ(game.gameState, STATE_FEVER_CHECK);
}

TEST_F(MissionTest, TimeRunningOutDuringACascadeLosesAfterTheCascade) {
    GameScene& game = build({.missionType = MISSION_COMBO, .timeLimit = 1, .comboGoal = 5});
    setBoard(cascadeBoard());
    game.queuedColors = {4, 0, 1, 2, 3, 4};
    driver().runScene(scene_);
    settle();
    // Uses up half of the one second, so the drag still starts in time and the limit passes while
    // blocks are moving.
    driver().advance(0.5);
    dragBy(2, 0, {0.0F, 130.0F});
    const auto states = trace();
    EXPECT_TRUE(game.timeOver);
    // The run 4, 6, 7, 8, 9, 10 appears twice, for the move's line and for the cascade. The third
    // 4 finds no more lines, and only then does the stage go on to 12, the lost state.
    EXPECT_EQ(statesOf(states),
              (std::vector<int>{3, 4, 6, 7, 8, 9, 10, 4, 6, 7, 8, 9, 10, 4, 1, 14, 11, 12}));
    EXPECT_FALSE(GameData::getInstance()->lastResultSuccess);
}

TEST_F(MissionTest, TimeOverWhileIdleEndsTheStageAtOnce) {
    GameScene& game =
        open({.missionType = MISSION_COMBO, .timeLimit = 2, .comboGoal = 5}, kOneMoveBoard);
    driver().advance(2.1);
    EXPECT_TRUE(game.timeOver);
    EXPECT_EQ(game.gameState, STATE_LEAVE);
    // Input is off once the stage is leaving, so no further move can begin.
    EXPECT_FALSE(driver().director().getEventDispatcher().isEnabled());
}

TEST_F(MissionTest, PauseStopsTheTimeAndResumesWithTheWholeSecondsLeft) {
    GameScene& game =
        open({.missionType = MISSION_COMBO, .timeLimit = 60, .comboGoal = 5}, kOneMoveBoard);
    // Advances to 22.2 s of total time, whatever opening the stage took. That leaves 37.8 of 60 s,
    // which is 63 %.
    driver().advance(22.2 - driver().director().getTotalTime());
    const float percent = game.timeGauge->getPercentage();
    EXPECT_NEAR(percent, 63.0F, 0.1F);
    driver().tap({1100.0F, 2500.0F});
    ASSERT_TRUE(game.paused);
    ASSERT_NE(game.getChildByName("pauseLayer"), nullptr);
    // Read again after the tap, because the gauge may move on a little before the pause takes
    // hold.
    const float atPause = game.timeGauge->getPercentage();
    driver().advance(5.0);
    EXPECT_FLOAT_EQ(game.timeGauge->getPercentage(), atPause) << "the gauge ran while paused";
    EXPECT_NEAR(game.timeGauge->getPercentage(), percent, 0.1F);
    driver().tap({600.0F, 1300.0F});  // continue
    EXPECT_FALSE(game.paused);
    // 37.8 s were left: the gauge now runs out in 37 s.
    driver().advance(36.8);
    // The two advances tell whole seconds from the exact rest: nothing at 36.8 s, over at 37.2 s.
    // With the full 37.8 s kept, the last check would fail.
    EXPECT_FALSE(game.timeOver);
    driver().advance(0.4);
    EXPECT_TRUE(game.timeOver);
}

TEST_F(MissionTest, ExitFromThePauseLeavesForTheMapWithoutAResult) {
    GameScene& game =
        open({.missionType = MISSION_COMBO, .moveLimit = 9, .comboGoal = 5}, kOneMoveBoard);
    driver().tap({1100.0F, 2500.0F});
    driver().advance(0.4);
    ASSERT_TRUE(game.paused);
    driver().tap({600.0F, 1100.0F});  // exit
    driver().advance(1.2);
    EXPECT_NE(screenLayerOf<WorldMapScene>(driver().scene()), nullptr);
    // Leaving by the pause menu is neither a win nor a loss, so neither flag may be set.
    EXPECT_FALSE(GameData::getInstance()->resultPopupPending);
    EXPECT_FALSE(GameData::getInstance()->outroPending);
}

TEST_F(MissionTest, MoveWarningAtFiveMovesLeftThenHurryMusic) {
    GameScene& game =
        open({.missionType = MISSION_COMBO, .moveLimit = 6, .comboGoal = 5}, kOneMoveBoard);
    dragBy(3, 0, {130.0F, 0.0F});  // no match, still a move
    trace();
    EXPECT_EQ(game.movesLeft, 5);
    EXPECT_TRUE(game.warningOn);
    EXPECT_EQ(callsOf("playEffect", "sound/fx_warning.mp3"), 1);
    EXPECT_EQ(callsOf("playMusic", "sound/bgm_stage_hurry.mp3"), 0);
    // The hurry music follows about a second after the warning sound, not together with it.
    driver().advance(1.05);
    EXPECT_EQ(callsOf("playMusic", "sound/bgm_stage_hurry.mp3"), 1);
    dragBy(3, 0, {130.0F, 0.0F});
    trace();
    // The second drag goes below five moves, but the warning is given only once.
    EXPECT_EQ(callsOf("playEffect", "sound/fx_warning.mp3"), 1);
}

TEST_F(MissionTest, TimeWarningBelowAFifthOfTheTimeLeft) {
    GameScene& game =
        open({.missionType = MISSION_COMBO, .timeLimit = 10, .comboGoal = 5}, kOneMoveBoard);
    // A fifth of 10 s is 2 s. The warning must be off after 7.5 s and on 1.2 s later, when less
    // than 2 s are left.
    driver().advance(7.5);
    EXPECT_FALSE(game.warningOn);
    driver().advance(1.2);  // below 20 % at the next check of the whole second
    EXPECT_TRUE(game.warningOn);
    EXPECT_EQ(callsOf("playEffect", "sound/fx_warning.mp3"), 1);
    driver().advance(1.1);
    EXPECT_EQ(callsOf("playMusic", "sound/bgm_stage_hurry.mp3"), 1);
}

TEST_F(MissionTest, BackKeyAsksToLeaveTheGame) {
    open({.missionType = MISSION_COMBO, .moveLimit = 9, .comboGoal = 5}, kOneMoveBoard);
    driver().key(kite::KeyCode::Back);
    // The whole list is compared, so a second call to the host would fail the test too.
    EXPECT_EQ(hostCalls, std::vector<std::string>{"exit Notice|Leave?"});
}

TEST_F(MissionTest, PanelsFollowTheLimits) {
    {
        GameScene& game = build({.missionType = MISSION_COMBO, .comboGoal = 3});
        EXPECT_EQ(game.missionPanel->getName(), "spriteMissionBG_1");
        EXPECT_TRUE(game.missionPanel->isVisible());
        EXPECT_EQ(game.movesLabel, nullptr);
        EXPECT_EQ(game.timeGauge, nullptr);
        EXPECT_EQ(game.missionLabel->getString(), "3");
        scene_.reset();
    }
    // This scene is built but not run, so the gauge is still full and the score is 0. Having
    // limits selects the other panel, and the first stage is shown as 1.
    GameScene& game = build({.missionType = MISSION_COMBO, .moveLimit = 12, .timeLimit = 90});
    EXPECT_EQ(game.missionPanel->getName(), "spriteMissionBG_0");
    ASSERT_NE(game.movesLabel, nullptr);
    EXPECT_EQ(game.movesLabel->getString(), "12");
    ASSERT_NE(game.timeGauge, nullptr);
    EXPECT_FLOAT_EQ(game.timeGauge->getPercentage(), 100.0F);
    EXPECT_EQ(game.stageLabel->getString(), "1");
    EXPECT_EQ(game.scoreLabel->getString(), "0");
}

}  // namespace
}  // namespace quibo::testing
