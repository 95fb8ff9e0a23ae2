/*
 * Checks how lines are found, scored, removed and counted towards a mission. findConnectedBlocks
 * fills matchList and rainbowList from the board, drawBlockScore works out turnScore and shows the
 * labels, and removeAddedBlocks pays the score and empties the cells, so tests call them in that
 * order. The later tests make a real move and let the stage run the same steps by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "stage_fixture.hpp"

namespace quibo::testing {
namespace {

using MatchingTest = StageTest;

// No line anywhere, and rows 1 and 2 differ in every column, so the bottom row can be
// written freely without making a column line.
const std::vector<std::string> kQuiet = {"40123401", "23401234", "01234012", "34012340",
                                         "12340123", "40123401", "23401234", "01234012"};

// Rows are named from the bottom while the strings run from the top, so row 0 is b[7]. An empty
// row2 or row1 keeps the quiet row; row 0 is replaced every time.
std::vector<std::string> withRows(std::string row2, std::string row1, std::string row0) {
    auto b = kQuiet;
    if (!row2.empty())
        b[5] = std::move(row2);
    if (!row1.empty())
        b[6] = std::move(row1);
    b[7] = std::move(row0);
    return b;
}

// Drops order and repeats, so a caller that cares about repeats must compare sizes as well.
std::set<int> sorted(const std::vector<int>& v) {
    return {v.begin(), v.end()};
}

TEST_F(MatchingTest, LinesWithRainbowsAndShapes) {
    struct Case {
        const char* what;
        std::vector<std::string> board;
        std::set<int> matched;
        std::size_t rainbows;
    };
    // An index is row * 8 + column, so the crossing column's 10 and 18 are column 2 in rows 1 and
    // 2. rainbows counts all cells of lines that hold a rainbow, not the rainbows alone: the
    // single R of the first case gives 5, its own cell counted once although it is in both lines.
    const Case cases[] = {
        {"A A R B B: two lines through the rainbow",
         withRows("", "", "00R11234"),
         {0, 1, 2, 3, 4},
         5},
        {"R R A: a line of A with both rainbows", withRows("", "", "RR034012"), {0, 1, 2}, 3},
        {"R R R: a line of rainbows", withRows("", "", "RRRP1234"), {0, 1, 2}, 3},
        {"A R B C: no line", withRows("", "", "0R123401"), {}, 0},
        {"a line of five", withRows("", "", "00000123"), {0, 1, 2, 3, 4}, 0},
        {"five crossed by a column of three",
         withRows("40023401", "23001234", "00000123"),
         {0, 1, 2, 3, 4, 10, 18},
         0},
        {"an L", withRows("00123401", "03401234", "00012340"), {0, 1, 2, 8, 16}, 0},
        {"holes end a run", withRows("", "", "00#00123"), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameScene& game = build({});
        setBoard(c.board);
        game.findConnectedBlocks();
        EXPECT_EQ(sorted(game.matchList), c.matched);
        EXPECT_EQ(game.matchList.size(), c.matched.size());  // no index twice
        EXPECT_EQ(game.rainbowList.size(), c.rainbows);
        scene_.reset();
    }
}

TEST_F(MatchingTest, SharedCellScoresOnceAndComboLevelPicksTheBlockScore) {
    struct Case {
        int comboLevel;
        int multiplier;
        int turnScore;
        int gain;
    };
    // The corner of the L is in both lines but is paid once: 5 x 10 = 50 at level 0 and 5 x 200 =
    // 1000 at level 4. The multiplier shows only in the gain, 2 x 1000 = 2000, not in turnScore.
    const Case cases[] = {{0, 1, 50, 50}, {4, 1, 1000, 1000}, {4, 2, 1000, 2000}};
    for (const Case& c : cases) {
        GameScene& game = build({});
        setBoard(withRows("00123401", "03401234", "00012340"));  // an L of five cells
        game.findConnectedBlocks();
        game.comboLevel = c.comboLevel;
        game.scoreMultiplier = c.multiplier;
        // GameData outlives the scene, so the score of the pass before has to be cleared.
        GameData::getInstance()->stageScore = 0;
        game.drawBlockScore();
        EXPECT_EQ(game.turnScore, c.turnScore);
        game.removeAddedBlocks();
        EXPECT_EQ(game.pendingScore, c.gain);
        EXPECT_EQ(GameData::getInstance()->stageScore, c.gain);
        EXPECT_TRUE(game.matchList.empty());
        EXPECT_EQ(game.typeAt(0, 0), BLOCK_EMPTY);
        scene_.reset();
    }
}

TEST_F(MatchingTest, ScoreLabelsShowTheUnmultipliedBlockScore) {
    GameScene& game = open({}, kOneMoveBoard);
    game.comboLevel = 4;
    game.scoreMultiplier = 2;
    setBoard(withRows("", "", "00034012"));
    game.findConnectedBlocks();
    const std::size_t before = game.getChildrenCount();
    game.drawBlockScore();
    std::vector<std::string> shown;
    for (const auto& child : game.getChildren()) {
        // Score labels are told from the scene's other children by their z-order of 12.
        if (auto* label = dynamic_cast<kite::LabelAtlas*>(child.get());
            label != nullptr && child->getLocalZOrder() == 12) {
            shown.push_back(label->getString());
        }
    }
    EXPECT_EQ(game.getChildrenCount(), before + 3);
    // 200 is the level 4 score of one block; the doubling does not appear on the labels.
    EXPECT_EQ(shown, (std::vector<std::string>{"200", "200", "200"}));
}

TEST_F(MatchingTest, CollectedBlocksCountTowardsTheFirstListedKindOnly) {
    GameScene& game = open(
        {.missionType = MISSION_COLLECT, .moveLimit = 10, .kinds = {1, 0, 0}, .counts = {4, 5, 5}},
        kOneMoveBoard);
    ASSERT_EQ(game.missionIcons.size(), 3U);
    // Three icons stand 210 apart, centred on 578.
    EXPECT_FLOAT_EQ(game.missionIcons[0]->getPositionX(), 368.0F);
    EXPECT_FLOAT_EQ(game.missionIcons[1]->getPositionX(), 578.0F);
    EXPECT_FLOAT_EQ(game.missionIcons[2]->getPositionX(), 788.0F);
    dragBy(2, 0, {0.0F, 130.0F});
    trace();
    driver().advance(1.0);  // the last copies arrive
    EXPECT_EQ(game.missionLabels[0]->getString(), "4");
    // Colour 0 is listed twice. The three collected blocks take the first entry from 5 to 2 and
    // leave the second at 5.
    EXPECT_EQ(game.missionLabels[1]->getString(), "2");
    EXPECT_EQ(game.missionLabels[2]->getString(), "5");
}

TEST_F(MatchingTest, ComboBannerShowsTheChainDuringACascade) {
    auto board = kOneMoveBoard;
    board[0] = "00001234";  // the hidden row drops a second line into row 7
    GameScene& game = build({.moveLimit = 10});
    setBoard(board);
    // Fixes the colours of the new blocks, so that the refill cannot add a chance line and change
    // the score.
    game.queuedColors = {4, 0, 1, 2, 3, 4};
    driver().runScene(scene_);
    settle();
    dragBy(2, 0, {0.0F, 130.0F});
    bool banner = false;
    // The stage may still be idle in the first frames after the drag, so idle ends the loop only
    // after frame 5.
    for (int frame = 0; frame < 600 && !(game.gameState == STATE_IDLE && frame > 5); ++frame) {
        driver().step();
        if (game.getChildByName("bigCombo") != nullptr) {
            banner = true;
            EXPECT_EQ(game.chainCount, 1);
            EXPECT_EQ(game.comboLevel, 1);
        }
    }
    EXPECT_TRUE(banner);
    // 30 for the move, 3 x 50 at combo level 1 for the cascade.
    EXPECT_EQ(GameData::getInstance()->stageScore, 180);
    // The sound plays once, although both the move and the cascade removed a line.
    EXPECT_EQ(callsOf("playEffect", "sound/fx_block_matching.mp3"), 1);
}

}  // namespace
}  // namespace quibo::testing
