/*
 * Checks how a pass that finds lines fills the skill gauge, and how the bar, the glow and the
 * button follow. The tests make the same swap, (2,0) with (2,1), under different gaugeGains and
 * bottom rows. The gauge number jumps as soon as the pass reaches STATE_REMOVE, while the bar
 * takes about a second to catch up, and only then may a full gauge light the button.
 */
#include <gtest/gtest.h>

#include "item_fixture.hpp"

namespace quibo::testing {
namespace {

using SkillGaugeTest = ItemStageTest;

// kOneMoveBoard with its two bottom rows replaced.
std::vector<std::string> withBottom(const std::string& row1, const std::string& row0) {
    auto board = kOneMoveBoard;
    board[7] = row1;
    board[8] = row0;
    return board;
}

// Steps until the first pass of the turn has found its lines.
void untilRemoval(StageTest& test, GameScene& game, kite::testing::Driver& driver) {
    (void)test;
    // Gives up after 120 frames without failing, so the caller has to check what was reached.
    for (int frame = 0; frame < 120 && game.gameState != STATE_REMOVE; ++frame) {
        driver.step();
    }
}

TEST_F(SkillGaugeTest, OnePassGainsByTheNumberOfCellsItFinds) {
    struct Case {
        const char* what;
        std::vector<std::string> board;
        int start;
        int gauge;
    };
    // The swap turns 0 0 2 0 in the bottom row into 0 0 0 0, four cells for the second gain, 10.
    // With 2 2 0 above, the 2 going up completes a line there too: seven cells take the last gain,
    // 40. From 70 that would make 110, so the gauge stops at 100.
    const Case cases[] = {
        {"line of three", kOneMoveBoard, 0, 5},
        {"line of four", withBottom("23001230", "00204002"), 0, 10},
        {"lines of three and four", withBottom("22001230", "00204002"), 0, 40},
        {"capped at full", withBottom("22001230", "00204002"), 70, 100},
    };
    for (const Case& c : cases) {
        GameScene& game = open({.moveLimit = 20, .gaugeGains = {5, 10, 20, 40}}, c.board);
        game.skillGauge = c.start;
        dragBy(2, 0, {0.0F, 130.0F});
        untilRemoval(*this, game, driver());
        ASSERT_EQ(game.gameState, STATE_REMOVE) << c.what;
        EXPECT_EQ(game.skillGauge, c.gauge) << c.what;
    }
}

TEST_F(SkillGaugeTest, BarFollowsInASecondAndAFullGaugeLightsTheButtonOnce) {
    GameScene& game =
        open({.moveLimit = 20, .gaugeGains = {50, 50, 50, 50}}, withBottom("23001230", "00234002"));
    game.skillGauge = 50;
    dragBy(2, 0, {0.0F, 130.0F});
    untilRemoval(*this, game, driver());
    EXPECT_EQ(game.skillGauge, 100);
    driver().advance(0.5);
    EXPECT_EQ(game.skillReady, nullptr);
    EXPECT_FALSE(game.skillButton->isTouchEnabled());
    driver().advance(0.6);
    EXPECT_FLOAT_EQ(game.skillBar->getPercentage(), 100.0F);
    ASSERT_NE(game.skillReady, nullptr);
    EXPECT_EQ(game.skillReady->getParent(), game.skillButton);
    EXPECT_TRUE(game.skillButton->isTouchEnabled());
    // A second full report keeps the one glow.
    kite::ParticleSystem* glow = game.skillReady.get();
    game.drawSkillGauge();
    // Longer than the bar's second, so another glow or sound would have come by now.
    driver().advance(1.1);
    EXPECT_EQ(game.skillReady.get(), glow);
    EXPECT_EQ(callsOf("playEffect", "sound/fx_skill_ready.mp3"), 1);
}

TEST_F(SkillGaugeTest, GaugeBelowFullLeavesTheButtonDark) {
    GameScene& game = open({.moveLimit = 20, .gaugeGains = {5, 10, 20, 40}}, kOneMoveBoard);
    dragBy(2, 0, {0.0F, 130.0F});
    settle();
    driver().advance(1.1);
    // Cascades may have added to the gauge, so the bar is compared with whatever it ended on.
    EXPECT_FLOAT_EQ(game.skillBar->getPercentage(), static_cast<float>(game.skillGauge));
    EXPECT_EQ(game.skillReady, nullptr);
    EXPECT_FALSE(game.skillButton->isTouchEnabled());
}

}  // namespace
}  // namespace quibo::testing
