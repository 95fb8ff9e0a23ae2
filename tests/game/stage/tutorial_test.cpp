// The in-stage tutorial on real boards: the move a page shows, the drags it lets through,
// the pages that follow a turn, the story pages and when the time limit starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "kite/gfx/texture_cache.hpp"
#include "tutorial_fixture.hpp"

namespace quibo::testing {
namespace {

using Cell = std::pair<int, int>;

// Opens the stage on two hand-made boards and checks the page against positions worked out by
// hand: the two blocks to exchange, the lit blocks, the hand's path and the balloon's height. The
// rows are written top first, so the last string is row 0, and a Cell is column, then row.
TEST_F(TutorialTest, AMovePageShowsTheOnlyMoveWithItsLineLit) {
    struct Case {
        const char* name;
        std::vector<std::string> board;
        Cell from;
        Cell to;
        std::vector<Cell> lit;  // the rest of the line, and the block to move
    };
    // In the first board, row 0 reads 0 2 2 and the block above its first column is a 2, so
    // dragging (0, 1) down to (0, 0) makes 2 2 2. In the second, row 2 has 0 0 in columns 1 and 2,
    // and the 0 at (3, 1) goes up to (3, 2) to complete them.
    const Case cases[] = {
        {"down into a row",
         {"40123401", "23401234", "01234012", "34012340", "12340123", "40123401", "23401234",
          "02234012"},
         {0, 1},
         {0, 0},
         {{1, 0}, {2, 0}, {0, 1}}},
        {"up into a row",
         {"40123401", "23401234", "01234012", "34012340", "12340123", "40023401", "23401234",
          "01234012"},
         {3, 1},
         {3, 2},
         {{1, 2}, {2, 2}, {3, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page list lives in a singleton and outlasts the scene, so the previous case's page
        // would still be there and be shown as well.
        GameData::getInstance()->tutorialList.clear();
        addPage(0);
        open({.moveLimit = 20}, c.board);
        ASSERT_NE(page(), nullptr);
        EXPECT_EQ(cellOf(page()->getBlockFrom()), c.from);
        EXPECT_EQ(cellOf(page()->getBlockTo()), c.to);

        // Positions are compared as sets because the order in which the hints are made does not
        // matter. A hint drawn twice on one cell would not show up here either.
        std::set<std::pair<float, float>> lit;
        for (const auto& hint : game_->tutorialHints) {
            EXPECT_EQ(hint->getParent(), game_);
            EXPECT_EQ(hint->getLocalZOrder(), 30);
            lit.insert({hint->getPositionX(), hint->getPositionY()});
        }
        std::set<std::pair<float, float>> expected;
        // Starts below the cells so that the first lit block replaces it. It ends as the height of
        // the highest lit block, from which the balloon's place is measured.
        float top = -1.0F;
        for (const Cell& cell : c.lit) {
            const kite::Vec2 at = game_->cellPosition(cell.first, cell.second);
            expected.insert({at.x, at.y});
            top = std::max(top, at.y);
        }
        EXPECT_EQ(lit, expected);
        // The search for the move must not leave matches of its own behind, since the player has
        // not moved yet.
        EXPECT_TRUE(game_->matchList.empty());

        // The hand is drawn 60 above the middle of the cell it points at, so both ends of its path
        // are raised by the same amount.
        const kite::Vec2 lift{0.0F, 60.0F};
        const kite::Vec2 start = game_->cellPosition(c.from.first, c.from.second) + lift;
        const kite::Vec2 end = game_->cellPosition(c.to.first, c.to.second) + lift;
        // A point lies on the segment when its distances to the two ends add up to the segment's
        // length. On a path 100 long, a point 40 along gives 40 + 60 = 100, while one 30 to the
        // side of it gives 50 + 67 = 117 and fails.
        const auto onTheWay = [&](kite::Vec2 p) {
            return std::abs((p - start).length() + (end - p).length() - (end - start).length()) <
                   0.5F;
        };
        EXPECT_TRUE(onTheWay(page()->getHand()->getPosition()));
        EXPECT_FLOAT_EQ(page()->getBalloon()->getPositionY(), top + 120.0F);
        EXPECT_TRUE(game_->tutorialWaitTap);
        EXPECT_FALSE(buttonsOn());
        // Long enough for the shade's fade to end; 160 of 255 leaves the board visible through it.
        driver().advance(0.35);
        EXPECT_EQ(game_->tutorialShade->getOpacity(), 160);
        // The hand keeps showing the way to the target, and starts again from the block.
        EXPECT_TRUE(onTheWay(page()->getHand()->getPosition()));
        bool reached = false;
        bool again = false;
        // The return to the block counts only after the target was reached, as the hand also
        // begins at the block. The return is given 20 of slack against 0.5 at the target, because
        // the hand may already be on its way again when a frame samples it.
        for (int frame = 0; frame < 150; ++frame) {
            driver().step();
            const kite::Vec2 at = page()->getHand()->getPosition();
            reached = reached || (at - end).length() < 0.5F;
            again = again || (reached && (at - start).length() < 20.0F);
        }
        EXPECT_TRUE(reached);
        EXPECT_TRUE(again);
        scene_.reset();
    }
}

// The stage opens on a playable board without a page, and the board is swapped afterwards, so the
// search itself is called on a board that offers nothing. It has to answer with an empty optional
// and leave both the hints and the blocks as they were.
TEST_F(TutorialTest, FindingAMoveOnABoardWithoutOneGivesUp) {
    open({.moveLimit = 20}, kOneMoveBoard);
    setBoard(kNoMoveBoard);
    const std::size_t hints = game_->tutorialHints.size();
    EXPECT_FALSE(game_->findTutorialMove().has_value());
    EXPECT_EQ(game_->tutorialHints.size(), hints);
    EXPECT_EQ(board(), kNoMoveBoard);
}

// Two pages are queued to show that the first failure ends the whole tutorial: the second page
// must not stay waiting in tutorialIndices, or the stage would keep its buttons off with nothing
// on screen to tap.
TEST_F(TutorialTest, MovePagesOnABoardWithoutAMoveEndTheTutorial) {
    addPage(0);
    addPage(0);
    open({.moveLimit = 20, .timeLimit = 60}, kNoMoveBoard);
    EXPECT_TRUE(logged("no move on the board to show; the tutorial ends"));
    EXPECT_EQ(page(), nullptr);
    EXPECT_TRUE(game_->tutorialIndices.empty());
    EXPECT_FALSE(game_->tutorialRunning);
    EXPECT_FALSE(game_->tutorialWaitTap);
    EXPECT_TRUE(buttonsOn());
    // The time runs from the entrance, full.
    const float left = game_->timeGauge->getPercentage();
    // The gauge has already dropped by the time the stage is open, so the test compares two
    // readings instead of expecting a fixed value. Six seconds of a limit of 60 are 10 percent.
    EXPECT_LT(left, 100.0F);
    driver().advance(6.0);
    EXPECT_NEAR(left - game_->timeGauge->getPercentage(), 10.0F, 0.5F);
}

// Plays both pages through by making the move shown. The second page has to search the board as
// the first turn left it, because the blocks it would have found at the start may have fallen or
// gone.
TEST_F(TutorialTest, TwoMovePagesShowTheSecondMoveOnTheBoardAfterTheFirstTurn) {
    addPage(0);
    addPage(0);
    open({.moveLimit = 20}, kOneMoveBoard);
    makeShownMove();
    EXPECT_EQ(game_->movesLeft, 19);

    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->getType(), 0);
    // The list holds the pages still to come, so it is already empty while the last page is up;
    // tutorialRunning is what tells that the tutorial has not ended.
    EXPECT_TRUE(game_->tutorialIndices.empty());
    EXPECT_TRUE(shownMoveMakesLine(page()->getBlockFrom(), page()->getBlockTo()));
    EXPECT_FALSE(game_->tutorialHints.empty());
    EXPECT_TRUE(game_->tutorialWaitTap);
    EXPECT_FALSE(buttonsOn());
    // The skill is full for a skill page that might follow.
    EXPECT_EQ(game_->skillGauge, 100);
    driver().advance(0.35);
    EXPECT_EQ(game_->tutorialShade->getOpacity(), 160);

    // The last page was a move: its turn gives the buttons back and takes the shade off.
    kite::Ptr<kite::Node> shade = game_->tutorialShade;
    makeShownMove();
    EXPECT_EQ(game_->movesLeft, 18);
    EXPECT_EQ(page(), nullptr);
    EXPECT_FALSE(game_->tutorialRunning);
    EXPECT_FALSE(game_->tutorialWaitTap);
    EXPECT_TRUE(buttonsOn());
    // The game lets go of its pointer with the turn. The reference taken above keeps the node
    // alive, so its parent can still be read after the fade.
    EXPECT_FALSE(game_->tutorialShade);
    driver().advance(0.35);
    EXPECT_EQ(shade->getParent(), nullptr);
}

// Tries three wrong drags after the balloon has been tapped away, then the right one. The wrong
// ones come first because the right one ends the page, and they also show that a refused drag does
// not spoil the page for the next.
TEST_F(TutorialTest, DuringAMovePageOnlyTheShownDragMoves) {
    addPage(0);
    open({.moveLimit = 20}, kOneMoveBoard);
    ASSERT_NE(page(), nullptr);
    const Cell from = cellOf(page()->getBlockFrom());
    const Cell to = cellOf(page()->getBlockTo());
    tapAway();
    EXPECT_FALSE(game_->tutorialWaitTap);

    // Another move that would make a line, were the page not there.
    std::pair<Cell, Cell> other{{-1, -1}, {-1, -1}};
    // Looks for a vertical pair that would make a line when exchanged. The -1 in the column means
    // nothing found yet: it keeps the outer loop going, and the inner break ends the search once a
    // pair is stored.
    for (int column = 0; column < kBoardColumns && other.first.first < 0; ++column) {
        for (int row = 0; row + 1 < kVisibleRows; ++row) {
            const Cell a{column, row};
            const Cell b{column, row + 1};
            // Two different cells that are both one of from and to can only be the shown pair
            // itself. A pair that shares just one block with it is still a different move and may
            // be used.
            if ((a == from || a == to) && (b == from || b == to)) {
                continue;
            }
            if (shownMoveMakesLine(game_->blockAt(a.first, a.second),
                                   game_->blockAt(b.first, b.second))) {
                other = {a, b};
                break;
            }
        }
    }
    // Without a second move on the board, a refused drag would prove nothing, since an exchange
    // that makes no line costs no move anyway.
    ASSERT_GE(other.first.first, 0);
    // Another neighbour of the shown block.
    Cell aside = {from.first + (from.first > 0 ? -1 : 1), from.second};
    // The first choice is the block to the left, or to the right in column 0. If the shown move
    // goes that way, the block below is taken instead, or the one above in row 0.
    if (aside == to) {
        aside = {from.first, from.second + (from.second > 0 ? -1 : 1)};
    }
    struct Drag {
        const char* name;
        Cell start;
        Cell target;
    };
    const Drag drags[] = {
        {"another move on the board", other.first, other.second},
        {"the shown block elsewhere", from, aside},
        {"the target onto the shown block", to, from},
    };
    const std::vector<std::string> before = board();
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.name);
        // The half second gives an exchange, had one begun, time to show itself in the state, the
        // move count or the board.
        dragCells(d.start, d.target);
        driver().advance(0.5);
        EXPECT_EQ(game_->gameState, STATE_IDLE);
        EXPECT_EQ(game_->movesLeft, 20);
        EXPECT_EQ(board(), before);
        EXPECT_NE(page(), nullptr);
    }

    dragCells(from, to);
    driver().step();
    EXPECT_EQ(game_->movesLeft, 19);
    EXPECT_EQ(page(), nullptr);
    EXPECT_TRUE(game_->tutorialHints.empty());
}

// Here the balloon is still up when the drag starts, unlike in the test above, so one press has
// two jobs: it dismisses the balloon, and from the shown block it also starts the move. From
// elsewhere it must do only the first.
TEST_F(TutorialTest, TheFirstPressOfAMovePageGoesOnAsTheShownMoveOnlyFromTheShownBlock) {
    struct Case {
        const char* name;
        bool fromShownBlock;  // the first press lands on the shown block, else on another one
        int movesAfter;
    };
    const Case cases[] = {
        {"on the shown block", true, 19},
        {"on another block", false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameData::getInstance()->tutorialList.clear();
        addPage(0);
        open({.moveLimit = 20}, kOneMoveBoard);
        ASSERT_NE(page(), nullptr);
        ASSERT_TRUE(game_->tutorialWaitTap);
        const Cell from = cellOf(page()->getBlockFrom());
        const Cell to = cellOf(page()->getBlockTo());
        const std::vector<std::string> before = board();
        if (c.fromShownBlock) {
            dragCells(from, to);
        } else {
            // The target dragged onto the shown block would make the same exchange.
            dragCells(to, from);
        }
        driver().step();
        EXPECT_FALSE(game_->tutorialWaitTap);  // the balloon went either way
        EXPECT_EQ(game_->movesLeft, c.movesAfter);
        // The page is gone exactly when the drag counted as the shown move; otherwise it stays up,
        // now without its balloon.
        EXPECT_EQ(page() == nullptr, c.fromShownBlock);
        if (!c.fromShownBlock) {
            driver().advance(0.5);
            EXPECT_EQ(board(), before);
            EXPECT_EQ(game_->gameState, STATE_IDLE);
        }
        scene_.reset();
    }
}

// A toggle and a glue block react to a plain tap, without a drag, so the check on where a drag
// leads would not hold them back. The test makes one of each and taps them while the page waits
// for its move.
TEST_F(TutorialTest, DuringAMovePageATapOnAToggleOrGlueDoesNothing) {
    addPage(0);
    open({.moveLimit = 20}, kOneMoveBoard);
    ASSERT_NE(page(), nullptr);
    const Cell from = cellOf(page()->getBlockFrom());
    const Cell to = cellOf(page()->getBlockTo());
    tapAway();
    // Two blocks away from the shown pair, made special after the page was drawn.
    std::vector<Cell> others;
    for (int column = 0; column < kBoardColumns && others.size() < 2; ++column) {
        for (int row = 0; row < kVisibleRows && others.size() < 2; ++row) {
            const Cell cell{column, row};
            // The sum of column and row distance must be above 1 for both shown cells, which
            // leaves out the pair and its direct neighbours. From (0, 1), the cell (0, 2) is at
            // distance 1 and is skipped, while (1, 2) is at 2 and passes.
            if (std::abs(cell.first - from.first) + std::abs(cell.second - from.second) > 1 &&
                std::abs(cell.first - to.first) + std::abs(cell.second - to.second) > 1) {
                others.push_back(cell);
            }
        }
    }
    ASSERT_EQ(others.size(), 2U);
    // The flag is set on the existing block, which keeps its colour and place; the glue block is
    // put in through the fixture by its board letter.
    game_->blockAt(others[0].first, others[0].second)->isToggle = true;
    setCell(others[1].first, others[1].second, 'G');
    for (const Cell& cell : others) {
        driver().tap(centre(cell.first, cell.second));
        driver().step();
        EXPECT_EQ(game_->gameState, STATE_IDLE);
        EXPECT_EQ(game_->glueTapsLeft, 0);
        EXPECT_NE(page(), nullptr);
    }
}

TEST_F(TutorialTest, AReplayedStageStartsWithoutTutorialAndItsTimeRunsAtOnce) {
    // This has to be set before the stage opens, as the choice between tutorial and plain start is
    // made there. A page is still queued, so it is the cleared stage and not an empty list that
    // keeps the tutorial away.
    GameData::getInstance()->clearedStages = 1;
    addPage(0);
    open({.moveLimit = 20, .timeLimit = 60}, kOneMoveBoard);
    EXPECT_EQ(page(), nullptr);
    EXPECT_FALSE(game_->tutorialShade);
    EXPECT_FALSE(game_->tutorialWaitTap);
    EXPECT_TRUE(game_->tutorialIndices.empty());
    EXPECT_TRUE(buttonsOn());
    driver().advance(6.0);
    EXPECT_NEAR(game_->timeGauge->getPercentage(), 90.0F, 0.5F);
}

// A move page followed by a story page holds the clock for both: the gauge is read during the
// first, again after the dialog has stood for three seconds, and a last time once the final page
// has closed.
TEST_F(TutorialTest, TheTimeLimitWaitsForTheLastPageAndStartsFull) {
    addPage(0);
    addPage(2, "가나다");
    open({.moveLimit = 20, .timeLimit = 60}, kOneMoveBoard);
    driver().advance(5.0);
    EXPECT_FLOAT_EQ(game_->timeGauge->getPercentage(), 100.0F);
    makeShownMove();

    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->getType(), 2);
    auto* dialog = dynamic_cast<DialogLayer*>(page()->getChildByTag(kDialogLayerTag));
    ASSERT_NE(dialog, nullptr);
    // Three seconds are ample for typing three letters. With the line complete, the next touch
    // closes the dialog instead of finishing the line.
    driver().advance(3.0);
    EXPECT_EQ(dialog->lineText->getString(), "가나다");
    EXPECT_FLOAT_EQ(game_->timeGauge->getPercentage(), 100.0F);
    // A press on the board goes to the dialog, not to a block.
    driver().press(centre(3, 3));
    EXPECT_FALSE(game_->selecting);
    driver().release(centre(3, 3));
    driver().advance(0.35);

    EXPECT_EQ(page(), nullptr);  // the page went with that touch
    EXPECT_FALSE(game_->tutorialRunning);
    EXPECT_TRUE(buttonsOn());
    driver().advance(6.0);
    // Six of 60 seconds leave 90 percent. The wider tolerance covers the 0.35 seconds advanced
    // after the release, which may already count and are worth about 0.6 percent.
    EXPECT_NEAR(game_->timeGauge->getPercentage(), 90.0F, 1.0F);
}

// Follows a picture page from its opening popup through its dialog to the move page behind it, and
// checks that its pictures are in the texture cache while it is up and out of it afterwards.
TEST_F(TutorialTest, APicturePageOpensItsPopupAndTheDialogLeadsToTheNextPage) {
    addPage(-1, "가나다라마바사아자차");
    addPage(0);
    open({.moveLimit = 20}, kOneMoveBoard);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->getType(), -1);
    driver().advance(0.35);
    kite::Node* popup = page()->getPopup();
    EXPECT_FLOAT_EQ(popup->getScale(), 1.0F);
    auto* title = dynamic_cast<kite::Text*>(popup->findDescendantByName("text_Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "제목");
    EXPECT_EQ(popup->findDescendantByName("nodeSprite")->getChildrenCount(), 1U);
    const std::vector<std::string> paths{"images/tutorial/bg.png", "images/tutorial/page_0.png"};
    EXPECT_EQ(page()->getTexturePaths(), paths);
    kite::TextureCache& cache = *kite::TextureCache::getInstance();
    EXPECT_TRUE(cache.getTextureForKey("images/tutorial/page_0.png"));

    auto* dialog = dynamic_cast<DialogLayer*>(page()->getChildByTag(kDialogLayerTag));
    ASSERT_NE(dialog, nullptr);
    driver().advance(0.3);
    EXPECT_FALSE(dialog->typedLine.empty());
    // The line has ten letters, and two taps are needed: the first shows the whole line and leaves
    // the dialog up, the second takes the dialog away.
    driver().tap(centre(3, 3));
    EXPECT_EQ(dialog->lineText->getString(), "가나다라마바사아자차");
    driver().tap(centre(3, 3));
    EXPECT_EQ(page()->getChildByTag(kDialogLayerTag), nullptr);
    EXPECT_EQ(page()->getType(), -1);  // the popup closes first

    driver().advance(0.35);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->getType(), 0);
    EXPECT_TRUE(game_->tutorialWaitTap);
    // The page lists the textures it loaded, and they are dropped from the cache with it. Keeping
    // them would hold the memory of pictures that the stage no longer draws.
    EXPECT_FALSE(cache.getTextureForKey("images/tutorial/page_0.png"));
    EXPECT_FALSE(cache.getTextureForKey("images/tutorial/bg.png"));
}

TEST_F(TutorialTest, ASkillPageTakesItsFirstTapOnlyOnceTheGaugeHasFilled) {
    addPage(1);
    open({.moveLimit = 20}, kOneMoveBoard);
    ASSERT_NE(page(), nullptr);
    // The hand is compared in world space because the button sits under a parent of its own; the
    // point (0, 0) relative to its anchor is where the hand should be.
    EXPECT_EQ(page()->getHand()->getPosition(),
              game_->skillButton->convertToWorldSpaceAR({0.0F, 0.0F}));
    driver().advance(0.35);
    EXPECT_EQ(page()->getBalloon()->getOpacity(), 255);
    game_->skillGauge = 100;
    game_->drawSkillGauge();

    // The value is already 100, but the drawn gauge is still filling, so this tap must be ignored:
    // the page goes on waiting and the button stays off.
    tapAway();
    EXPECT_TRUE(game_->tutorialWaitTap);
    EXPECT_FALSE(game_->skillButton->isTouchEnabled());
    driver().advance(1.2);
    // Full now, but the page keeps the button for itself until its tap.
    EXPECT_FALSE(game_->skillButton->isTouchEnabled());

    tapAway();
    EXPECT_FALSE(game_->tutorialWaitTap);
    // The skill button alone is handed back; the pause button stays off because the page is still
    // running.
    EXPECT_TRUE(game_->skillButton->isTouchEnabled());
    EXPECT_FALSE(game_->pauseButton->isTouchEnabled());
    driver().advance(0.35);
    EXPECT_EQ(game_->tutorialShade->getOpacity(), 0);
    // The page still returns its balloon after taking it off the scene, so the missing parent is
    // what tells that it is no longer shown.
    EXPECT_EQ(page()->getBalloon()->getParent(), nullptr);
    // A press on the board does nothing while the page waits for the skill.
    driver().press(centre(2, 0));
    EXPECT_FALSE(game_->selecting);
    driver().release(centre(2, 0));
}

// Once the hand is gone, the page counts its skill as used and waits for one of two things: the
// end of a turn, or a touch if the skill ran no turn. Both ways are tried with and without a page
// behind, as the last page must also give the buttons back.
TEST_F(TutorialTest, AUsedSkillPageEndsWithTheSkillsTurnOrTheNextTouch) {
    struct Case {
        const char* name;
        bool withTurn;  // the skill runs a turn of the board, or only changes the score
        bool lastPage;
    };
    const Case cases[] = {
        {"a turn, last page", true, true},
        {"a turn, a move page next", true, false},
        {"no turn, last page", false, true},
        {"no turn, a move page next", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameData::getInstance()->tutorialList.clear();
        addPage(1);
        if (!c.lastPage) {
            addPage(0);
        }
        open({.moveLimit = 20}, kOneMoveBoard);
        ASSERT_NE(page(), nullptr);
        tapAway();
        // A turn that ends before the skill was pressed leaves the page alone.
        game_->gameState = STATE_CHECK_END;
        driver().step();
        ASSERT_NE(page(), nullptr);
        EXPECT_EQ(page()->getType(), 1);

        page()->removeHand();  // what pressing the skill does
        if (c.withTurn) {
            game_->gameState = STATE_CHECK_END;
            driver().step();
        } else {
            // A skill that only changes the score brings no end of a turn, so without this way out
            // the page would stay up.
            tapAway();
        }
        if (c.lastPage) {
            EXPECT_EQ(page(), nullptr);
            EXPECT_FALSE(game_->tutorialRunning);
            EXPECT_TRUE(buttonsOn());
        } else {
            ASSERT_NE(page(), nullptr);
            EXPECT_EQ(page()->getType(), 0);
            EXPECT_TRUE(game_->tutorialWaitTap);
            EXPECT_FALSE(buttonsOn());
        }
        scene_.reset();
    }
}

// The tap a used skill waits for on the board (the colour to remove, the first block to
// exchange) reaches the skill while its skill page is still up.
TEST_F(TutorialTest, OnASkillPageTheTapAfterTheSkillReachesTheSkill) {
    struct Case {
        const char* name;
        int land;
    };
    // The value of land decides which skill the button runs: 6 asks for one tap on a colour, 2 for
    // two taps on the blocks to exchange.
    const Case cases[] = {{"colour pick", 6}, {"change", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameData::getInstance()->tutorialList.clear();
        addPage(1);
        open({.moveLimit = 20}, kOneMoveBoard);
        game_->land = c.land;
        ASSERT_NE(page(), nullptr);
        ASSERT_EQ(page()->getType(), 1);
        game_->skillGauge = 100;
        game_->drawSkillGauge();
        driver().advance(1.2);
        tapAway();
        ASSERT_TRUE(game_->skillButton->isTouchEnabled());
        driver().tap(game_->skillButton->convertToWorldSpaceAR({0.0F, 0.0F}));
        driver().advance(0.5);
        ASSERT_EQ(page()->getHand(), nullptr);  // the skill was used

        // Read before the tap, since the removal that follows may change what stands in this cell.
        const int colour = game_->typeAt(3, 3);
        driver().tap(centre(3, 3));
        if (c.land == 6) {
            EXPECT_FALSE(game_->minusSelect);
            EXPECT_EQ(game_->pickedColour, colour);
            EXPECT_NE(game_->gameState, STATE_IDLE);  // the colour's removal runs
        } else {
            // The cell is kept as one number on a board eight wide: (3, 3) gives 3 + 8 * 3 = 27.
            // Nodes tagged 501 and 502 appear with the first and the second pick.
            EXPECT_EQ(game_->changeFirst, 3 + 8 * 3);
            EXPECT_NE(game_->getChildByTag(501), nullptr);
            driver().tap(centre(3, 4));
            EXPECT_NE(game_->getChildByTag(502), nullptr);
            EXPECT_NE(game_->gameState, STATE_IDLE);  // the exchange runs
        }
        // The skill's turn ends the last page and gives the stage back.
        settle();
        driver().advance(0.5);
        settle();
        EXPECT_EQ(page(), nullptr);
        EXPECT_FALSE(game_->tutorialRunning);
        EXPECT_TRUE(buttonsOn());
        scene_.reset();
    }
}

// A story page is told by its own speaker's character when that speaker has a tutorial
// picture of their own, by the tutorial guide otherwise; the speaker drawn without a mouth
// gets no moving lip.
TEST_F(TutorialTest, AStoryPageIsToldByItsOwnSpeaker) {
    // The scenes must exist before a stage opens. Each root carries its folder's name, so the test
    // can tell which file was loaded, and the folders are lower case while the pages name their
    // speakers with a capital.
    for (const char* folder : {"professor", "pantryol"}) {
        writeFile(std::string("images/worldmap/dialog/") + folder + "/tutorial.csb",
                  std::string(R"({"version": 1, "root": {"name": ")") + folder +
                      R"(", "children": [{"type": "node", "name": "body", "children": [
                        {"type": "node", "name": "face", "children": [
                          {"type": "node", "name": "lip"}]}]}]}})");
    }
    struct Case {
        const char* nameEn;
        const char* scene;  // the root name of the character scene shown
        bool mouthMoves;
    };
    const Case cases[] = {
        {"Professor", "professor", true},
        {"Pantryol", "pantryol", false},
        {"Hana", "tutorial", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameEn);
        GameData::getInstance()->tutorialList.clear();
        addPage(2).nameEn = c.nameEn;
        open({.moveLimit = 20}, kOneMoveBoard);
        ASSERT_NE(page(), nullptr);
        auto* dialog = dynamic_cast<DialogLayer*>(page()->getChildByTag(kDialogLayerTag));
        ASSERT_NE(dialog, nullptr);
        driver().advance(0.5);
        ASSERT_TRUE(dialog->characterNode);
        EXPECT_EQ(dialog->characterNode->getName(), c.scene);
        ASSERT_TRUE(dialog->lipNode);
        // Both written scenes contain a node called lip, so the difference comes from the speaker
        // and not from the file. For the speaker without a mouth, lipNode is still set, but to a
        // node of another name.
        EXPECT_EQ(dialog->lipNode->getName() == "lip", c.mouthMoves);
        EXPECT_EQ(dialog->nameText->getString(), "하나");  // the name shown is the page's
        scene_.reset();
    }
}

}  // namespace
}  // namespace quibo::testing
