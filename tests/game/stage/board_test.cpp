#include <gtest/gtest.h>

#include "kite/core/actions_interval.hpp"
#include "stage_fixture.hpp"

namespace quibo::testing {
namespace {

TEST(CheckSameType, RainbowMatchesColoursButNotPiecesOrSpecials) {
    struct Case {
        int a;
        int b;
        bool same;
    };
    const Case cases[] = {{110, 4, true},   {110, 9, true}, {3, 3, true},     {110, 110, true},
                          {110, 10, false}, {3, 4, false},  {22, 110, false}, {10, 11, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(checkSameType(c.a, c.b), c.same) << c.a << " " << c.b;
    }
}

using BoardTest = StageTest;

TEST_F(BoardTest, ShapeFileRowsRunFromTheTopAndMarkHoles) {
    std::vector<std::vector<int>> rows(8, std::vector<int>(8, 0));
    rows[0][0] = -1;  // top-left
    rows[7][5] = -1;  // bottom row, column 5
    rows[3][2] = -1;  // row 4 from the bottom
    writeShape(4, rows);
    GameScene& game = build({.shape = 4});
    EXPECT_EQ(game.puzzleType[0][7], -1);
    EXPECT_EQ(game.puzzleType[5][0], -1);
    EXPECT_EQ(game.puzzleType[2][4], -1);
    EXPECT_EQ(game.puzzleType[0][8], 0);  // the hidden row, not covered, stays playable
    EXPECT_EQ(game.typeAt(0, 7), BLOCK_HOLE);
    EXPECT_EQ(game.typeAt(5, 0), BLOCK_HOLE);
    EXPECT_EQ(game.typeAt(2, 4), BLOCK_HOLE);
    // 72 cells minus three holes were counted as they were made.
    EXPECT_EQ(game.blockSerial, 69);
}

TEST_F(BoardTest, GeometryFollowsTheScreen) {
    GameScene& game = build({});
    // 1200 x 2600: 600 - 480 and 1300 - 480 - 60.
    EXPECT_EQ(game.boardOriginX, 120);
    EXPECT_EQ(game.boardOriginY, 760);
    const kite::Vec2 at = game.blockAt(2, 3)->sprite->getPosition();
    EXPECT_FLOAT_EQ(at.x, 120.0F + 240.0F + 60.0F);
    EXPECT_FLOAT_EQ(at.y, 760.0F + 360.0F);
    EXPECT_FALSE(game.blockAt(4, kHiddenRow)->sprite->isVisible());
    int column = 0;
    int row = 0;
    game.cellAt({119.0F, 800.0F}, column, row);  // just left of the board
    EXPECT_FALSE(GameScene::onVisibleBoard(column, row));
}

TEST_F(BoardTest, FirstBoardHasNoLineAndKeepsItsRainbows) {
    // Rainbows early in the schedule stand on the first board; lines through them are broken
    // by replacing their neighbours, so every rainbow survives.
    const std::vector<int> rainbows = {0, 3, 6, 19, 23, 40, 59};
    GameScene& game = build({.rainbowSchedule = rainbows});
    int count = 0;
    for (int column = 0; column < kBoardColumns; ++column) {
        for (int row = 0; row < kVisibleRows; ++row) {
            count += game.typeAt(column, row) == BLOCK_RAINBOW ? 1 : 0;
        }
    }
    EXPECT_EQ(count, static_cast<int>(rainbows.size()));
    game.findConnectedBlocks();
    for (int column = 0; column < kBoardColumns; ++column) {
        for (int row = 0; row < kVisibleRows; ++row) {
            const int t = game.typeAt(column, row);
            if (t < 10 || t == BLOCK_RAINBOW) {
                EXPECT_EQ(
                    game.checkValidMove({static_cast<float>(column), static_cast<float>(row)}), -1)
                    << column << "," << row;
            }
        }
    }
    // Replacements do not take serial numbers.
    EXPECT_EQ(game.blockSerial, 72);
}

TEST_F(BoardTest, ThreeRainbowsInAColumnGiveWayUntilNoLineIsLeft) {
    // Serials 0, 1 and 2 are the bottom three cells of column 0: R R R is a line whatever
    // colour is drawn next to it, so a rainbow itself is replaced.
    GameScene& game = build({.rainbowSchedule = {0, 1, 2}});
    game.findConnectedBlocks();
    EXPECT_TRUE(game.matchList.empty());
    int left = 0;
    for (int row = 0; row < 3; ++row) {
        left += game.typeAt(0, row) == BLOCK_RAINBOW ? 1 : 0;
    }
    EXPECT_EQ(left, 1);
}

TEST_F(BoardTest, IdleBounceSkipsRainbowsPiecesTogglesAndBusySprites) {
    GameScene& game = build({});
    setBoard({"RRRRRRRR", "RRRRRRRR", "PPPPPPPP", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR",
              "012RRRRR"});
    game.blockAt(1, 0)->isToggle = true;
    game.blockAt(2, 0)->sprite->runAction(kite::DelayTime::create(100.0));
    for (int tick = 0; tick < 200; ++tick) {
        game.drawBlockNormalAniamation(2.0F);
    }
    for (int column = 0; column < kBoardColumns; ++column) {
        for (int row = 0; row < kVisibleRows; ++row) {
            const std::size_t expected = (column == 0 || column == 2) && row == 0 ? 1U : 0U;
            EXPECT_EQ(game.blockAt(column, row)->sprite->getNumberOfRunningActions(), expected)
                << column << "," << row;
        }
    }
}

TEST_F(BoardTest, ColourPickRemovesEveryBlockOfTheColour) {
    GameScene& game = build({});
    setBoard({"40123401", "23401234", "01234012", "34012340", "12340123", "40123401", "23401234",
              "01234012"});
    game.minusSelect = true;
    driver().runScene(scene_);
    game.gameState = STATE_IDLE;
    driver().press(game.cellCentre(3, 0));  // colour 3
    EXPECT_FALSE(game.minusSelect);
    EXPECT_EQ(game.gameState, STATE_REMOVE);
    EXPECT_EQ(game.matchList.size(), 12U);
    for (int index : game.matchList) {
        EXPECT_EQ(game.typeAt(index % 8, index / 8), 3);
    }
}

TEST_F(BoardTest, ValidMovePatternsInTheirOrder) {
    GameScene& game = build({});
    setBoard({"01234012", "23401234", "40123401", "12340123", "34012340", "01234012", "23401234",
              "40123401"});
    // Cell (3,3) between two of its colour on the left, then on the right, then centred.
    const int c = game.typeAt(3, 3);
    struct Case {
        std::vector<std::pair<int, int>> cells;
        int pattern;
    };
    const Case cases[] = {{{{1, 3}, {2, 3}}, 0}, {{{4, 3}, {5, 3}}, 1}, {{{3, 4}, {3, 5}}, 2},
                          {{{3, 2}, {3, 1}}, 3}, {{{2, 3}, {4, 3}}, 4}, {{{3, 2}, {3, 4}}, 5}};
    for (const Case& k : cases) {
        setBoard({"01234012", "23401234", "40123401", "12340123", "34012340", "01234012",
                  "23401234", "40123401"});
        for (auto [col, row] : k.cells) {
            game.blockAt(col, row)->type = c;
        }
        EXPECT_EQ(game.checkValidMove({3.0F, 3.0F}), k.pattern);
    }
}

}  // namespace
}  // namespace quibo::testing
