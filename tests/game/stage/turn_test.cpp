/*
 * Plays turns on drawn boards and checks the order of the sequencer's states, the pauses between
 * them, and what a turn does to board, moves, score and input. Most tests open a stage, feed one
 * drag or tap and read the trace; others call the move search directly or force a state by hand.
 * In the expected lists the states stand as plain numbers: 3 is the swap that a trace after a drag
 * starts with, 0 the idle state that ends it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "stage_fixture.hpp"

namespace quibo::testing {
namespace {

using TurnTest = StageTest;

// Times in a trace fall on frame ends, so a pause may measure up to one frame off. The 1e-6 added
// in the checks covers rounding.
constexpr double kFrame = 1.0 / 60.0;

TEST_F(TurnTest, MatchingSwapRunsTheWholeTurnWithItsPauses) {
    GameScene& game = open({.moveLimit = 20}, kOneMoveBoard);
    ASSERT_EQ(game.gameState, STATE_IDLE);
    dragBy(2, 0, {0.0F, 130.0F});
    ASSERT_EQ(game.gameState, STATE_SWAP);
    const auto states = trace();
    EXPECT_EQ(statesOf(states), (std::vector<int>{3, 4, 6, 7, 8, 9, 10, 4, 1, 14, 11, 0}));
    // State 4 comes twice in this turn, and timeOf() takes the first, so this measures the pause
    // after the swap and not the later check of the refilled board.
    EXPECT_NEAR(timeOf(states, 6) - timeOf(states, 4), 0.2, kFrame + 1e-6);
    // A pause holds the state it leads to: 7 is named at once and runs 0.5 s later.
    EXPECT_NEAR(timeOf(states, 8) - timeOf(states, 7), 0.5, kFrame + 1e-6);
    EXPECT_EQ(game.movesLeft, 19);
    // Swapping (2,0) with (2,1) makes the bottom row 00034002. The three 0s go, columns 0 to 2
    // drop by one, and the bottom row becomes 232 from above plus the untouched 34002. The top row
    // takes 123 from the hidden row.
    EXPECT_EQ(board(), (std::vector<std::string>{"12323401", "40101234", "23434012", "01212340",
                                                 "34040123", "12323401", "40101230", "23234002"}));
    EXPECT_EQ(GameData::getInstance()->stageScore, 30);
    // The label rolls up to the score over some frames, so it is given time before it is compared.
    driver().advance(0.2);
    EXPECT_EQ(game.shownScore, 30);
    EXPECT_EQ(game.scoreLabel->getString(), "30");
    EXPECT_EQ(game.movesLabel->getString(), "19");
    EXPECT_EQ(callsOf("playEffect", "sound/move.wav"), 1);
}

TEST_F(TurnTest, ScoreRollStopsAtTheGainAlsoWhenItIsNoMultipleOfTen) {
    GameScene& game = open({.moveLimit = 20}, kOneMoveBoard);
    // The gain is set by hand, with no turn played. A roll in steps of ten that did not stop at
    // the gain would show 30 here.
    game.pendingScore = 25;
    driver().advance(0.2);
    EXPECT_EQ(game.pendingScore, 0);
    EXPECT_EQ(game.shownScore, 25);
    EXPECT_EQ(game.scoreLabel->getString(), "25");
}

TEST_F(TurnTest, SwapWithoutMatchIsUndoneAfterAFifthAndStillCostsAMove) {
    GameScene& game = open({.moveLimit = 20}, kOneMoveBoard);
    const auto before = board();
    // The bottom row turns from 00234002 into 00243002, which makes no line, so state 5 puts the
    // two blocks back.
    dragBy(3, 0, {130.0F, 0.0F});
    const auto states = trace();
    EXPECT_EQ(statesOf(states), (std::vector<int>{3, 4, 5, 14, 11, 0}));
    EXPECT_NEAR(timeOf(states, 5) - timeOf(states, 4), 0.2, kFrame + 1e-6);
    EXPECT_NEAR(timeOf(states, 11) - timeOf(states, 14), 0.2, kFrame + 1e-6);
    EXPECT_EQ(board(), before);
    EXPECT_EQ(game.movesLeft, 19);
    // The undo plays no sound of its own.
    EXPECT_EQ(callsOf("playEffect", "sound/move.wav"), 1);
    // The sprites are back on their own cells.
    driver().advance(0.2);
    // board() reads only the block types, so the sprites' positions need a check of their own.
    EXPECT_EQ(game.blockAt(3, 0)->sprite->getPosition(), game.cellPosition(3, 0));
    EXPECT_EQ(game.blockAt(4, 0)->sprite->getPosition(), game.cellPosition(4, 0));
}

TEST_F(TurnTest, DragDirectionFollowsTheLongerSideFromOneCellOn) {
    struct Case {
        kite::Vec2 offset;
        kite::Vec2 end;  // touchEnd from touchStart
    };
    const Case cases[] = {
        {{130.0F, 80.0F}, {120.0F, 0.0F}},  // horizontal
        {{110.0F, 60.0F}, {0.0F, 120.0F}},  // over a cell away, but |dx| < 121: vertical, up
        {{-130.0F, -80.0F}, {-120.0F, 0.0F}},
        {{60.0F, -110.0F}, {0.0F, -120.0F}},
    };
    GameScene& game = open({}, kOneMoveBoard);
    // A cell is 120 wide. The offset (110, 60) is about 125 long and so far enough, yet it goes up
    // although its x part is the longer one, since 110 stays below 121.
    for (const Case& c : cases) {
        // No frame runs between the cases, so the swap state of the last drag would still stand
        // and is reset by hand.
        game.gameState = STATE_IDLE;
        dragBy(3, 3, c.offset);
        EXPECT_EQ(game.gameState, STATE_SWAP) << c.offset.x << "," << c.offset.y;
        EXPECT_EQ(game.touchEnd - game.touchStart, c.end) << c.offset.x << "," << c.offset.y;
    }
    game.gameState = STATE_IDLE;
    // The distance is about 113, just under the 120 of a cell.
    dragBy(3, 3, {80.0F, 80.0F});  // not yet a cell away
    EXPECT_EQ(game.gameState, STATE_IDLE);
}

TEST_F(TurnTest, PressesThatAreNotClaimedAndTargetsThatRefuse) {
    auto boardWith = [](int column, int row, char c) {
        auto b = kOneMoveBoard;
        b[static_cast<std::size_t>(8 - row)][static_cast<std::size_t>(column)] = c;
        return b;
    };
    struct Case {
        const char* what;
        std::vector<std::string> board;
        kite::Vec2 from;  // relative to the centre of (3,3)
    };
    // 480 is four cells of 120. From column 3 that gives column -1 to the left, outside the board,
    // and column 7 to the right, where a further 130 leaves it.
    const Case cases[] = {
        {"press on a hole", boardWith(3, 3, '#'), {}},
        {"press left of the board", kOneMoveBoard, {-480.0F, 0.0F}},
        {"drag onto glue", boardWith(4, 3, 'G'), {}},
        {"drag onto lightning", boardWith(4, 3, 'L'), {}},
        {"drag off the board", boardWith(3, 3, '1'), {360.0F + 120.0F, 0.0F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameScene& game = open({}, c.board);
        const kite::Vec2 from = centre(3, 3) + c.from;
        driver().press(from);
        driver().move(from + kite::Vec2{130.0F, 0.0F});
        driver().release(from + kite::Vec2{130.0F, 0.0F});
        EXPECT_EQ(game.gameState, STATE_IDLE);
        EXPECT_FALSE(game.selecting);
    }
}

TEST_F(TurnTest, DragOntoAToggleBlockDoesNothingAndLiftingClearsTheSelection) {
    GameScene& game = open({}, kOneMoveBoard);
    // Set after open(), because drawing the board clears the toggle marks.
    game.blockAt(4, 3)->isToggle = true;
    dragBy(3, 3, {130.0F, 0.0F});
    EXPECT_EQ(game.gameState, STATE_IDLE);
    driver().press(centre(3, 3));
    EXPECT_TRUE(game.selecting);
    driver().release(centre(3, 3));
    EXPECT_FALSE(game.selecting);
}

TEST_F(TurnTest, InputIsOffFromTheSwapUntilTheTurnEnds) {
    GameScene& game = open({.moveLimit = 20}, kOneMoveBoard);
    dragBy(2, 0, {0.0F, 130.0F});
    driver().step();
    EXPECT_FALSE(driver().director().getEventDispatcher().isEnabled());
    // A drag during the turn reaches nobody.
    dragBy(6, 1, {130.0F, 0.0F});
    trace();
    EXPECT_TRUE(driver().director().getEventDispatcher().isEnabled());
    // Only the first drag was paid for; had the second been taken as well, 18 would be left.
    EXPECT_EQ(game.movesLeft, 19);
}

TEST_F(TurnTest, BoardWithoutMoveIsReshuffledThenPlayedLikeAnyTurn) {
    // The only swap that would make a line moves the rainbow, which the test does not try.
    GameScene& game = build({});
    // The lightning blocks fill the rest so that no chance match can arise. The board goes in
    // before the scene runs, so the very first state meets it.
    setBoard({"LLLLLLLL", "LLLLLLLL", "LLLLLLLL", "LLLLLLLL", "LLLLLLLL", "LLLLLLLL", "LLLLLLLL",
              "LLLLLLLL", "003RLLLL"});
    // Despite its name the search returns true when a move exists, so false means the board is
    // stuck.
    EXPECT_FALSE(game.findNoneConnectedBlocks());
    EXPECT_TRUE(game.matchList.empty());
    driver().runScene(scene_);
    const auto states = trace(3.0);
    // The next check copies seven entries, which must exist. Later states are left open, as they
    // depend on the new blocks.
    ASSERT_GE(states.size(), 7U);
    const std::vector<int> order = statesOf(states);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 7),
              (std::vector<int>{1, 2, 7, 8, 9, 10, 4}));
    EXPECT_NEAR(timeOf(states, 8) - timeOf(states, 7), 0.5, kFrame + 1e-6);
    EXPECT_FALSE(game.noMoveReset);
    // The plain blocks were made again; the rainbow stayed.
    EXPECT_EQ(game.typeAt(3, 0), BLOCK_RAINBOW);
}

TEST_F(TurnTest, TapOnAToggleThatMakesNoMatchCostsNothing) {
    GameScene& game = open({.moveLimit = 20}, kOneMoveBoard);
    game.blockAt(4, 4)->isToggle = true;
    driver().press(centre(4, 4));
    driver().release(centre(4, 4));
    const auto states = trace();
    // The list has neither state 5 nor the closing 14 and 11 of a swap turn.
    EXPECT_EQ(statesOf(states), (std::vector<int>{22, 4, 0}));
    EXPECT_NEAR(timeOf(states, 0) - timeOf(states, 4), 0.5, kFrame + 1e-6);
    EXPECT_EQ(game.movesLeft, 20);
    EXPECT_TRUE(driver().director().getEventDispatcher().isEnabled());
}

TEST_F(TurnTest, GlueAlwaysCountsAsAMove) {
    GameScene& game = build({});
    // The same stuck board as in the reshuffle test, but with one glue block at (6,1), which alone
    // turns the answer to true.
    setBoard({"LLLLLLLL", "LLLLLLLL", "LLLLLLLL", "LLLLLLLL", "LLLLLLLL", "LLLLLLLL", "LLLLLLLL",
              "LLLLLLGL", "003RLLLL"});
    EXPECT_TRUE(game.findNoneConnectedBlocks());
}

TEST_F(TurnTest, StateRemoveColourDrawsUntilAColourIsOnTheBoard) {
    GameScene& game = open({}, {});
    setBoard({"LLLLLLLL", "LLLLLLLL", "LLLLLLLL", "LLLLLLLL", "LLLLLLLL", "LLLLLLLL", "LLLLLLLL",
              "LLLLLLLL", "LLLLLLL4"});
    game.gameState = STATE_REMOVE_COLOR;
    int frames = 0;
    // Only colour 4 is on the board, so a draw of another colour leaves the state as it is for a
    // further frame. The limit of 600 frames keeps a failure from hanging the test.
    while (game.gameState == STATE_REMOVE_COLOR && frames < 600) {
        driver().step();
        ++frames;
    }
    EXPECT_EQ(game.gameState, STATE_REMOVE);
    // The single 4 lies at (7,0), which the list holds as index 7.
    EXPECT_EQ(game.matchList, std::vector<int>{7});
}

}  // namespace
}  // namespace quibo::testing
