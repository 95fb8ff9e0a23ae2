/*
 * Checks using the skill from the press to its effect, for the lands whose effect comes at once,
 * after a rising picture or as a turn on the board. A press goes through selectSkill and the
 * button's animation before the skill is used; most tests skip that and call useSkill after
 * readySkill. The expected times rest on three moments after the use: board skills start at 0.6 s,
 * risen pictures take effect at about 0.8 s, and a skill mission is tested at 1 s unless the skill
 * runs its own turn. Input stays locked while a picture has yet to act.
 */
#include <gtest/gtest.h>

#include <functional>

#include "kite/gfx/layer_color.hpp"
#include "skill_fixture.hpp"

namespace quibo::testing {
namespace {

using SkillTest = SkillStageTest;

TEST_F(SkillTest, ReleasedPressUsesTheSkillAfterTheButtonsAnimation) {
    GameScene& game = openOn(0, {.moveLimit = 20}, kOneMoveBoard);
    readySkill();
    // The test keeps its own pointer, because the game drops skillReady on use and the glow's
    // parent is asked for afterwards.
    const kite::Ptr<kite::ParticleSystem> glow = game.skillReady;
    tapSkill();
    // The tap alone does nothing yet; the use waits for the button's animation, which ends within
    // the next 0.2 s.
    EXPECT_EQ(callsOf("playEffect", "sound/fx_skill_use_0.mp3"), 0);
    EXPECT_NE(game.skillReady, nullptr);
    driver().advance(0.2);
    EXPECT_EQ(callsOf("playEffect", "sound/fx_skill_use_0.mp3"), 1);
    EXPECT_EQ(game.skillGauge, 0);
    EXPECT_EQ(game.skillReady, nullptr);
    EXPECT_EQ(glow->getParent(), nullptr);
    EXPECT_FALSE(game.skillButton->isTouchEnabled());
    // Touches stay off while the picture rises, so no move can start before the effect is in
    // place.
    EXPECT_FALSE(driver().director().getEventDispatcher().isEnabled());
    // A second use needs a gauge filled again.
    game.useSkill();
    EXPECT_EQ(callsOf("playEffect", "sound/fx_skill_use_0.mp3"), 1);
}

TEST_F(SkillTest, ButtonIsIgnoredWhileTheSkillCannotBeUsed) {
    struct Case {
        const char* what;
        std::function<void(GameScene&)> set;
    };
    // Each case breaks one condition on a skill that is otherwise ready, so a failure points to
    // that condition.
    const Case cases[] = {
        {"gauge not full", [](GameScene& g) { g.skillReady.reset(); }},
        {"paused", [](GameScene& g) { g.paused = true; }},
        {"fever", [](GameScene& g) { g.feverOn = true; }},
        {"change mode", [](GameScene& g) { g.changeMode = true; }},
        {"tutorial waits for a tap", [](GameScene& g) { g.tutorialWaitTap = true; }},
    };
    for (const Case& c : cases) {
        // A goal of 2 lets a wrong use show as skillLeft 1 without winning the stage.
        GameScene& game = openOn(0, {.missionType = MISSION_SKILL, .moveLimit = 20, .skillGoal = 2},
                                 kOneMoveBoard);
        readySkill();
        c.set(game);
        // Straight to the handler: with some of these the button's own touch is off as well.
        game.selectSkill(game.skillButton, kite::TouchEventType::Ended);
        // A real press plays the sound within 0.2 s, so half a second is long enough to catch a
        // wrong one.
        driver().advance(0.5);
        EXPECT_EQ(callsOf("playEffect", "sound/fx_skill_use_0.mp3"), 0) << c.what;
        EXPECT_EQ(game.skillLeft, 2) << c.what;
        EXPECT_EQ(game.scoreMultiplier, 1) << c.what;
    }
}

TEST_F(SkillTest, OnlyTheReleaseOfThePressCounts) {
    GameScene& game = openOn(0, {.moveLimit = 20}, kOneMoveBoard);
    readySkill();
    // Began and Moved come before a release, and Cancelled means there will be none, so none of
    // them may use up the gauge.
    for (auto type : {kite::TouchEventType::Began, kite::TouchEventType::Moved,
                      kite::TouchEventType::Cancelled}) {
        game.selectSkill(game.skillButton, type);
    }
    driver().advance(0.5);
    EXPECT_EQ(callsOf("playEffect", "sound/fx_skill_use_0.mp3"), 0);
    EXPECT_NE(game.skillReady, nullptr);
}

TEST_F(SkillTest, PressOvertakenByAMoveKeepsTheSkillReady) {
    GameScene& game = openOn(7, {.moveLimit = 20}, kOneMoveBoard);
    readySkill();
    tapSkill();
    // The readiness is tested again when the animation ends, not only on the press: by then the
    // board is busy, so the use is dropped and the glow stays for a later press.
    dragBy(2, 0, {0.0F, 130.0F});  // the move the press animation did not stop
    driver().advance(0.3);
    EXPECT_EQ(callsOf("playEffect", "sound/fx_skill_use_7.mp3"), 0);
    EXPECT_NE(game.skillReady, nullptr);
    // The trace runs the move to its end, which shows that the dropped use was not merely put off
    // until the board came to rest.
    const std::vector<int> states = statesOf(trace());
    EXPECT_EQ(std::count(states.begin(), states.end(), STATE_SKILL_LIGHTNING_FIND), 0);
}

// A skill-use mission is tested 1 s after the use, except where the skill runs a turn of its
// own: then the test comes when that turn ends.
TEST_F(SkillTest, UseThatCompletesTheMissionWinsAtTheSkillsMoment) {
    struct Case {
        int land;
        bool ownTurn;
    };
    // Lands 4, 7, 8 and 9 act on the board and so run a turn of their own; the other six only set
    // something.
    const Case cases[] = {{0, false}, {1, false}, {2, false}, {3, false}, {4, true},
                          {5, false}, {6, false}, {7, true},  {8, true},  {9, true}};
    for (const Case& c : cases) {
        GameScene& game = openOn(
            c.land, {.missionType = MISSION_SKILL, .moveLimit = 20, .skillGoal = 1}, kOneMoveBoard);
        readySkill();
        game.useSkill();
        EXPECT_EQ(game.skillLeft, 0) << "land " << c.land;
        // The trace is given up to 20 s because an own turn can go on through cascades before the
        // win is tested.
        std::vector<StateAt> states = traceToEnd(20.0);
        states.erase(states.begin());  // the state the use left, before any frame ran
        ASSERT_FALSE(states.empty()) << "land " << c.land;
        const double won = timeOf(states, STATE_FEVER_CHECK);
        ASSERT_GT(won, 0.0) << "land " << c.land;
        // With an own turn STATE_CHECK_END must appear exactly once: none would mean the mission
        // was never tested there, two that the 1 s test ran as well. Without one, the timer goes
        // to the fever check directly.
        const std::vector<int> seen = statesOf(states);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), STATE_CHECK_END), c.ownTurn ? 1 : 0)
            << "land " << c.land;
        if (!c.ownTurn) {
            EXPECT_EQ(seen.front(), STATE_FEVER_CHECK) << "land " << c.land;
            EXPECT_NEAR(won, 1.0, 0.05) << "land " << c.land;
            continue;
        }
        // The picture's first 0.6 s start the turn; its end holds the one test.
        EXPECT_NEAR(states.front().time, 0.6, 0.05) << "land " << c.land;
        EXPECT_NE(seen.front(), STATE_CHECK_END) << "land " << c.land;
        // The end check must be the last state before the final one, so the win comes from the
        // turn's end and not from somewhere inside it.
        EXPECT_EQ(seen[seen.size() - 2], STATE_CHECK_END) << "land " << c.land;
        EXPECT_GT(won, 1.5) << "land " << c.land;
    }
}

TEST_F(SkillTest, BoardSkillWhosePictureOutlivesTheStageStartsNoTurn) {
    // These are the lands whose skill starts a turn 0.6 s after the use, so the picture is still
    // up when the time runs out at 0.3 s.
    for (int land : {4, 7, 8, 9}) {
        GameScene& game = openOn(land, {.moveLimit = 20, .timeLimit = 60}, kOneMoveBoard);
        const auto before = board();
        readySkill();
        game.useSkill();
        driver().advance(0.3);
        game.setTimeOver();  // the last second ran out under the picture
        driver().advance(0.1);
        ASSERT_NE(game.endPopup, nullptr) << "land " << land;
        ASSERT_EQ(game.gameState, STATE_LEAVE) << "land " << land;
        // This goes from 0.4 s to 0.9 s, past the 0.6 s at which the turn would start. A callback
        // that ignored the stage's end would replace STATE_LEAVE or change the board.
        driver().advance(0.5);
        EXPECT_EQ(game.gameState, STATE_LEAVE) << "land " << land;
        EXPECT_EQ(board(), before) << "land " << land;
    }
}

TEST_F(SkillTest, UseThatLeavesTheMissionOpenHandsTheBoardBackAfterItsTest) {
    GameScene& game =
        openOn(2, {.missionType = MISSION_SKILL, .moveLimit = 20, .skillGoal = 2}, kOneMoveBoard);
    readySkill();
    game.useSkill();
    EXPECT_EQ(game.skillLeft, 1);
    // On a skill mission the count waits for the test 1 s after the use, so it is still 0 here.
    EXPECT_EQ(game.changeTurns, 0);
    driver().advance(1.05);
    EXPECT_EQ(game.gameState, STATE_IDLE);
    // The test's turn end is the change's first counted turn.
    EXPECT_EQ(game.changeTurns, 1);
    EXPECT_TRUE(game.changeMode);
    EXPECT_TRUE(driver().director().getEventDispatcher().isEnabled());
}

TEST_F(SkillTest, ChangeOnAnotherMissionCountsItsFirstTurnAtOnce) {
    GameScene& game = openOn(2, {.moveLimit = 20}, kOneMoveBoard);
    readySkill();
    game.useSkill();
    // No delayed mission test follows here, so useSkill ends the turn itself and the count is 1
    // before any frame has run.
    EXPECT_EQ(game.changeTurns, 1);
    EXPECT_EQ(game.gameState, STATE_IDLE);
}

TEST_F(SkillTest, DoubleScoreComesWhenThePictureHasRisen) {
    GameScene& game = openOn(0, {.moveLimit = 20}, kOneMoveBoard);
    game.tutorialShade = kite::LayerColor::create({0, 0, 0, 0});
    game.addChild(game.tutorialShade, 30);
    readySkill();
    game.useSkill();
    // Just short of the effect: the multiplier is still 1 and touches are still off. The next 0.1
    // s, to 0.85 s, cross the moment at which both change.
    driver().advance(0.75);
    EXPECT_EQ(game.scoreMultiplier, 1);
    EXPECT_FALSE(driver().director().getEventDispatcher().isEnabled());
    driver().advance(0.1);
    EXPECT_EQ(game.scoreMultiplier, 2);
    EXPECT_EQ(game.doubleScoreMoves, 5);
    EXPECT_EQ(callsOf("playEffect", "sound/fx_item_use_0.mp3"), 1);
    EXPECT_TRUE(driver().director().getEventDispatcher().isEnabled());
    // No tutorial is queued: the shade stays as it was.
    driver().advance(0.4);
    EXPECT_EQ(game.tutorialShade->getOpacity(), 0);
}

TEST_F(SkillTest, DoubleScoreEndsTheTutorialPageWhenItsEffectComes) {
    GameScene& game = openOn(0, {.moveLimit = 20}, kOneMoveBoard);
    game.tutorialShade = kite::LayerColor::create({0, 0, 0, 0});
    game.addChild(game.tutorialShade, 30);
    game.tutorialIndices = {99};  // a page the stage has no record of: shown as none
    readySkill();
    game.useSkill();
    driver().advance(0.75);
    // The page must stay until the effect itself comes, not go when the skill is used.
    EXPECT_EQ(game.tutorialIndices, std::vector<int>{99});
    driver().advance(0.1);
    EXPECT_TRUE(game.tutorialIndices.empty());
    EXPECT_EQ(game.scoreMultiplier, 2);
}

TEST_F(SkillTest, MovesOrTimeSkillAddsByTheStagesLimit) {
    struct Case {
        const char* what;
        StageSetup setup;
        int moves;
        int sounds;
    };
    // The skill adds three moves to 20, giving 23. A stage without a move limit keeps movesLeft at
    // -1, which must not be raised to 2, and one with neither limit gets no effect and no sound.
    const Case cases[] = {
        {"move limit", {.moveLimit = 20}, 23, 1},
        {"time limit", {.timeLimit = 60}, -1, 1},
        {"neither limit", {}, -1, 0},
    };
    for (const Case& c : cases) {
        GameScene& game = openOn(3, c.setup, kOneMoveBoard);
        readySkill();
        const int sounds = callsOf("playEffect", "sound/fx_item_use_1.mp3");
        game.useSkill();
        // With nothing to add there is no text whose end could turn touches on again, so they must
        // be on right after the use.
        if (c.sounds == 0) {
            EXPECT_TRUE(driver().director().getEventDispatcher().isEnabled()) << c.what;
        }
        driver().advance(0.85);
        EXPECT_EQ(game.movesLeft, c.moves) << c.what;
        // The calls made before the use are subtracted, so a case does not depend on what was
        // played earlier.
        EXPECT_EQ(callsOf("playEffect", "sound/fx_item_use_1.mp3") - sounds, c.sounds) << c.what;
    }
}

// Land 3's skill gives the clock's ten seconds: 30 s left of 60 become 40 after the rise.
TEST_F(SkillTest, MovesOrTimeSkillOnATimeStageLeavesTenSecondsMore) {
    GameScene& game = openOn(3, {.timeLimit = 60}, kOneMoveBoard);
    driver().advance(30.0);
    readySkill();
    game.useSkill();
    driver().advance(0.9 + 0.3);  // the text, then the gauge's rise
    // This makes 41.0 s since the use. The 40 s run from the end of the rise at about 1.2 s, so
    // time is up near 41.2 s, between this check and the one 0.5 s later.
    driver().advance(39.8);
    EXPECT_FALSE(game.timeOver);
    driver().advance(0.5);
    EXPECT_TRUE(game.timeOver);
}

TEST_F(SkillTest, ReshuffleSkillShowsNoNoMoveNotice) {
    // Gives the notice a scene to load; without it the lookup by name below could come out empty
    // for the wrong reason.
    writeFile("images/ui/nodeNoMove.csb", R"({"version": 1, "root": {"name": "root"}})");
    GameScene& game = openOn(4, {.moveLimit = 20}, kOneMoveBoard);
    const auto before = board();
    game.noMoveReset = true;  // left over: the skill's reshuffle is not a stuck board
    readySkill();
    game.useSkill();
    // The reshuffle comes at 0.6 s, so the board is compared at 0.55 s and again at 0.65 s.
    driver().advance(0.55);
    EXPECT_EQ(board(), before);
    driver().advance(0.1);
    EXPECT_NE(board(), before);
    EXPECT_EQ(game.getChildByName("nodeNoMove"), nullptr);
    settle();
    EXPECT_EQ(game.gameState, STATE_IDLE);
    // The reshuffle runs a turn, yet it must not cost a move.
    EXPECT_EQ(game.movesLeft, 20);
}

}  // namespace
}  // namespace quibo::testing
