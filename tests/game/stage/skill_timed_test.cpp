/*
 * Checks the two skills that last ten seconds: land 1 raises the lightning chance, and land 5
 * stops the moves or the clock, whichever the stage limits. Each test readies the skill, calls
 * useSkill directly and then advances the driver's clock to just before and just after an expected
 * end. The later tests disturb the stop with a pause or a win, because its end must restore the
 * gauge's colour in both cases but may restart the time only while the stage is still being
 * played.
 */
#include <gtest/gtest.h>

#include "skill_fixture.hpp"

namespace quibo::testing {
namespace {

using TimedSkillTest = SkillStageTest;

TEST_F(TimedSkillTest, LightningChanceLastsTenSeconds) {
    GameScene& game = openOn(1, {.moveLimit = 20}, kOneMoveBoard);
    readySkill();
    game.useSkill();
    EXPECT_EQ(game.lightningChance, 30);
    EXPECT_TRUE(driver().director().getEventDispatcher().isEnabled());
    ASSERT_NE(game.getChildByTag(777), nullptr);
    driver().advance(9.9);
    EXPECT_EQ(game.lightningChance, 30);
    driver().advance(0.2);
    EXPECT_EQ(game.lightningChance, 0);
    // The picture may outlast the effect a little: it is looked for 0.4 s after the chance has
    // dropped to 0.
    driver().advance(0.4);
    EXPECT_EQ(game.getChildByTag(777), nullptr);
}

TEST_F(TimedSkillTest, LightningUsedAgainWhileItLastsRunsTenSecondsFromTheSecondUseWithOnePicture) {
    GameScene& game = openOn(1, {.moveLimit = 20}, kOneMoveBoard);
    // Counts every child with the picture's tag, since getChildByTag alone could not tell one
    // picture from two.
    const auto pictures = [&game] {
        int count = 0;
        for (const auto& child : game.getChildren()) {
            count += child->getTag() == 777 ? 1 : 0;
        }
        return count;
    };
    readySkill();
    game.useSkill();
    driver().advance(4.0);
    // The glasses fill the gauge again within the ten seconds.
    readySkill();
    game.useSkill();
    EXPECT_EQ(game.lightningChance, 30);
    // The second use may swap its picture for the first one, but 0.4 s later a single one must be
    // left.
    driver().advance(0.4);
    EXPECT_EQ(pictures(), 1);
    driver().advance(9.4);  // 10 s after the first use, 9.8 s after the second
    EXPECT_EQ(game.lightningChance, 30);
    // Now 0.4 + 9.4 + 0.4 = 10.2 s after the second use, so the renewed effect has ended.
    driver().advance(0.4);
    EXPECT_EQ(game.lightningChance, 0);
    driver().advance(0.4);
    EXPECT_EQ(pictures(), 0);
    EXPECT_EQ(game.getChildByTag(777), nullptr);
    // A timer left over from either use would show itself in this long wait.
    driver().advance(20.0);
    EXPECT_EQ(pictures(), 0);
}

TEST_F(TimedSkillTest, StopKeepsMovesForTenSecondsWhileTheLabelBlinks) {
    // The file gives the sparks a duration of 1 s; the skill has to stretch it to the ten seconds
    // of the stop, which is checked below.
    writeFile("images/game/skill/particle_skill_stop.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>totalParticles</key><integer>5</integer><key>duration</key><real>1</real>"
              "<key>life</key><real>0.5</real></dict></plist>\n");
    GameScene& game = openOn(5, {.moveLimit = 20}, kOneMoveBoard);
    readySkill();
    game.useSkill();
    EXPECT_TRUE(game.movesFrozen);
    ASSERT_TRUE(game.movesLabel);
    EXPECT_EQ(game.movesLabel->getTexture()->getKey(), "images/game/count_num_stop.png");
    kite::Node* panel = game.movesLabel->getParent();
    ASSERT_NE(panel, nullptr);
    auto* sparks = dynamic_cast<kite::ParticleSystem*>(panel->getChildByTag(123));
    ASSERT_NE(sparks, nullptr);
    EXPECT_FLOAT_EQ(sparks->config().duration, 10.0F);
    // Three swaps that make no line: each is undone, and each would cost a move.
    bool hidden = false;
    for (int move = 0; move < 3; ++move) {
        dragBy(0, 7, {130.0F, 0.0F});
        // 90 frames are 1.5 s, time enough for the swap and its undoing. Visibility is sampled on
        // every frame because a blink could fall between two coarser looks.
        for (int frame = 0; frame < 90; ++frame) {
            driver().step();
            hidden = hidden || !game.movesLabel->isVisible();
        }
        settle();
        EXPECT_EQ(game.movesLeft, 20) << "move " << move;
    }
    EXPECT_TRUE(hidden);
    EXPECT_EQ(game.movesLabel->getString(), "20");
    // The three swaps used 4.5 s, so this advances 5.3 s to about 9.8 s after the use; the next
    // 0.8 s cross the end.
    driver().advance(10.0 - 3 * 1.5 - 0.2);
    EXPECT_TRUE(game.movesFrozen);
    driver().advance(0.8);
    EXPECT_FALSE(game.movesFrozen);
    EXPECT_EQ(game.movesLabel->getTexture()->getKey(), "images/game/count_num.png");
    // The stop may end in a dark phase of the blink, so the label must be shown again explicitly.
    EXPECT_TRUE(game.movesLabel->isVisible());
    EXPECT_EQ(game.movesLabel->getString(), "20");
    EXPECT_EQ(game.movesLabel->getParent(), panel);
    EXPECT_EQ(panel->getChildByTag(123), nullptr);
    // The same fruitless swap as before now costs its move, 20 to 19.
    dragBy(0, 7, {130.0F, 0.0F});
    trace();
    EXPECT_EQ(game.movesLeft, 19);
    EXPECT_EQ(game.movesLabel->getString(), "19");
}

TEST_F(TimedSkillTest, StopHoldsTheTimeThenItRunsOnOverTheShareLeft) {
    GameScene& game = openOn(5, {.timeLimit = 60}, kOneMoveBoard);
    driver().advance(30.0);
    ASSERT_NEAR(game.timeGauge->getPercentage(), 50.0F, 0.5F);
    readySkill();
    game.useSkill();
    const kite::Color3B stopped{0, 255, 252};
    EXPECT_EQ(game.timeGauge->getColor(), stopped);
    driver().advance(9.9);
    EXPECT_NEAR(game.timeGauge->getPercentage(), 50.0F, 0.5F);
    EXPECT_EQ(game.timeGauge->getColor(), stopped);
    driver().advance(0.2);
    const kite::Color3B running{255, 0, 162};
    EXPECT_EQ(game.timeGauge->getColor(), running);
    // The rest runs over the whole seconds left at the stop's end.
    const float share = game.timeGauge->getPercentage();
    // The share is a little under 50, so a little under 30 s are left, and the cast drops the
    // fraction to 29.
    const int seconds = static_cast<int>(share / 100.0F * 60.0F);
    ASSERT_EQ(seconds, 29);
    // Half of the 29 s should use up half of the share; the 14.6 s further down bring the sum to
    // 29.1 s, just past the end.
    driver().advance(14.5);
    EXPECT_NEAR(game.timeGauge->getPercentage(), share * 14.5F / 29.0F, 0.5F);
    EXPECT_FALSE(game.timeOver);
    driver().advance(14.6);
    EXPECT_TRUE(game.timeOver);
}

TEST_F(TimedSkillTest, PauseDuringTheStopStillEndsIt) {
    GameScene& game = openOn(5, {.timeLimit = 60}, kOneMoveBoard);
    readySkill();
    game.useSkill();
    driver().advance(2.0);
    game.drawPause();
    driver().advance(1.0);
    game.removePause();
    // By now 11 s have passed since the use, one of them in the pause, so the gauge must have its
    // running colour back.
    driver().advance(8.0);
    EXPECT_EQ(game.timeGauge->getColor(), (kite::Color3B{255, 0, 162}));
    const float now = game.timeGauge->getPercentage();
    driver().advance(6.0);
    // Six seconds of 60 are ten percent; the wide tolerance allows for the rest being spread over
    // whole seconds.
    EXPECT_NEAR(game.timeGauge->getPercentage(), now - 10.0F, 1.0F);
}

TEST_F(TimedSkillTest, StopEndingAfterTheWinLeavesTheTimeAsItWas) {
    GameScene& game =
        openOn(5, {.missionType = MISSION_SKILL, .timeLimit = 60, .skillGoal = 1}, kOneMoveBoard);
    readySkill();
    game.useSkill();
    driver().advance(1.1);  // won: the time left now belongs to the fever
    ASSERT_NE(game.endPopup, nullptr);
    EXPECT_EQ(game.timeGauge->getNumberOfRunningActions(), 0U);
    // Called by hand as the late end of the stop: it may give the colour back but must not set the
    // gauge running again.
    game.endOfStop();
    EXPECT_EQ(game.timeGauge->getNumberOfRunningActions(), 0U);
    EXPECT_EQ(game.timeGauge->getColor(), (kite::Color3B{255, 0, 162}));
}

}  // namespace
}  // namespace quibo::testing
