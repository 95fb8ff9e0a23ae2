/*
 * Checks the special blocks from their making to their removal: toggle, glue, rainbow, pantryol
 * and lightning. The fixture writes a scene file of known length for each animation, so that waits
 * taken from them can be checked to the frame. Most tests place blocks with setCell, withCells or
 * makeSpecial, swap (2,0) with (2,1) to complete a line at the bottom left, and then follow
 * gameState through the removal, the lightning rounds and the fall. The glue tests also follow the
 * growCountdown and the source and target links that decide which glue may spread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "stage_fixture.hpp"

namespace quibo::testing {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Each animation of a kind gets a scene file whose timeline lasts a known number of frames, so
// the waits the blocks take from them can be read off the sequencer.
struct Animation {
    const char* kind;
    const char* name;
    int frames;
};
constexpr Animation kAnimations[] = {
    {"toggle", "nor", 60},    {"toggle", "touch", 12},  {"glue", "nor", 60},
    {"glue", "hit", 14},      {"glue", "pop", 30},      {"glue", "grow_0", 18},
    {"glue", "grow_1", 18},   {"rainbow", "nor", 60},   {"rainbow", "touch", 40},
    {"rainbow", "pop", 20},   {"pantryol", "nor", 60},  {"pantryol", "pop", 20},
    {"lightning", "nor", 60}, {"lightning", "pop", 20},
};

class SpecialBlockTest : public StageTest {
  protected:
    // The files must be there before a test opens its stage, because blocks load their animations
    // as they are made.
    void SetUp() override {
        StageTest::SetUp();
        for (const Animation& a : kAnimations) {
            const std::string file = std::string("images/game/block_special/") + a.kind +
                                     "/block_" + a.kind + "_" + a.name + ".csb";
            writeFile(file, R"({"version": 1, "root": {"name": ")" + std::string(a.name) +
                                R"(", "size": [120, 120]}, "timeline": {"duration": )" +
                                std::to_string(a.frames) + R"(, "tracks": []}})");
        }
        // The tests only count the playEffect calls for these names, so the content does not
        // matter.
        for (const char* sound :
             {"sound/fx_lightning.mp3", "sound/fx_glue_hit.mp3", "sound/fx_glue_grow.mp3"}) {
            writeFile(sound, "not really sound");
        }
    }

    // Turns the cell into a special block the way a new block becomes one.
    PuzzleBlock& makeSpecial(int column, int row, int kind) {
        PuzzleBlock& block = *game_->blockAt(column, row);
        // The cell's plain sprite goes first; otherwise it would stay in the scene under the
        // special one.
        if (block.sprite) {
            block.sprite->removeFromParent();
        }
        // The name is built from the colour the cell has now, so it must be set before
        // makeSpecialBlock can change the type. For land 0 and colour 3 it is block_0_3.png.
        block.frameName = formatText("block_%d_%d.png", game_->land, block.type);
        game_->makeSpecialBlock(block, column, row, kind);
        block.sprite->setPosition(game_->cellPosition(column, row));
        game_->addChild(block.sprite, 9);
        return block;
    }

    // Returns at once if the state already holds, and after 600 frames (10 s) without failing, so
    // callers assert the state they need before relying on it.
    void stepUntil(int state, int frames = 600) {
        for (int i = 0; i < frames && game_->gameState != state; ++i) {
            driver().step(static_cast<float>(kFrame));
        }
    }

    // Looks at the visible rows only; a block of this type waiting in the hidden row is not
    // counted.
    int count(int type) const {
        int n = 0;
        for (int column = 0; column < kBoardColumns; ++column) {
            for (int row = 0; row < kVisibleRows; ++row) {
                n += game_->typeAt(column, row) == type ? 1 : 0;
            }
        }
        return n;
    }

    int boltsFlying() const {
        int n = 0;
        for (const auto& child : game_->getChildren()) {
            n += child->getTag() == kLightningTag ? 1 : 0;
        }
        return n;
    }

    // Backdates the last tap instead of waiting, because the glue measures the gap on
    // steady_clock, which the driver's steps do not move. With 0.4 the last tap lies 400000
    // microseconds back, so the press seems to follow it by 0.4 s.
    void tapAfter(int column, int row, double seconds) {
        game_->lastGlueTap = std::chrono::steady_clock::now() -
                             std::chrono::microseconds(static_cast<long>(seconds * 1e6));
        driver().press(centre(column, row));
        driver().release(centre(column, row));
    }
};

std::vector<std::string> withCells(std::vector<std::string> board,
                                   const std::vector<std::pair<kite::Vec2, char>>& cells) {
    for (const auto& [cell, c] : cells) {
        // Line 0 is the hidden row; visible row r is line 8 - r.
        board[static_cast<std::size_t>(8 - static_cast<int>(cell.y))]
             [static_cast<std::size_t>(cell.x)] = c;
    }
    return board;
}

TEST_F(SpecialBlockTest, EachKindIsMadeWithItsRestingPictureOnTheCellCentre) {
    struct Case {
        int kind;
        int type;
        bool toggle;
        float nodeX;
        int countdown;
    };
    // A toggle keeps its colour as its type, here 3, and is told apart by isToggle alone, while
    // the other kinds replace the type. Glue is also the only kind with a countdown, starting at
    // 1; -1 means it does not grow.
    const Case cases[] = {{BLOCK_TOGGLE, 3, true, 60.0F, -1},
                          {BLOCK_GLUE, BLOCK_GLUE, false, 0.0F, 1},
                          {BLOCK_RAINBOW_KIND, BLOCK_RAINBOW, false, 0.0F, -1},
                          {BLOCK_PANTRYOL, BLOCK_PANTRYOL, false, 0.0F, -1},
                          {BLOCK_LIGHTNING, BLOCK_LIGHTNING, false, 0.0F, -1}};
    open({}, kOneMoveBoard);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The cell is reused for every kind, so it is put back to a plain 3 first; the toggle case
        // depends on that colour.
        setCell(3, 3, '3');
        PuzzleBlock& block = makeSpecial(3, 3, c.kind);
        EXPECT_EQ(block.type, c.type);
        EXPECT_EQ(block.isToggle, c.toggle);
        EXPECT_EQ(block.growCountdown, c.countdown);
        // A block that did not grow out of another is its own source.
        EXPECT_EQ(block.growSource, &block);
        ASSERT_NE(block.specialNode, nullptr);
        EXPECT_EQ(block.specialNode->getName(), "nor");
        EXPECT_EQ(block.specialNode->getParent(), block.sprite.get());
        EXPECT_EQ(block.specialNode->getPosition(), (kite::Vec2{c.nodeX, 60.0F}));
        EXPECT_FLOAT_EQ(block.sprite->getScale(), c.toggle ? 0.8F : 1.0F);
    }
}

TEST_F(SpecialBlockTest, ScheduledSerialMakesTheNewBlockGlue) {
    GameScene& game = open({}, kOneMoveBoard);
    // Five lists of serials, one for each kind, with glue in the second. The current blockSerial
    // is taken before the move, so one of the blocks that refill the board carries it.
    game.specialSchedule = {{}, {game.blockSerial}, {}, {}, {}};
    dragBy(2, 0, {0.0F, 130.0F});
    trace();
    // The scheduled block may still wait in the hidden row; it is glue wherever it is.
    std::vector<const PuzzleBlock*> glue;
    for (int column = 0; column < kBoardColumns; ++column) {
        for (int row = 0; row < kBoardRows; ++row) {
            if (game.typeAt(column, row) == BLOCK_GLUE) {
                glue.push_back(game.blockAt(column, row));
            }
        }
    }
    // Exactly one: the schedule must not turn other new blocks into glue.
    ASSERT_EQ(glue.size(), 1U);
    EXPECT_EQ(glue[0]->growCountdown, 1);
    ASSERT_NE(glue[0]->specialNode, nullptr);
    EXPECT_EQ(glue[0]->specialNode->getName(), "nor");
}

// The swap of (2,0) with (2,1) removes the bottom line 0 0 0 in columns 0 to 2.
TEST_F(SpecialBlockTest, LineBesideLightningClearsItsRowToBothEndsAndThenFalls) {
    // Colour 2 is collected; the bolts clear three of them without counting them.
    GameScene& game = open({.missionType = MISSION_COLLECT, .kinds = {2}, .counts = {9}},
                           withCells(kOneMoveBoard, {{{1.0F, 1.0F}, 'L'}}));
    const int before = GameData::getInstance()->stageScore;
    dragBy(2, 0, {0.0F, 130.0F});
    stepUntil(STATE_LIGHTNING);
    ASSERT_EQ(game.gameState, STATE_LIGHTNING);
    // The lightning's own cell is already empty when the state is entered; the rest of the row is
    // cleared by the bolts.
    EXPECT_EQ(game.typeAt(1, 1), BLOCK_EMPTY);
    EXPECT_EQ(callsOf("playEffect", "sound/fx_lightning.mp3"), 1);
    // One frame launches the bolts and empties the list; a list still filled would fire the same
    // lightning again.
    driver().step(static_cast<float>(kFrame));
    EXPECT_EQ(game.gameState, STATE_LIGHTNING_FLYING);
    // Column 1 has cells on both sides, so one bolt goes each way.
    EXPECT_EQ(boltsFlying(), 2);
    EXPECT_TRUE(game.lightningList.empty());
    stepUntil(STATE_FALL);
    ASSERT_EQ(game.gameState, STATE_FALL);
    for (int column = 0; column < kBoardColumns; ++column) {
        EXPECT_EQ(game.typeAt(column, 1), BLOCK_EMPTY) << column;
    }
    // Children at z-order 11 are taken as blocks on their way to the mission's goal. There must be
    // none, since the 2s cleared by bolts do not count.
    int flying = 0;
    for (const auto& child : game.getChildren()) {
        flying += child->getLocalZOrder() == 11 ? 1 : 0;
    }
    EXPECT_EQ(flying, 0);
    // Three of the line at 10, the lightning at 100, seven bolt-cleared colours at 10.
    EXPECT_EQ(GameData::getInstance()->stageScore - before, 30 + 100 + 70);
    trace();
    EXPECT_EQ(game.gameState, STATE_IDLE);
}

TEST_F(SpecialBlockTest, LightningAtAnEdgeFiresOnlyInward) {
    struct Case {
        int column;
        float direction;
    };
    // Column 0 may only fire to the right and column 7 only to the left; a bolt outwards would
    // leave the board.
    for (const Case c : {Case{0, 1.0F}, Case{7, -1.0F}}) {
        SCOPED_TRACE(c.column);
        GameScene& game = open({}, kOneMoveBoard);
        setCell(c.column, 4, 'L');
        // Listed by hand and started directly, so no line or cascade disturbs the count of empty
        // cells at the end.
        game.lightningList = {{static_cast<float>(c.column), 4.0F}};
        game.removeLightning();
        ASSERT_EQ(game.gameState, STATE_LIGHTNING);
        const float startX = game.cellCentre(c.column, 4).x;
        // The first step launches the bolt, the second moves it away from the start, so that its
        // direction can be read.
        driver().step(static_cast<float>(kFrame));
        driver().step(static_cast<float>(kFrame));
        ASSERT_EQ(boltsFlying(), 1);
        for (const auto& child : game.getChildren()) {
            if (child->getTag() == kLightningTag) {
                // The product is positive for a bolt going inwards: from column 7 the x difference
                // is negative and so is the direction.
                EXPECT_GT((child->getPositionX() - startX) * c.direction, 0.0F);
            }
        }
        stepUntil(STATE_FALL);
        // The whole row of eight is empty, its own cell included, and nothing outside it.
        EXPECT_EQ(count(BLOCK_EMPTY), 8);
    }
}

TEST_F(SpecialBlockTest, BoltsPopGlueAndSetOffTheLightningBesideIt) {
    // Row 1 holds the fired lightning at 1 and glue at 4; above the glue a second lightning
    // clears row 2, and a third in row 2 fires bolts of its own.
    GameScene& game = open({}, withCells(kOneMoveBoard, {{{1.0F, 1.0F}, 'L'},
                                                         {{4.0F, 1.0F}, 'G'},
                                                         {{4.0F, 2.0F}, 'L'},
                                                         {{7.0F, 2.0F}, 'L'}}));
    dragBy(2, 0, {0.0F, 130.0F});
    // Waits for the first bolts, then runs on through the further rounds they set off; the fall
    // may start only when no lightning is left to fire.
    stepUntil(STATE_LIGHTNING_FLYING);
    stepUntil(STATE_FALL);
    ASSERT_EQ(game.gameState, STATE_FALL);
    // Row 1 goes with the first lightning. Its bolt pops the glue at (4,1), which sets off (4,2)
    // above it, and that one's bolts clear row 2 and reach (7,2).
    for (int row : {1, 2}) {
        for (int column = 0; column < kBoardColumns; ++column) {
            EXPECT_EQ(game.typeAt(column, row), BLOCK_EMPTY) << column << "," << row;
        }
    }
    EXPECT_EQ(count(BLOCK_LIGHTNING), 0);
    EXPECT_TRUE(game.matchList.empty());
    // Each lightning went off once.
    EXPECT_EQ(callsOf("playEffect", "sound/fx_lightning.mp3"), 3);
    // Glue was removed in this turn, so the glue that is left may not spread at its end.
    EXPECT_TRUE(game.skipGrow);
    trace();
    EXPECT_EQ(game.gameState, STATE_IDLE);
}

TEST_F(SpecialBlockTest, PantryolBesideALineGoesWithItWithoutBolts) {
    GameScene& game = open({}, kOneMoveBoard);
    // Only the type is changed; the cell keeps its picture, as what counts here is the removal and
    // not the look.
    game.blockAt(1, 1)->type = BLOCK_PANTRYOL;
    const int before = GameData::getInstance()->stageScore;
    dragBy(2, 0, {0.0F, 130.0F});
    const auto states = statesOf(trace());
    EXPECT_EQ(std::count(states.begin(), states.end(), STATE_LIGHTNING), 0);
    // Three cells of the line at 10 and the pantryol at 100. Bolts would have added the rest of
    // row 1.
    EXPECT_EQ(GameData::getInstance()->stageScore - before, 30 + 100);
    EXPECT_TRUE(game.pantryolList.empty());
    EXPECT_EQ(count(BLOCK_PANTRYOL), 0);
}

// A pantryol that goes off in a cascade is part of that cascade's one removal: it adds no
// combo level, no second banner and no chain of its own, and the board falls 0.5 s later.
TEST_F(SpecialBlockTest, PantryolGoingOffInACascadeAddsNoComboOfItsOwn) {
    auto board = kOneMoveBoard;
    // When the bottom line goes, columns 0 to 2 each drop by one and bring 0 0 0 into row 7.
    // Column 3 does not move, so the pantryol is still beside them.
    board[0] = "00001234";  // the hidden row drops a second line into row 7, beside (3,7)
    // Built without running, so that the board, the pantryol and the queued colours are in place
    // before the first frame.
    GameScene& game = build({.moveLimit = 10});
    setBoard(board);
    setCell(3, 7, '0');
    game.blockAt(3, 7)->type = BLOCK_PANTRYOL;
    game.queuedColors = {4, 0, 1, 2, 3, 4};
    driver().runScene(scene_);
    settle();
    const int before = GameData::getInstance()->stageScore;
    dragBy(2, 0, {0.0F, 130.0F});
    // The loop does its own stepping because the highest chain and the number of banners have to
    // be read on every frame; a look at the end would miss a banner that came and went.
    int mostChain = 0;
    std::size_t mostBanners = 0;
    std::vector<StateAt> states{{game.gameState, 0.0}};
    double now = 0.0;
    // The game can still be idle just after the drag, so idle ends the loop only after the first
    // few frames.
    for (int frame = 0; frame < 600 && !(game.gameState == STATE_IDLE && frame > 5); ++frame) {
        driver().step(static_cast<float>(kFrame));
        now += kFrame;
        if (game.gameState != states.back().state) {
            states.push_back({game.gameState, now});
        }
        mostChain = std::max(mostChain, game.chainCount);
        std::size_t banners = 0;
        for (const auto& child : game.getChildren()) {
            banners += child->getName() == "bigCombo" ? 1 : 0;
        }
        mostBanners = std::max(mostBanners, banners);
    }
    EXPECT_EQ(count(BLOCK_PANTRYOL), 0) << "it went off";
    // One cascade makes level 1; a pantryol counted as a removal of its own would make it 2.
    EXPECT_EQ(mostChain, 1);
    EXPECT_EQ(mostBanners, 1U);
    // The move's line, the cascade's line at combo level 1, the pantryol.
    EXPECT_EQ(GameData::getInstance()->stageScore - before, 30 + 3 * 50 + 100);
    // Each removal goes straight on to the fall, which runs after its half second.
    for (std::size_t i = 0; i + 2 < states.size(); ++i) {
        if (states[i].state == STATE_REMOVE) {
            EXPECT_EQ(states[i + 1].state, STATE_FALL) << "after the removal at " << states[i].time;
            EXPECT_NEAR(states[i + 2].time - states[i].time, 0.5, 0.05);
        }
    }
}

TEST_F(SpecialBlockTest, ToggleTapStepsToTheNextColourWithoutAMove) {
    struct Case {
        char from;
        int to;
    };
    // The colours run from 0 to 4, so 1 steps to 2 and 4 wraps round to 0.
    for (const Case c : {Case{'1', 2}, Case{'4', 0}}) {
        SCOPED_TRACE(c.from);
        GameScene& game = open({.moveLimit = 20}, kOneMoveBoard);
        setCell(5, 5, c.from);
        PuzzleBlock& block = makeSpecial(5, 5, BLOCK_TOGGLE);
        driver().press(centre(5, 5));
        driver().release(centre(5, 5));
        EXPECT_EQ(game.gameState, STATE_TOGGLE);
        driver().step(static_cast<float>(kFrame));
        ASSERT_NE(block.specialNode, nullptr);
        EXPECT_EQ(block.specialNode->getName(), "touch");
        EXPECT_FALSE(driver().director().getEventDispatcher().isEnabled());
        // With the single step before, 13 frames have gone by, one more than the touch animation
        // has.
        driver().advance(0.2);
        EXPECT_EQ(block.type, c.to);
        EXPECT_TRUE(block.isToggle);
        // The frame name has to follow the colour, or the block would look like its old one.
        EXPECT_EQ(block.frameName, formatText("block_0_%d.png", c.to));
        // The touch animation lasts 12 frames, then the block rests again.
        EXPECT_EQ(block.specialNode->getName(), "nor");
        settle();
        EXPECT_EQ(game.gameState, STATE_IDLE);
        EXPECT_TRUE(driver().director().getEventDispatcher().isEnabled());
        // A tap on a toggle is not a swap and leaves the moves as they were.
        EXPECT_EQ(game.movesLeft, 20);
    }
}

TEST_F(SpecialBlockTest, RainbowLineShowsTheRainbowForASecondThenPops) {
    // (3,0) as a rainbow: the swap brings 0 0 0 R in columns 0 to 3.
    GameScene& game = open({}, withCells(kOneMoveBoard, {{{3.0F, 0.0F}, 'R'}}));
    dragBy(2, 0, {0.0F, 130.0F});
    stepUntil(STATE_RAINBOW);
    ASSERT_EQ(game.gameState, STATE_RAINBOW);
    // The list holds the whole line, the three 0s as well as the rainbow that completes it.
    const std::size_t listed = game.rainbowList.size();
    EXPECT_EQ(listed, 4U);
    driver().step(static_cast<float>(kFrame));
    EXPECT_TRUE(game.rainbowList.empty());
    // The plain 0s get the rainbow's touch picture too, so all four cells look alike before they
    // pop.
    for (int column = 0; column < 4; ++column) {
        const PuzzleBlock& block = *game.blockAt(column, 0);
        EXPECT_TRUE(block.rainbowChanged);
        ASSERT_NE(block.specialNode, nullptr);
        EXPECT_EQ(block.specialNode->getName(), "touch");
    }
    EXPECT_EQ(game.gameState, STATE_REMOVE);
    const auto states = trace();
    // The trace starts at the removal, so this is the time the line stays on show; two frames are
    // allowed for the steps in between.
    EXPECT_NEAR(timeOf(states, STATE_FALL), 1.0, 2 * kFrame);
}

TEST_F(SpecialBlockTest, TwoQuickTapsThenASlowOneLeaveTwoNeeded) {
    GameScene& game = open({.moveLimit = 20}, withCells(kOneMoveBoard, {{{5.0F, 5.0F}, 'G'}}));
    // A first tap after a long gap uses one of the three, leaving 2; the next, 0.4 s later, leaves
    // 1.
    tapAfter(5, 5, 2.0);
    EXPECT_EQ(game.glueTapsLeft, 2);
    tapAfter(5, 5, 0.4);
    EXPECT_EQ(game.glueTapsLeft, 1);
    // A gap of 0.6 s is too long: the count starts over with this tap as the first of three, so 2
    // are needed again instead of the glue breaking.
    tapAfter(5, 5, 0.6);
    EXPECT_EQ(game.glueTapsLeft, 2);
    EXPECT_EQ(game.gameState, STATE_IDLE);
    EXPECT_EQ(game.typeAt(5, 5), BLOCK_GLUE);
    // Every tap plays the hit, even the late one that starts the count over.
    EXPECT_EQ(callsOf("playEffect", "sound/fx_glue_hit.mp3"), 3);
    ASSERT_NE(game.blockAt(5, 5)->specialNode, nullptr);
    EXPECT_EQ(game.blockAt(5, 5)->specialNode->getName(), "hit");
    driver().advance(0.3);  // the hit lasts 14 frames
    EXPECT_EQ(game.blockAt(5, 5)->specialNode->getName(), "nor");
}

TEST_F(SpecialBlockTest, ThreeQuickTapsBreakTheGlueAfterItsPopWithoutAMove) {
    GameScene& game = open({.moveLimit = 20}, withCells(kOneMoveBoard, {{{5.0F, 5.0F}, 'G'}}));
    const int before = GameData::getInstance()->stageScore;
    tapAfter(5, 5, 2.0);
    tapAfter(5, 5, 0.2);
    tapAfter(5, 5, 0.2);
    // The third quick tap starts the pop on release; the block itself is removed afterwards,
    // through the ordinary removal.
    EXPECT_EQ(game.gameState, STATE_GLUE_POP);
    const auto states = trace();
    const std::vector<int> order = statesOf(states);
    ASSERT_GE(order.size(), 3U);
    EXPECT_EQ(order[1], STATE_REMOVE);
    // The removal waits for the 30-frame pop.
    EXPECT_NEAR(timeOf(states, STATE_FALL) - timeOf(states, STATE_REMOVE), 0.5, 2 * kFrame);
    // Breaking glue by taps is not a turn, so no glue gets the chance to spread and no move is
    // taken.
    EXPECT_EQ(std::count(order.begin(), order.end(), STATE_FIND_GROWTH), 0);
    EXPECT_EQ(game.gameState, STATE_IDLE);
    EXPECT_EQ(count(BLOCK_GLUE), 0);
    EXPECT_EQ(GameData::getInstance()->stageScore - before, 100);
    EXPECT_EQ(game.movesLeft, 20);
}

// Glue at (5,5) with holes round it except where a case opens one colour neighbour.
class GlueGrowthTest : public SpecialBlockTest {
  protected:
    GameScene& openWithGlue(int countdown, bool neighbour) {
        std::vector<std::pair<kite::Vec2, char>> cells = {
            {{5.0F, 5.0F}, 'G'}, {{4.0F, 5.0F}, '#'}, {{6.0F, 5.0F}, '#'}, {{5.0F, 4.0F}, '#'}};
        if (!neighbour) {
            cells.push_back({{5.0F, 6.0F}, '#'});
        }
        GameScene& game = open({.moveLimit = 20}, withCells(kOneMoveBoard, cells));
        // The countdown and the source are set by hand: the glue is the start of its own chain,
        // with 1 for newly made and 0 for ready to spread.
        game.blockAt(5, 5)->growCountdown = countdown;
        game.blockAt(5, 5)->growSource = game.blockAt(5, 5);
        return game;
    }
};

TEST_F(GlueGrowthTest, NewGlueWaitsOneTurnThenSpreadsIntoItsOnlyNeighbour) {
    GameScene& game = openWithGlue(1, true);
    dragBy(2, 0, {0.0F, 130.0F});
    const std::vector<int> order = statesOf(trace());
    // One move brings one growth: the countdown of 1 runs out in this turn and the glue spreads
    // once.
    EXPECT_EQ(std::count(order.begin(), order.end(), STATE_GROW), 1);
    EXPECT_EQ(game.gameState, STATE_IDLE);
    EXPECT_EQ(count(BLOCK_GLUE), 2);
    PuzzleBlock& old = *game.blockAt(5, 5);
    PuzzleBlock& grown = *game.blockAt(5, 6);
    EXPECT_EQ(grown.type, BLOCK_GLUE);
    // The right to grow passes on: the old glue drops to -1, and the new one, at 0, is ready for
    // the next turn.
    EXPECT_EQ(old.growCountdown, -1);
    EXPECT_EQ(grown.growCountdown, 0);
    // The two links must mirror each other, because breaking the new glue finds the old one
    // through growSource.
    EXPECT_EQ(old.growTarget, &grown);
    EXPECT_EQ(grown.growSource, &old);
    EXPECT_EQ(callsOf("playEffect", "sound/fx_glue_grow.mp3"), 2);

    // Breaking the newest glue makes the older one the growing end again.
    tapAfter(5, 6, 2.0);
    tapAfter(5, 6, 0.1);
    tapAfter(5, 6, 0.1);
    trace();
    EXPECT_EQ(game.typeAt(5, 5), BLOCK_GLUE);
    // From -1 back to 0: without this the remaining glue could never spread again.
    EXPECT_EQ(old.growCountdown, 0);
}

TEST_F(GlueGrowthTest, GlueWithoutColourNeighbourStaysReadyToSpread) {
    GameScene& game = openWithGlue(0, false);
    dragBy(2, 0, {0.0F, 130.0F});
    const std::vector<int> order = statesOf(trace());
    // The search for growth does run, but without a target it must go on without STATE_GROW, or
    // the turn would wait for an animation that never starts.
    EXPECT_EQ(std::count(order.begin(), order.end(), STATE_FIND_GROWTH), 1);
    EXPECT_EQ(std::count(order.begin(), order.end(), STATE_GROW), 0);
    EXPECT_EQ(game.gameState, STATE_IDLE);
    EXPECT_EQ(count(BLOCK_GLUE), 1);
    // The chance is not used up: at 0 the glue can spread as soon as a colour lies beside it.
    EXPECT_EQ(game.blockAt(5, 5)->growCountdown, 0);
    EXPECT_TRUE(game.growList.empty());
}

TEST_F(GlueGrowthTest, GrowthToFiftyOneGlueLosesTheStage) {
    GameScene& game = open({.moveLimit = 20}, kOneMoveBoard);
    // Fifty glue blocks over the top rows, one of them ready beside the colours below.
    int made = 0;
    // Fills from the top: rows 7 to 2 take 6 x 8 = 48 blocks, and row 1 takes the last two, at
    // (0,1) and (1,1). All start at -1, so none of them can spread yet.
    for (int row = kVisibleRows - 1; row >= 0 && made < 50; --row) {
        for (int column = 0; column < kBoardColumns && made < 50; ++column, ++made) {
            PuzzleBlock& block = *game.blockAt(column, row);
            block.type = BLOCK_GLUE;
            block.growCountdown = -1;
        }
    }
    // 50 = six full rows and two cells of row 1: (1,1) borders the colour at (2,1).
    game.blockAt(1, 1)->growCountdown = 0;
    // Enters the growth search directly, so no move or fall shifts the blocks that were just
    // counted.
    game.gameState = STATE_FIND_GROWTH;
    stepUntil(STATE_LEAVE, 120);
    // A single growth, from the one block set to 0, takes the count from 50 to 51, and that loses
    // the stage.
    EXPECT_EQ(count(BLOCK_GLUE), 51);
    EXPECT_EQ(game.gameState, STATE_LEAVE);
    // So long a delay keeps the board from taking any further step while the end popup is shown.
    EXPECT_GT(game.stateDelay, 1e9F);
    EXPECT_NE(game.endPopup, nullptr);
}

}  // namespace
}  // namespace quibo::testing
