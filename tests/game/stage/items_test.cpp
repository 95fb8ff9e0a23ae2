/*
 * Taps the four item buttons of a running stage and checks the effect, the stock and the report
 * sent to the server. In button order the items double the score for five moves, add three moves
 * or ten seconds, fill the skill gauge, and clear the board. A tap takes one from GameData's
 * itemCounts and sends a request to the fixture's local HTTP server; settleNetwork waits for the
 * reply without moving the game's clock. A use locks all the buttons for a second, so tests
 * advance 1.1 s before tapping again.
 */
#include <gtest/gtest.h>

#include "app/internet_error_layer.hpp"
#include "item_fixture.hpp"

namespace quibo::testing {
namespace {

using ItemTest = ItemStageTest;

TEST_F(ItemTest, EachUseIsReportedToTheServerWithThePlayerAndTheItemName) {
    // In button order; the same index also picks the sound file.
    const char* names[] = {"item_arrow", "item_clock", "item_glasses", "item_bomb"};
    open({.moveLimit = 20}, kOneMoveBoard);
    for (int index = 0; index < 4; ++index) {
        // Forgets the earlier items' reports, so that exactly one request is expected in each
        // pass.
        server.clearRequests();
        tapItem(index);
        EXPECT_EQ(count(index), 2) << names[index];
        ASSERT_TRUE(settleNetwork()) << names[index];
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1U) << names[index];
        EXPECT_EQ(requests[0].path, "/use_item/");
        // The space in the player's ID arrives percent-encoded, and queryParam returns it
        // undecoded.
        EXPECT_EQ(requests[0].queryParam("id"), "player%20one");
        EXPECT_EQ(requests[0].queryParam("item"), names[index]);
        EXPECT_EQ(callsOf("playEffect", formatText("sound/fx_item_use_%d.mp3", index)), 1);
        // Every use locks all item buttons for a second; the clock's three "+" marks hold input
        // for 1.5 s.
        driver().advance(1.6);
        settle();
    }
}

TEST_F(ItemTest, AFailedReportChangesNothingInTheStage) {
    // Answers the report with an error in place of the fixture's 200. The item stays spent and its
    // effect stays on, so neither depends on the reply.
    server.route("*", "/use_item/", quibo::test::HttpReply::text(500, "down"));
    GameScene& game = open({.moveLimit = 20}, kOneMoveBoard);
    tapItem(0);
    ASSERT_TRUE(settleNetwork());
    EXPECT_EQ(count(0), 2);
    EXPECT_EQ(game.scoreMultiplier, 2);
    EXPECT_EQ(game.doubleScoreMoves, 5);
}

TEST_F(ItemTest, WithNoPlayerLoggedInAnItemIsNeitherSpentNorUsedAndTheBoardStaysOpen) {
    GameData::getInstance()->userId.clear();
    GameScene& game = open({.moveLimit = 20}, kOneMoveBoard);
    const int gauge = game.skillGauge;
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        // Emptied in each pass, so that the comparison sees this tap's message alone.
        log.clear();
        tapItem(index);
        EXPECT_EQ(log,
                  (std::vector<std::string>{
                      "sendData USE_ITEM: no player is logged in (the ID is empty); not sent"}));
        EXPECT_EQ(count(index), 3);
        EXPECT_EQ(callsOf("playEffect", formatText("sound/fx_item_use_%d.mp3", index)), 0);
        // A refused use does not start the one-second lock either.
        EXPECT_TRUE(game.itemButtons[static_cast<std::size_t>(index)]->isTouchEnabled());
    }
    EXPECT_EQ(game.scoreMultiplier, 1);
    EXPECT_EQ(game.movesLeft, 20);
    EXPECT_EQ(game.skillGauge, gauge);
    EXPECT_TRUE(driver().director().getEventDispatcher().isEnabled());
    // Gives a late request or an error layer time to show up before both are ruled out.
    driver().advance(0.5);
    EXPECT_EQ(PlumoNetwork::getInstance()->pendingRequests(), 0U);
    EXPECT_TRUE(server.requests().empty());
    for (const auto& child : driver().scene()->getChildren()) {
        EXPECT_EQ(dynamic_cast<InternetErrorLayer*>(child.get()), nullptr);
    }
    // The board still answers a move.
    dragBy(2, 0, {0.0F, 130.0F});
    trace();
    EXPECT_EQ(game.movesLeft, 19);
}

TEST_F(ItemTest, ArrowTwiceGivesTenMovesOfDoubleScore) {
    GameScene& game = open({.moveLimit = 20}, kOneMoveBoard);
    tapItem(0);
    EXPECT_EQ(game.doubleScoreMoves, 5);
    driver().advance(1.1);
    tapItem(0);
    EXPECT_EQ(game.scoreMultiplier, 2);
    // The second arrow adds its five moves to the five left, but the multiplier stays at 2 rather
    // than becoming 4.
    EXPECT_EQ(game.doubleScoreMoves, 10);
    ASSERT_NE(game.spriteDouble, nullptr);
    EXPECT_TRUE(game.spriteDouble->isVisible());
    driver().advance(1.1);
    dragBy(2, 0, {0.0F, 130.0F});
    trace();
    // Three blocks at 10, doubled, make 60, and the move uses up one of the ten.
    EXPECT_EQ(GameData::getInstance()->stageScore, 60);
    EXPECT_EQ(game.doubleScoreMoves, 9);
    EXPECT_EQ(count(0), 1);
}

TEST_F(ItemTest, ClockAddsThreeMovesWithAMoveLimit) {
    GameScene& game = open({.moveLimit = 20}, kOneMoveBoard);
    tapItem(1);
    EXPECT_EQ(game.movesLeft, 23);
    EXPECT_EQ(game.movesLabel->getString(), "23");
}

TEST_F(ItemTest, ClockMarksHoldInputAndLiftTheWarningAboveFiveMoves) {
    GameScene& game = open({.moveLimit = 20}, kOneMoveBoard);
    kite::EventDispatcher& events = driver().director().getEventDispatcher();
    // Sets up the low-moves warning by hand; 5 + 3 = 8 is above five, so the clock has to lift it.
    game.movesLeft = 5;
    game.warningOn = true;
    // Counted before the use, since the normal music has to start once more when the warning ends.
    const int music = callsOf("playMusic", "sound/bgm_stage_normal.mp3");
    tapItem(1);
    EXPECT_EQ(game.movesLeft, 8);
    EXPECT_FALSE(events.isEnabled());
    driver().advance(0.35);
    // The marks appear one after another: at 0.35 s the first two are showing and the third is
    // still to come.
    ASSERT_EQ(game.movePlusSprites.size(), 3U);
    EXPECT_TRUE(game.movePlusSprites[0]->isVisible());
    EXPECT_TRUE(game.movePlusSprites[1]->isVisible());
    EXPECT_FALSE(game.movePlusSprites[2]->isVisible());
    // Now at 1.45 s, just short of the end; the next 0.1 s crosses it.
    driver().advance(1.1);  // the last mark ends 1.5 s after the use
    EXPECT_FALSE(events.isEnabled());
    EXPECT_TRUE(game.warningOn);
    driver().advance(0.1);
    EXPECT_TRUE(events.isEnabled());
    EXPECT_FALSE(game.warningOn);
    EXPECT_EQ(callsOf("playMusic", "sound/bgm_stage_normal.mp3"), music + 1);
    // The marks are hidden but get their full opacity back, ready for another clock.
    for (const auto& mark : game.movePlusSprites) {
        EXPECT_FALSE(mark->isVisible());
        EXPECT_EQ(mark->getOpacity(), 255);
    }
}

TEST_F(ItemTest, ClockAtHalfOfSixtySecondsRaisesTheGaugeByTenSeconds) {
    GameScene& game = open({.timeLimit = 60}, kOneMoveBoard);
    driver().advance(30.0);
    ASSERT_NEAR(game.timeGauge->getPercentage(), 50.0F, 0.5F);
    tapItem(1);
    // The time stands still while the text shows.
    driver().advance(0.8);
    EXPECT_NEAR(game.timeGauge->getPercentage(), 50.0F, 0.5F);
    // Now 1.3 s after the tap, with the rise finished. Ten of sixty seconds are 16.7 points, so 50
    // becomes 66.7; the 0.1 s of time that has run since is within the tolerance.
    driver().advance(0.5);
    EXPECT_NEAR(game.timeGauge->getPercentage(), 66.7F, 0.5F);
    EXPECT_FALSE(game.timeOver);
}

// The clock is worth ten seconds: after its 1.2 s of standing still the player has the time
// that was left plus ten (the whole limit at most), not the time that was left.
TEST_F(ItemTest, TheClockLeavesTenSecondsMoreThanWereLeft) {
    struct Case {
        double elapsed;  // of 60 s before the clock
        double runsFor;  // after the clock's rise
    };
    // runsFor is 60 - elapsed + 10: 30 + 10 = 40, 5 + 10 = 15, and 50 + 10 = 60, which just
    // reaches the whole limit.
    const Case cases[] = {{30.0, 40.0}, {55.0, 15.0}, {10.0, 60.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        GameScene& game = open({.timeLimit = 60}, kOneMoveBoard);
        driver().advance(c.elapsed);
        tapItem(1);
        driver().advance(0.9 + 0.3);  // the text, then the gauge's rise
        // Stops 0.3 s before the time should run out; the 0.5 s further on then ends 0.2 s after
        // it.
        driver().advance(c.runsFor - 0.3);
        EXPECT_FALSE(game.timeOver);
        driver().advance(0.5);
        EXPECT_TRUE(game.timeOver);
        // Each pass opens a new stage, so its report is answered before the next one begins.
        ASSERT_TRUE(settleNetwork());
    }
}

TEST_F(ItemTest, GlassesFillTheGaugeAndTheSkillButtonLightsAfterItsSecond) {
    GameScene& game = open({.moveLimit = 20}, kOneMoveBoard);
    tapItem(2);
    EXPECT_EQ(game.skillGauge, 100);
    // The gauge is full at once, but the button lights only when the lock of the use is over.
    EXPECT_EQ(game.skillReady, nullptr);
    driver().advance(1.1);
    EXPECT_NE(game.skillReady, nullptr);
    EXPECT_TRUE(game.skillButton->isTouchEnabled());
    EXPECT_FLOAT_EQ(game.skillBar->getPercentage(), 100.0F);
    EXPECT_EQ(callsOf("playEffect", "sound/fx_skill_ready.mp3"), 1);
}

TEST_F(ItemTest, BombClearsTheBoardButPiecesAndHolesScoringNoMission) {
    GameScene& game =
        open({.missionType = MISSION_COLLECT, .moveLimit = 20, .kinds = {0}, .counts = {3}}, {});
    // Nine strings, the hidden row first. Only the 64 visible cells score: without the hole, the
    // piece and the lightning, 61 plain blocks are left.
    setBoard({"12340123", "40123401", "23401234", "01234012", "34012340", "12340123", "40123401",
              "2#0012P0", "L0234002"});
    const std::vector<std::string> left = {"........", "........", "........", "........",
                                           "........", "........", ".#....P.", "........"};
    tapItem(3);
    EXPECT_EQ(board(), left);
    // 61 plain blocks at 10 and the lightning at 100.
    EXPECT_EQ(GameData::getInstance()->stageScore, 710);
    // The bomb does its removal within the tap itself: the list is already empty again and the
    // stage has gone on to falling.
    EXPECT_TRUE(game.matchList.empty());
    EXPECT_FALSE(game.bombing);
    EXPECT_EQ(game.gameState, STATE_FALL);
    driver().advance(0.9);
    EXPECT_EQ(board(), left);  // the refill waits a second
    // No copy flies to the mission icon, which a collected block's would have reached by now.
    EXPECT_EQ(game.missionLabels.at(0)->getString(), "3");
    // Now 1.1 s after the tap, past the second of waiting.
    driver().advance(0.2);
    EXPECT_EQ(game.gameState, STATE_SLIDE);
}

TEST_F(ItemTest, CountStopsAtZeroAndItsButtonStaysOffAfterTheOthersComeBack) {
    // A single clock, so one use empties the stock.
    GameData::getInstance()->itemCounts = {3, 1, 3, 3};
    GameScene& game = open({.moveLimit = 20}, kOneMoveBoard);
    tapItem(1);
    EXPECT_EQ(count(1), 0);
    kite::Button& spent = *game.itemButtons[1];
    EXPECT_FALSE(spent.isBright());
    EXPECT_FALSE(spent.isTouchEnabled());
    EXPECT_FALSE(game.itemButtons[0]->isTouchEnabled());
    driver().advance(1.1);
    // The lock ends for the items still in stock; the spent one is left out.
    EXPECT_TRUE(game.itemButtons[0]->isTouchEnabled());
    EXPECT_FALSE(spent.isTouchEnabled());
    tapItem(1);
    // Neither a direct use nor a direct change of -1 takes the count below zero, and the moves
    // stay at 20 + 3 from the one real use.
    game.useItem(1);  // a use that slips past the button
    game.setItemCount(1, -1);
    EXPECT_EQ(count(1), 0);
    EXPECT_EQ(game.movesLeft, 23);
    ASSERT_TRUE(settleNetwork());
    EXPECT_EQ(server.countRequests("/use_item/"), 1U);
}

TEST_F(ItemTest, CountLabelShrinksFromTen) {
    GameData::getInstance()->itemCounts = {10, 3, 3, 3};
    GameScene& game = open({.moveLimit = 20}, kOneMoveBoard);
    auto* label =
        dynamic_cast<kite::LabelAtlas*>(game.itemButtons[0]->findDescendantByName("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "10");
    // Two digits are drawn at 0.8 of the size; a single digit goes back to full size.
    EXPECT_FLOAT_EQ(label->getScale(), 0.8F);
    tapItem(0);
    EXPECT_EQ(label->getString(), "9");
    EXPECT_FLOAT_EQ(label->getScale(), 1.0F);
}

TEST_F(ItemTest, ButtonsIgnoreTouchesWhilePausedOrInTheFever) {
    GameScene& game = open({.moveLimit = 20}, kOneMoveBoard);
    game.paused = true;
    tapItem(0);
    // Cleared before the fever is switched on, so that each flag has to block a tap by itself.
    game.paused = false;
    game.feverOn = true;
    tapItem(0);
    EXPECT_EQ(count(0), 3);
    EXPECT_EQ(server.requests().size(), 0U);
}

}  // namespace
}  // namespace quibo::testing
