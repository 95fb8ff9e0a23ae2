/*
 * Checks the skill of land 6, where the player taps a block and its colour is removed from the
 * whole board. useSkill sets minusSelect and starts a shimmer drawn by the scheduled
 * drawMinusSelect; a tap on a coloured block ends both and fills pickedColour. The tests cover the
 * removal, the shimmer's course and a tap that picks nothing.
 */
#include <gtest/gtest.h>

#include "skill_fixture.hpp"

namespace quibo::testing {
namespace {

using ColorPickTest = SkillStageTest;

TEST_F(ColorPickTest, PickedColourLeavesTheWholeBoard) {
    GameScene& game = openOn(6, {.moveLimit = 20}, kOneMoveBoard);
    readySkill();
    game.useSkill();
    EXPECT_TRUE(game.minusSelect);
    // Taken before the pick, since these cells are empty afterwards.
    const std::vector<int> threes = colorCells(3);
    ASSERT_FALSE(threes.empty());
    driver().advance(0.1);  // the shimmer is on its way
    tapCell(3, 0);          // a 3
    EXPECT_FALSE(game.minusSelect);
    EXPECT_EQ(game.pickedColour, 3);
    EXPECT_FALSE(game.isScheduled("drawMinusSelect"));
    // The cells are looked at before the columns come down, while the gaps still show where the
    // colour was.
    ASSERT_TRUE(stepUntil(STATE_FALL));
    auto expected = board();
    for (int row = 0; row < kVisibleRows; ++row) {
        for (int column = 0; column < kBoardColumns; ++column) {
            const bool wasThree =
                std::find(threes.begin(), threes.end(), column + 8 * row) != threes.end();
            EXPECT_EQ(game.typeAt(column, row) == BLOCK_EMPTY, wasThree) << column << "," << row;
        }
    }
    // Ten points for each block, so 12 blocks would give 120.
    EXPECT_EQ(GameData::getInstance()->stageScore, 10 * static_cast<int>(threes.size()));
    EXPECT_EQ(game.movesLeft, 20);
}

TEST_F(ColorPickTest, ShimmerRunsOnceAcrossTheBoardAndStopsAtThePick) {
    GameScene& game = openOn(6, {.moveLimit = 20}, kOneMoveBoard);
    readySkill();
    game.useSkill();
    // The first step lights the bottom-left corner, the last the top-right one.
    driver().step(0.021F);
    driver().step(0.021F);
    EXPECT_GT(game.blockAt(0, 0)->matchSprite->getOpacity(), 0);
    EXPECT_EQ(game.blockAt(7, 7)->matchSprite->getOpacity(), 0);
    driver().advance(0.3);
    EXPECT_GT(game.blockAt(7, 7)->matchSprite->getOpacity(), 0);
    driver().advance(0.3);
    EXPECT_FALSE(game.isScheduled("drawMinusSelect"));
    EXPECT_EQ(game.pickedColour, 15);
    // The end of the shimmer does not end the skill; it goes on waiting for a pick.
    EXPECT_TRUE(game.minusSelect);
    EXPECT_EQ(game.blockAt(7, 7)->matchSprite->getOpacity(), 0);
    // A pick halfway through a flash leaves no matching picture lit.
    GameScene& again = openOn(6, {.moveLimit = 20}, kOneMoveBoard);
    readySkill();
    again.useSkill();
    driver().step(0.021F);
    driver().step(0.021F);
    ASSERT_GT(again.blockAt(0, 0)->matchSprite->getOpacity(), 0);
    tapCell(3, 0);  // a 3, while the corner's 0 is lit
    driver().advance(0.05);
    // The corner's 0 is not of the picked colour, so the removal does not take it away and its
    // flash has to be put out separately.
    EXPECT_EQ(again.blockAt(0, 0)->matchSprite->getOpacity(), 0);
}

TEST_F(ColorPickTest, TapOnABlockWithoutColourIsNoPick) {
    GameScene& game = openOn(6, {.moveLimit = 20}, kOneMoveBoard);
    setCell(4, 4, 'P');
    readySkill();
    game.useSkill();
    tapCell(4, 4);
    // The tap does not use up the skill: the choice stays open and no cells are listed.
    EXPECT_TRUE(game.minusSelect);
    EXPECT_TRUE(game.matchList.empty());
    EXPECT_EQ(game.gameState, STATE_IDLE);
}

}  // namespace
}  // namespace quibo::testing
