/*
 * Checks the skill of land 2, which lets the player exchange blocks anywhere on the board. Using
 * it turns on changeMode and leaves input on; a first tap stores a cell in changeFirst and shows a
 * marker, and a second tap on another cell starts the exchange. The tests follow the markers, the
 * counter's sprites and the states through three exchanges, then cover unmarking and blocks that
 * cannot be marked.
 */
#include <gtest/gtest.h>

#include <utility>

#include "skill_fixture.hpp"

namespace quibo::testing {
namespace {

using ChangeSkillTest = SkillStageTest;

TEST_F(ChangeSkillTest, ThreeExchangesAnywhereCostNoMoveAndTheCounterCountsDown) {
    GameScene& game = openOn(2, {.moveLimit = 20}, kOneMoveBoard);
    readySkill();
    game.useSkill();
    EXPECT_TRUE(game.changeMode);
    EXPECT_TRUE(driver().director().getEventDispatcher().isEnabled());
    driver().advance(0.4);
    // The visible sprite's index is one less than the exchanges left: 2 for three, 1 for two, 0
    // for one, and none at the end.
    EXPECT_EQ(shownChangeSprites(), (std::vector<int>{2}));
    // Opposite corners, far from neighbours; none of the exchanges makes a line.
    struct Pair {
        std::pair<int, int> a;
        std::pair<int, int> b;
        std::vector<int> shownAfter;
    };
    // The third pair repeats the first, so it swaps the same two corners back.
    const Pair pairs[] = {
        {{0, 0}, {7, 7}, {1}},
        {{7, 0}, {0, 7}, {0}},
        {{0, 0}, {7, 7}, {}},
    };
    for (const Pair& p : pairs) {
        // Both types are read before the taps, as the check afterwards expects them crossed over.
        const int typeA = game.typeAt(p.a.first, p.a.second);
        const int typeB = game.typeAt(p.b.first, p.b.second);
        tapCell(p.a.first, p.a.second);
        EXPECT_NE(game.getChildByTag(501), nullptr);
        tapCell(p.b.first, p.b.second);
        EXPECT_NE(game.getChildByTag(502), nullptr);
        EXPECT_FALSE(driver().director().getEventDispatcher().isEnabled());
        const std::vector<int> states = statesOf(trace());
        // Without a line there is nothing to remove, so the search leads straight to the end check
        // and back to idle.
        EXPECT_EQ(states,
                  (std::vector<int>{STATE_SWAP, STATE_FIND_MATCHES, STATE_CHECK_END, STATE_IDLE}));
        EXPECT_EQ(game.typeAt(p.a.first, p.a.second), typeB);
        EXPECT_EQ(game.typeAt(p.b.first, p.b.second), typeA);
        EXPECT_EQ(game.movesLeft, 20);
        driver().advance(0.4);
        EXPECT_EQ(shownChangeSprites(), p.shownAfter);
        EXPECT_EQ(game.getChildByTag(501), nullptr);
        EXPECT_EQ(game.getChildByTag(502), nullptr);
    }
    EXPECT_FALSE(game.changeMode);
    EXPECT_EQ(game.movesLabel->getString(), "20");
    // Back to plain play: a tap marks nothing.
    tapCell(0, 0);
    EXPECT_EQ(game.getChildByTag(501), nullptr);
    EXPECT_EQ(game.changeFirst, -1);
}

TEST_F(ChangeSkillTest, SecondTapOnTheMarkedBlockUnmarksIt) {
    GameScene& game = openOn(2, {.moveLimit = 20}, kOneMoveBoard);
    readySkill();
    game.useSkill();
    tapCell(3, 3);
    // Cells are stored as column + 8 * row, here 27; -1 means that nothing is marked.
    EXPECT_EQ(game.changeFirst, 3 + 8 * 3);
    tapCell(3, 3);
    EXPECT_EQ(game.changeFirst, -1);
    EXPECT_EQ(game.getChildByTag(501), nullptr);
    EXPECT_EQ(game.gameState, STATE_IDLE);
    // Marking starts over from the next tap.
    tapCell(5, 5);
    EXPECT_EQ(game.changeFirst, 5 + 8 * 5);
    EXPECT_EQ(game.changeSecond, -1);
}

TEST_F(ChangeSkillTest, OnlyColourAndRainbowBlocksCanBeMarked) {
    struct Case {
        char cell;
        bool marks;
    };
    const Case cases[] = {{'3', true}, {'R', true}, {'G', false}, {'P', false}, {'L', false}};
    for (const Case& c : cases) {
        GameScene& game = openOn(2, {.moveLimit = 20}, kOneMoveBoard);
        setCell(4, 4, c.cell);
        readySkill();
        game.useSkill();
        tapCell(4, 4);
        // The stored cell and the marker picture have to agree, so both are checked for each kind
        // of block.
        EXPECT_EQ(game.changeFirst != -1, c.marks) << c.cell;
        EXPECT_EQ(game.getChildByTag(501) != nullptr, c.marks) << c.cell;
    }
}

}  // namespace
}  // namespace quibo::testing
