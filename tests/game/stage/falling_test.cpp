/*
 * Checks how blocks come down into emptied cells on boards written as text. A test empties cells,
 * calls fallBlock, shiftBlock or removePiece directly, and compares types, block pointers and
 * positions afterwards. The tests that call fallBlock first set gameState to 99, so the stage
 * starts no falls of its own between the steps.
 */
#include <gtest/gtest.h>

#include <map>

#include "stage_fixture.hpp"

namespace quibo::testing {
namespace {

using FallingTest = StageTest;

// Strings run from the top, so cell (column, row) is kQuiet[7 - row][column]: (3,3) is
// kQuiet[4][3], colour 4.
const std::vector<std::string> kQuiet = {"40123401", "23401234", "01234012", "34012340",
                                         "12340123", "40123401", "23401234", "01234012"};

// Steps until no block runs its fall.
void settleFalls(StageTest& test, GameScene& game, kite::testing::Driver& driver) {
    (void)test;
    // The cap of 300 steps keeps a fall that never ends from hanging the run.
    for (int frame = 0; frame < 300 && game.checkBlockIsMoving(); ++frame) {
        driver.step();
    }
}

TEST_F(FallingTest, EmptiedColumnBottomFallsInSteppedStartsAndRefills) {
    GameScene& game = open({}, kQuiet);
    game.gameState = 99;  // keep the sequencer out of the way
    for (int row = 0; row < 3; ++row) {
        game.blockAt(0, row)->type = BLOCK_EMPTY;
    }
    // The blocks of rows 3 to 8 in the order they will start.
    std::vector<PuzzleBlock*> falling;
    for (int row = 3; row < kBoardRows; ++row) {
        falling.push_back(game.blockAt(0, row));
    }
    const int serial = game.blockSerial;
    game.fallBlock(true);
    // Three emptied cells take three new blocks, each with its own serial.
    EXPECT_EQ(game.blockSerial, serial + 3);
    std::map<PuzzleBlock*, double> started;
    std::map<PuzzleBlock*, kite::Vec2> from;
    // Taken after fallBlock but before the first step, so a later difference means the block's own
    // fall has begun.
    for (PuzzleBlock* b : falling) {
        from[b] = b->sprite->getPosition();
    }
    double now = 0.0;
    for (int frame = 0; frame < 120; ++frame) {
        // Six of these frames fit in the 0.05 s between two starts, so a start is timed to within
        // one frame.
        driver().step(1.0F / 120.0F);
        now += 1.0 / 120.0;
        for (PuzzleBlock* b : falling) {
            if (started.count(b) == 0 && b->sprite->getPosition() != from[b]) {
                started[b] = now;
            }
        }
    }
    ASSERT_EQ(started.size(), falling.size());
    for (std::size_t i = 1; i < falling.size(); ++i) {
        EXPECT_NEAR(started[falling[i]] - started[falling[i - 1]], 0.05, 1.0 / 120.0 + 1e-6) << i;
    }
    // Each block came down three rows; the column is full again and its sprites stand on
    // their cells.
    for (int row = 0; row < kVisibleRows; ++row) {
        EXPECT_GE(game.typeAt(0, row), 0) << row;
        EXPECT_EQ(game.blockAt(0, row)->sprite->getPosition(), game.cellPosition(0, row)) << row;
        EXPECT_TRUE(game.blockAt(0, row)->sprite->isVisible()) << row;
    }
    // The same object that stood in row 3 is now in row 0: blocks are moved, not remade.
    EXPECT_EQ(game.blockAt(0, 0), falling[0]);
}

TEST_F(FallingTest, HoleShadesItsCellWhichIsFilledDiagonallyByTheFirstColumnVisited) {
    std::vector<std::vector<int>> shape(8, std::vector<int>(8, 0));
    shape[3][3] = -1;  // the cell (3,4)
    writeShape(2, shape);
    GameScene& game = open({.shape = 2}, {});
    game.gameState = 99;
    setBoard(kQuiet);
    // kQuiet has a colour at (3,4), so the hole is set again after the board is written.
    setCell(3, 4, '#');
    setCell(3, 3, '.');
    PuzzleBlock* left = game.blockAt(2, 4);
    PuzzleBlock* above = game.blockAt(3, 5);
    game.fallBlock(true);
    settleFalls(*this, game, driver());
    EXPECT_EQ(game.typeAt(3, 3), BLOCK_EMPTY);  // nothing falls through a hole
    // Both (2,4) and (4,4) lie diagonally above the gap; column 2 gives its block, and the one
    // above the hole stays.
    game.fallBlock(false);
    settleFalls(*this, game, driver());
    EXPECT_EQ(game.blockAt(3, 3), left);
    EXPECT_EQ(game.blockAt(3, 5), above);
    EXPECT_EQ(game.typeAt(3, 4), BLOCK_HOLE);
    for (int column = 0; column < kBoardColumns; ++column) {
        for (int row = 0; row < kVisibleRows; ++row) {
            EXPECT_NE(game.typeAt(column, row), BLOCK_EMPTY) << column << "," << row;
        }
    }
}

TEST_F(FallingTest, ABlockNeverStepsBackIntoTheCellItLeft) {
    GameScene& game = build({});
    setBoard(kQuiet);
    setCell(3, 3, '.');
    PuzzleBlock* block = game.blockAt(3, 4);
    block->lastFromCol = 3;
    block->lastFromRow = 3;
    int column = 3;
    int row = 4;
    EXPECT_FALSE(game.shiftBlock(0, -1, column, row, true));
    // Clearing the column alone is enough to forget the last cell, since both coordinates must
    // match for a refusal.
    block->lastFromCol = -1;
    EXPECT_TRUE(game.shiftBlock(0, -1, column, row, true));
    EXPECT_EQ(row, 3);
    EXPECT_EQ(block->lastFromRow, 4);
}

TEST_F(FallingTest, TwoStackedPiecesAreCollectedInOnePass) {
    // Serials of 1000 lie far beyond the 72 cells of a first board, so the only pieces are the two
    // placed by hand.
    GameScene& game = build({.missionType = MISSION_PIECE,
                             .moveLimit = 10,
                             .pieceGoal = 2,
                             .pieceSchedule = {1000, 1000}});
    ASSERT_EQ(game.pieceSlots.size(), 2U);
    EXPECT_FLOAT_EQ(game.pieceSlots[1]->getPositionX(), 700.0F);
    auto b = kQuiet;
    b[7][5] = 'P';
    b[6][5] = 'Q';
    setBoard(b);
    // The upper piece stands in row 1, yet it leaves in the same call as the one below it.
    game.removePiece();
    EXPECT_TRUE(game.needRefall);
    EXPECT_EQ(game.pieceSlot, -1);
    EXPECT_EQ(game.typeAt(5, 0), BLOCK_EMPTY);
    EXPECT_EQ(game.typeAt(5, 1), BLOCK_EMPTY);
    game.removePiece();
    EXPECT_FALSE(game.needRefall);
}

TEST_F(FallingTest, PiecesAreMadeFromTheirSerialOn) {
    // Blocks are numbered up each column, nine to a column, so a serial is column * 9 + row: 0 * 9
    // + 4 = 4 and 3 * 9 + 3 = 30.
    GameScene& game = build(
        {.missionType = MISSION_PIECE, .moveLimit = 10, .pieceGoal = 2, .pieceSchedule = {4, 30}});
    // Serial 4 is column 0 row 4, serial 30 column 3 row 3.
    EXPECT_EQ(game.typeAt(0, 4), BLOCK_PIECE_0);
    EXPECT_EQ(game.typeAt(3, 3), BLOCK_PIECE_0 + 1);
    EXPECT_EQ(game.piecesMade, 2);
    EXPECT_TRUE(logged("조각 만들었다 4"));
}

}  // namespace
}  // namespace quibo::testing
