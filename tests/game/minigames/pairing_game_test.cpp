// The card game over the map, headless: the cards of a land, the preview and the clock, the
// three-second penalty and the game it can end, time running out, turning rules, giving up,
// the box at a full item count, and the tutorial page before the first game only.

#include <string>

#include "minigames/minigame_fixture.hpp"
#include "net/plumo_network.hpp"
#include "stage/tutorial_layer.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

class PairingGameTest : public MiniGameTest {};

TEST_F(PairingGameTest, CardsShowTheirLandsPicturesUpAndGoDownWhenTheClockStarts) {
    struct Case {
        int land;
    };
    for (const Case c : {Case{0}, Case{3}}) {
        PairingGameScene& game = openPairing(c.land);
        ASSERT_EQ(game.getCards().size(), 12U);
        for (const auto& card : game.getCards()) {
            const int tag = card->getTag();
            // Tags 0 to 2 have a picture per land, and higher tags share those of land 0. On land
            // 3, tag 2 shows land3card_2.png but tag 4 shows land0card_4.png.
            const int land = tag <= 2 ? c.land : 0;
            EXPECT_EQ(pictureOf(*card), "images/minigame/land" + std::to_string(land) + "card_" +
                                            std::to_string(tag) + ".png");
        }
        // Three columns of four rows.
        EXPECT_FLOAT_EQ(game.getCards()[4]->getPositionX(), 252.0F + 264.0F);
        // Index 4 is 1 * 3 + 1, the second card of the second row: the grid fills row by row, and
        // y falls by 260 with each row.
        EXPECT_FLOAT_EQ(game.getCards()[4]->getPositionY(), 1020.0F - 260.0F);
        // The two waits lie on either side of the 3.5 s preview. At 3.4 s the faces are still up
        // though both sounds have started; at 3.6 s the backs show and the clock has not ticked
        // yet, so it still reads 30.
        stepSeconds(3.4F);
        EXPECT_EQ(pictureOf(*game.getCards()[0]).find("card_back"), std::string::npos);
        EXPECT_EQ(soundsPlayed("fx_minigame_ready.mp3"), 1U);
        EXPECT_EQ(soundsPlayed("fx_minigame_go.mp3"), 1U);
        stepSeconds(0.2F);
        for (const auto& card : game.getCards()) {
            EXPECT_EQ(pictureOf(*card), "images/minigame/card_back.png");
        }
        EXPECT_EQ(game.getSecondsLeft(), 30);
        EXPECT_TRUE(kite::missing_assets::names().empty());
        // googletest sets the fixture up once per test, so the next land needs its own restart;
        // without it the sound counts of the first round would carry over. The SetUp after the
        // last land leaves something for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(PairingGameTest, TheClockTicksFrom29To0AndEndsTheGameOnTheNextTick) {
    PairingGameScene& game = openPairing();
    untilPlaying();
    stepSeconds(1.0F);
    EXPECT_EQ(game.getCountLabel()->getString(), "29");
    // Thirty ticks take the clock from 30 to 0, and 0 is still playing time. The 31st tick is the
    // one that ends the game.
    stepSeconds(29.0F);
    EXPECT_EQ(game.getCountLabel()->getString(), "0");
    EXPECT_FALSE(game.isOver());
    EXPECT_FALSE(game.getFailSprite()->isVisible());
    stepSeconds(1.0F);
    EXPECT_TRUE(game.isOver());
    EXPECT_TRUE(game.getFailSprite()->isVisible());
    EXPECT_EQ(soundsPlayed("fx_mission_fail.mp3"), 1U);
    EXPECT_FALSE(map()->isMapEnabled());
    // The failure picture stays up for a while with the map disabled; when the game closes itself,
    // both the map and the event dispatcher must be enabled again.
    stepSeconds(1.6F);
    EXPECT_TRUE(pairingClosed());
    EXPECT_TRUE(map()->isMapEnabled());
    EXPECT_TRUE(driver().director().getEventDispatcher().isEnabled());
}

TEST_F(PairingGameTest, AWrongPairCostsThreeSecondsAndTurnsBackAfterASecond) {
    PairingGameScene& game = openPairing();
    untilPlaying();
    makeWrongPair();
    EXPECT_EQ(game.getSecondsLeft(), 27);
    EXPECT_EQ(soundsPlayed("fx_minigame_oops.mp3"), 1U);
    // The bar follows the penalty at once: 27 of 30 seconds is 90 percent.
    EXPECT_NEAR(game.getTimeBar()->getPercentage(), 90.0F, 1.0F);
    const int first = game.getFirstCard();
    ASSERT_GE(first, 0);
    EXPECT_NE(pictureOf(*game.getCards()[static_cast<std::size_t>(first)]).find("_x.png"),
              std::string::npos);
    // The cards are judged: another card does not turn meanwhile.
    tapCard(cardOf(5));
    stepSeconds(1.05F);
    EXPECT_EQ(game.getFirstCard(), -1);
    for (const auto& card : game.getCards()) {
        EXPECT_EQ(pictureOf(*card), "images/minigame/card_back.png");
        // The marks put on judged cards are children of the card, so a card turned back must have
        // none left.
        EXPECT_EQ(card->getChildrenCount(), 0U);
    }
    // The restarted clock ticks a second after the penalty; two more wrong pairs follow.
    EXPECT_EQ(game.getSecondsLeft(), 26);
    makeWrongPair();
    stepSeconds(1.05F);
    makeWrongPair();
    // 26 less the second penalty is 23, the 1.05 s wait lets one tick through to 22, and the third
    // penalty leaves 19. The wait is also needed for the second pair to turn back, as no card
    // turns while a pair is being judged.
    EXPECT_EQ(game.getSecondsLeft(), 26 - 3 - 1 - 3);
    EXPECT_FALSE(game.isOver());
}

TEST_F(PairingGameTest, AWrongPairWithTwoSecondsLeftEndsTheGameOnce) {
    PairingGameScene& game = openPairing();
    untilPlaying();
    ASSERT_TRUE(stepUntil([&] { return game.getSecondsLeft() == 2; }, 60));
    // Two seconds less a penalty of three stops at 0 instead of -1. Unlike a clock that runs down
    // to 0, the penalty ends the game right away, without another tick.
    makeWrongPair();
    EXPECT_TRUE(game.isOver());
    EXPECT_EQ(game.getSecondsLeft(), 0);
    EXPECT_EQ(game.getCountLabel()->getString(), "0");
    EXPECT_FLOAT_EQ(game.getTimeBar()->getPercentage(), 0.0F);
    EXPECT_TRUE(game.getFailSprite()->isVisible());
    EXPECT_FALSE(game.getGiveUpButton()->isEnabled());
    stepSeconds(1.6F);
    EXPECT_TRUE(pairingClosed());
    // Counted after the game has closed, so a second ending, by the penalty and then by the clock,
    // would show up here.
    EXPECT_EQ(soundsPlayed("fx_mission_fail.mp3"), 1U);
    EXPECT_TRUE(map()->isMapEnabled());
}

TEST_F(PairingGameTest, TheSameCardTwiceAndAFoundCardDoNothing) {
    PairingGameScene& game = openPairing();
    untilPlaying();
    // The index is kept because a found card's tag changes to kMatchedCardTag, after which cardOf
    // no longer finds it by its face.
    const int card = cardOf(0);
    tapCard(card);
    tapCard(card);
    EXPECT_EQ(game.getFirstCard(), card);
    EXPECT_EQ(game.getSecondCard(), -1);
    tapCard(cardOf(0, card));
    EXPECT_EQ(game.getMatchedPairs(), 1);
    EXPECT_EQ(game.getCards()[static_cast<std::size_t>(card)]->getTag(), kMatchedCardTag);
    EXPECT_EQ(soundsPlayed("fx_minigame_ok.mp3"), 1U);
    tapCard(card);
    EXPECT_EQ(game.getFirstCard(), -1);
    // Neither the repeated tap nor the tap on a found card counts as a wrong pair: no penalty was
    // taken, and no full second has passed for a tick.
    EXPECT_EQ(game.getSecondsLeft(), 30);
    stepSeconds(1.1F);
    // The found pair shows its face again, marked.
    EXPECT_EQ(pictureOf(*game.getCards()[static_cast<std::size_t>(card)]),
              "images/minigame/land0card_0.png");
    EXPECT_EQ(game.getCards()[static_cast<std::size_t>(card)]->getChildrenCount(), 1U);
}

TEST_F(PairingGameTest, GivingUpClosesTheGameAndGivesTheMapBack) {
    PairingGameScene& game = openPairing();
    untilPlaying();
    tapCard(cardOf(1));
    tap(game.getGiveUpButton());
    EXPECT_TRUE(pairingClosed());
    EXPECT_EQ(soundsPlayed("fx_cancel.mp3"), 1U);
    EXPECT_TRUE(map()->isMapEnabled());
    EXPECT_TRUE(driver().director().getEventDispatcher().isEnabled());
    // Longer than the whole clock with its ending tick, so a timer that survived the closing would
    // play the failure sound.
    stepSeconds(31.0F);
    EXPECT_EQ(soundsPlayed("fx_mission_fail.mp3"), 0U);
}

TEST_F(PairingGameTest, AtNinetyNineTheBoxShowsTheItemButAddsAndSendsNothing) {
    PairingGameScene& game = openPairing();
    // Set before the box is opened, so whichever of the four items comes out is already at 99.
    data().itemCounts.assign(4, 99);
    untilPlaying();
    winCards();
    EXPECT_TRUE(game.getSuccessNode()->isVisible());
    EXPECT_EQ(soundsPlayed("fx_mission_complete.mp3"), 1U);
    EXPECT_FALSE(game.isBoxMode());
    // The success picture comes first, and the boxes can be tapped once it has had its time.
    stepSeconds(1.6F);
    ASSERT_TRUE(game.isBoxMode());
    tap(game.getBoxes()[1].get());
    ASSERT_GE(game.getPrizeItem(), 0);
    ASSERT_NE(game.getBoxOpenNode(), nullptr);
    const kite::Node* holder = game.getBoxOpenNode()->findDescendantByName("nodeItem");
    ASSERT_NE(holder, nullptr);
    // The prize is still shown as the one child of the holder, even though the counts stay as they
    // are.
    ASSERT_EQ(holder->getChildrenCount(), 1U);
    EXPECT_EQ(data().itemCounts, (std::vector<int>{99, 99, 99, 99}));
    EXPECT_EQ(PlumoNetwork::getInstance()->pendingRequests(), 0U);
    // Another box does not open a second prize.
    tap(game.getBoxes()[2].get());
    stepSeconds(2.1F);
    EXPECT_TRUE(pairingClosed());
    EXPECT_EQ(soundsPlayed("fx_minigame_get.mp3"), 1U);
    EXPECT_TRUE(map()->isMapEnabled());
    EXPECT_TRUE(kite::missing_assets::names().empty());
}

TEST_F(PairingGameTest, TheTutorialPageComesBeforeTheFirstGameOnly) {
    PairingGameScene& first = openPairing(0, false);
    ASSERT_NE(first.getTutorialLayer(), nullptr);
    // The page counts as seen from the moment it opens, not from when it is closed.
    EXPECT_TRUE(Globals::getInstance()->loadPairTutorial());
    // Longer than the 3.5 s preview, so a game running behind the page would have played its
    // sounds by now.
    stepSeconds(4.0F);
    // The page holds the game: no ready yet.
    EXPECT_EQ(soundsPlayed("fx_minigame_ready.mp3"), 0U);
    first.getTutorialLayer()->closeTutorial();
    stepSeconds(0.4F);
    EXPECT_EQ(first.getTutorialLayer(), nullptr);
    stepSeconds(0.6F);
    EXPECT_EQ(soundsPlayed("fx_minigame_ready.mp3"), 1U);

    tap(first.getGiveUpButton());
    // Made by hand because openPairing would by default mark the tutorial as seen itself, and the
    // check would then prove nothing about the first game. Adding to the map still comes before
    // startGame.
    kite::Ptr<PairingGameScene> second = PairingGameScene::create();
    map()->addChild(second, kPuzzleZOrder);
    second->startGame();
    EXPECT_EQ(second->getTutorialLayer(), nullptr);
    // The cards lie face up for 0.5 s before "ready". The count is 2 because the first game's
    // sound is still included.
    stepSeconds(0.6F);
    EXPECT_EQ(soundsPlayed("fx_minigame_ready.mp3"), 2U);
}

}  // namespace
}  // namespace quibo::testing

#endif
