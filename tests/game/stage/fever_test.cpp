/*
 * Plays stages to their end and checks what the moves or time left over turn into. A won stage
 * passes through STATE_FEVER_CHECK, where each full five moves or five seconds left become one
 * lightning on the board; the lightnings are then set off by STATE_REMOVE. With less than five
 * left, the stage goes straight to its stars and the map. Score and stars are kept in the GameData
 * singleton, outside the scene, so tests read them there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/placeholder_scenes.hpp"
#include "app/scene_flow.hpp"
#include "item_fixture.hpp"

namespace quibo::testing {
namespace {

class FeverTest : public ItemStageTest {
  protected:
    void SetUp() override {
        ItemStageTest::SetUp();
        // A bare root node the size of one cell, 120 by 120, is enough of a picture for the
        // lightning blocks.
        writeFile("images/game/block_special/lightning/block_lightning_nor.csb",
                  R"({"version": 1, "root": {"name": "root", "size": [120, 120]}})");
    }
};

constexpr double kFrame = 1.0 / 60.0;

// A stage won by the first move of kOneMoveBoard (three colour-0 blocks to collect).
StageSetup winnable(int moveLimit, int timeLimit = -1) {
    // A limit of -1 means the stage has none of that kind. The winning move scores 3 x 10 = 30,
    // exactly the first star threshold.
    return {.missionType = MISSION_COLLECT,
            .moveLimit = moveLimit,
            .timeLimit = timeLimit,
            .kinds = {0},
            .counts = {3},
            .starScores = {30, 60, 90}};
}

// Looks at the visible rows only; the hidden row above them is not counted.
int lightningBlocks(const GameScene& game) {
    int n = 0;
    for (int column = 0; column < kBoardColumns; ++column) {
        for (int row = 0; row < kVisibleRows; ++row) {
            n += game.typeAt(column, row) == BLOCK_LIGHTNING ? 1 : 0;
        }
    }
    return n;
}

TEST_F(FeverTest, FourteenMovesLeftMakeTwoLightningsCountingTheLabelDownToZero) {
    GameScene& game = open(winnable(15), kOneMoveBoard);
    // A drag of 130 is longer than the 120 of a cell, so it reaches the neighbour above.
    dragBy(2, 0, {0.0F, 130.0F});
    trace();
    ASSERT_EQ(game.gameState, STATE_FEVER_CHECK);
    ASSERT_EQ(game.movesLeft, 14);
    // Starts with the label as it stands, so that back() is valid and only changes are added.
    std::vector<std::string> shown{game.movesLabel->getString()};
    std::vector<double> made;
    double now = 0.0;
    for (int frame = 0; frame < 600 && game.gameState != STATE_REMOVE; ++frame) {
        driver().step(static_cast<float>(kFrame));
        now += kFrame;
        if (game.movesLabel->getString() != shown.back()) {
            shown.push_back(game.movesLabel->getString());
            made.push_back(now);
        }
    }
    EXPECT_TRUE(game.feverOn);
    // 14 / 5 gives two lightnings. The first takes five moves, 14 to 9; after the second, the four
    // left are too few for another and show as 0.
    EXPECT_EQ(shown, (std::vector<std::string>{"14", "9", "0"}));
    ASSERT_EQ(made.size(), 2U);
    EXPECT_NEAR(made[1] - made[0], 0.5, kFrame + 1e-6);
    EXPECT_EQ(game.feverCount, 0);
    EXPECT_EQ(game.lightningList.size(), 2U);
    EXPECT_EQ(lightningBlocks(game), 2);
    // A copy, because the scene keeps stepping while the cells are still needed.
    const std::vector<kite::Vec2> cells = game.lightningList;
    game.gameState = STATE_IDLE;  // holds the board still while the pictures settle
    driver().advance(0.5);
    for (const kite::Vec2& cell : cells) {
        const PuzzleBlock& block =
            *game.blockAt(static_cast<int>(cell.x), static_cast<int>(cell.y));
        ASSERT_NE(block.specialNode, nullptr);
        // The colour picture has gone; the lightning on it stays in sight at its own size.
        EXPECT_EQ(block.sprite->getOpacity(), 0);
        EXPECT_EQ(block.specialNode->getDisplayedOpacity(), 255);
        EXPECT_FLOAT_EQ(block.specialNode->getScale(), 1.0F);
    }
    EXPECT_NE(game.feverFrame, nullptr);
    EXPECT_EQ(callsOf("playEffect", "sound/fx_fever.mp3"), 1);
    // One star sound for each lightning made.
    EXPECT_EQ(callsOf("playEffect", "sound/fx_result_star.mp3"), 2);
    // Board touches are ignored while it runs.
    EXPECT_FALSE(game.onTouchBegan(*std::make_unique<kite::Touch>()));
}

TEST_F(FeverTest, TimeLeftTurnsIntoLightningsAndTheGaugeLosesFiveSecondsEach) {
    GameScene& game = open(winnable(-1, 60), kOneMoveBoard);
    driver().advance(45.0);
    // A little under 15 s are left once the move has played out, which is two full steps of five
    // seconds.
    dragBy(2, 0, {0.0F, 130.0F});
    trace();
    ASSERT_EQ(game.gameState, STATE_FEVER_CHECK);
    driver().advance(2.7);  // the end popup closes, and a second later the fever starts
    ASSERT_TRUE(game.feverOn);
    ASSERT_EQ(game.feverCount, 2);
    const float before = game.timeGauge->getPercentage();
    // Runs until the first lightning has been made and the count drops to 1.
    for (int frame = 0; frame < 600 && game.feverCount == 2; ++frame) {
        driver().step();
    }
    // Long enough for the gauge to finish moving, yet shorter than the 0.5 s between two
    // lightnings, so just one step has been taken off: 5 s of 60 is 500 / 60, about 8.3 points.
    driver().advance(0.35);
    EXPECT_NEAR(game.timeGauge->getPercentage(), before - 500.0F / 60.0F, 0.1F);
    for (int frame = 0; frame < 600 && game.gameState != STATE_REMOVE; ++frame) {
        driver().step();
    }
    // Counted before the removal sets them off.
    EXPECT_EQ(lightningBlocks(game), 2);
    EXPECT_EQ(game.lightningList.size(), 2U);
    driver().advance(0.35);
    // Under one step left shows as none.
    EXPECT_FLOAT_EQ(game.timeGauge->getPercentage(), 0.0F);
}

TEST_F(FeverTest, FourMovesLeftGoStraightToTheStarsAndTheMap) {
    GameData* data = GameData::getInstance();
    // Five moves less the winning one leave four, one short of a lightning.
    GameScene& game = open(winnable(5), kOneMoveBoard);
    dragBy(2, 0, {0.0F, 130.0F});
    trace();
    driver().advance(2.7);
    EXPECT_NE(game.gameState, STATE_FEVER_CHECK);
    EXPECT_FALSE(game.feverOn);
    EXPECT_EQ(lightningBlocks(game), 0);
    EXPECT_EQ(data->stageScore, 30);
    EXPECT_EQ(data->stageStars[0], 1);
    driver().advance(1.2);  // the fade to the map
    EXPECT_NE(screenLayerOf<WorldMapScene>(driver().scene()), nullptr);
}

TEST_F(FeverTest, ALostStageSetsNoStars) {
    GameData* data = GameData::getInstance();
    // One move collects three of the thirty blocks asked for, so the stage is lost. Its score of
    // at least 30 reaches all three thresholds, which shows that the loss, not the score, keeps
    // the stars at 0.
    open({.missionType = MISSION_COLLECT,
          .moveLimit = 1,
          .kinds = {0},
          .counts = {30},
          .starScores = {10, 20, 30}},
         kOneMoveBoard);
    dragBy(2, 0, {0.0F, 130.0F});
    trace();
    driver().advance(2.5);
    EXPECT_GE(data->stageScore, 30);
    EXPECT_EQ(data->stageStars[0], 0);
}

TEST_F(FeverTest, StarsCountTheThresholdsReachedAndAreNeverLowered) {
    struct Case {
        int score;
        int kept;
        int stars;
    };
    // A threshold counts as soon as it is equalled: 29 gives no star, 30 gives one. The last two
    // rows start from kept stars: 30 points are worth one star but leave three standing, while 60
    // points raise one to two.
    const Case cases[] = {
        {29, 0, 0}, {30, 0, 1},   {59, 0, 1}, {60, 0, 2}, {89, 0, 2},
        {90, 0, 3}, {5000, 0, 3}, {30, 3, 3}, {60, 1, 2},
    };
    GameData* data = GameData::getInstance();
    GameScene& game = open(winnable(5), kOneMoveBoard);
    for (const Case& c : cases) {
        data->stageScore = c.score;
        data->stageStars[0] = c.kept;
        game.setStageStars();
        EXPECT_EQ(data->stageStars[0], c.stars) << c.score << " over " << c.kept;
    }
    // With no thresholds there is nothing to compare with, and the stars already kept stay as they
    // are.
    game.stage->starScores.clear();
    data->stageStars[0] = 2;
    game.setStageStars();
    EXPECT_EQ(data->stageStars[0], 2);
}

TEST_F(FeverTest, ABoardWithoutColoursEndsTheFever) {
    GameScene& game = open(winnable(20), kOneMoveBoard);
    // Nine strings, the hidden row first. Only a hole and a piece remain, and neither can become a
    // lightning.
    setBoard({"........", "........", "........", "........", "........", "........", "........",
              "......#P"});
    // The fever is entered by hand, without winning first, and with no delay left so that its step
    // runs at once.
    game.feverOn = true;
    game.feverCount = 2;
    game.movesLeft = 10;
    game.gameState = STATE_FEVER_STEP;
    game.setNeedDelayTime(0.0F);
    const auto states = trace();
    EXPECT_EQ(statesOf(states),
              (std::vector<int>{STATE_FEVER_STEP, STATE_FEVER_FIRE, STATE_LEAVE}));
    // The count is dropped to 0 so that the fever can end, but no moves are paid for lightnings
    // that were not made.
    EXPECT_EQ(game.feverCount, 0);
    EXPECT_EQ(game.movesLeft, 10);
}

}  // namespace
}  // namespace quibo::testing
