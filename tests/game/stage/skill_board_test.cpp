/*
 * Checks the skills of lands 7, 8 and 9, which act on the board without a tap on a block:
 * lightning, recolouring, and removal of one colour. Each test opens a stage, fills the gauge,
 * uses the skill and steps frame by frame to the state where its choice can be seen. Lands 7 and 8
 * list their cells in lightningList, land 9 in matchList. The tests then compare those lists with
 * the board and make sure that play goes on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "skill_fixture.hpp"

namespace quibo::testing {
namespace {

using BoardSkillTest = SkillStageTest;

// Turns the listed positions into whole cells. The set drops duplicates, so comparing its size
// with the list's shows whether a cell was chosen twice, and it gives a fixed order to walk
// through.
std::set<std::pair<int, int>> cellsOf(const std::vector<kite::Vec2>& list) {
    std::set<std::pair<int, int>> cells;
    for (const kite::Vec2& cell : list) {
        cells.emplace(static_cast<int>(cell.x), static_cast<int>(cell.y));
    }
    return cells;
}

TEST_F(BoardSkillTest, TenBlocksBecomeLightningAndGoOff) {
    GameScene& game = openOn(7, {.moveLimit = 20}, kOneMoveBoard);
    readySkill();
    game.useSkill();
    ASSERT_TRUE(stepUntil(STATE_SKILL_LIGHTNING_SHOW));
    EXPECT_EQ(game.lightningList.size(), 10U);
    EXPECT_EQ(cellsOf(game.lightningList).size(), 10U);
    for (const kite::Vec2& cell : game.lightningList) {
        EXPECT_EQ(game.typeAt(static_cast<int>(cell.x), static_cast<int>(cell.y)), BLOCK_LIGHTNING);
    }
    EXPECT_FALSE(driver().director().getEventDispatcher().isEnabled());
    settle(20.0);
    EXPECT_EQ(game.gameState, STATE_IDLE);
    for (int row = 0; row < kVisibleRows; ++row) {
        for (int column = 0; column < kBoardColumns; ++column) {
            EXPECT_NE(game.typeAt(column, row), BLOCK_LIGHTNING) << column << "," << row;
        }
    }
    // Using the skill costs no move, even though blocks were cleared.
    EXPECT_EQ(game.movesLeft, 20);
    EXPECT_TRUE(driver().director().getEventDispatcher().isEnabled());
}

TEST_F(BoardSkillTest, RecycleNeverGivesABlockItsOldColour) {
    // Repeated because a single use could avoid the old colours by luck.
    for (int use = 0; use < 6; ++use) {
        GameScene& game = openOn(8, {.moveLimit = 20}, kOneMoveBoard);
        readySkill();
        game.useSkill();
        ASSERT_TRUE(stepUntil(STATE_SKILL_RECYCLE_SHOW)) << "use " << use;
        // Copied now, since lightningList is empty again by the time the new colours are checked.
        const auto cells = cellsOf(game.lightningList);
        ASSERT_EQ(cells.size(), 10U) << "use " << use;
        std::vector<int> before;
        for (const auto& [column, row] : cells) {
            before.push_back(game.typeAt(column, row));
        }
        ASSERT_TRUE(stepUntil(STATE_FIND_MATCHES)) << "use " << use;
        EXPECT_TRUE(game.lightningList.empty());
        EXPECT_TRUE(game.recycleTurn);
        // Both loops walk the same ordered set, so before[i] belongs to the cell being checked.
        std::size_t i = 0;
        for (const auto& [column, row] : cells) {
            const int now = game.typeAt(column, row);
            EXPECT_TRUE(now >= 0 && now < 5) << "use " << use;
            EXPECT_NE(now, before[i++]) << "use " << use << " at " << column << "," << row;
            // The picture has to follow the type: a block that became colour 3 shows
            // block_8_3.png.
            EXPECT_EQ(game.blockAt(column, row)->frameName, formatText("block_8_%d.png", now));
        }
    }
}

// With fewer than ten blocks, or none, a skill takes what there is and must still hand the turn
// back, or the stage would stay locked with input off.
TEST_F(BoardSkillTest, SparseBoardsEndTheSkillsTurn) {
    const std::vector<std::string> four = {"........", "........", "........", "........",
                                           "........", "........", "..0.....", "001....."};
    const std::vector<std::string> none(8, "........");
    struct Case {
        int land;
        const std::vector<std::string>* board;
        std::size_t listed;  // the blocks skill 7 or 8 takes
    };
    const Case cases[] = {
        {7, &four, 4}, {8, &four, 4}, {9, &four, 0}, {7, &none, 0}, {8, &none, 0}, {9, &none, 0},
    };
    for (const Case& c : cases) {
        GameScene& game = openOn(c.land, {.moveLimit = 20}, kOneMoveBoard);
        setBoard(*c.board);
        readySkill();
        game.useSkill();
        driver().advance(0.65);
        // The skill of land 9 does not use lightningList, so its listed value is not checked.
        if (c.land != 9) {
            EXPECT_EQ(game.lightningList.size(), c.listed) << "land " << c.land;
        }
        settle(20.0);
        EXPECT_EQ(game.gameState, STATE_IDLE) << "land " << c.land << " on " << c.listed;
        EXPECT_TRUE(driver().director().getEventDispatcher().isEnabled()) << "land " << c.land;
    }
}

TEST_F(BoardSkillTest, RemoveAColourTakesEveryBlockOfOneColour) {
    GameScene& game = openOn(9, {.moveLimit = 20}, kOneMoveBoard);
    readySkill();
    game.useSkill();
    // Stops while the chosen blocks are still on the board, so their colour can be read.
    ASSERT_TRUE(stepUntil(STATE_REMOVE, 1.0));
    ASSERT_FALSE(game.matchList.empty());
    // matchList holds column + 8 * row: 19 is column 3, row 2.
    const int colour = game.typeAt(game.matchList[0] % 8, game.matchList[0] / 8);
    std::vector<int> listed = game.matchList;
    // The order of the list does not matter, only which cells are in it, so both sides are sorted.
    std::sort(listed.begin(), listed.end());
    std::vector<int> all = colorCells(colour);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(listed, all);
}

}  // namespace
}  // namespace quibo::testing
