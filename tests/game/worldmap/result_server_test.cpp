// The result popup against the real game server as it runs by default (sessions and play
// tickets): the cleared stage recorded with its score and stars, a replay that keeps the best,
// and the ending's SET_CLEAR answered into the epilogue's loading screen.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/loading_scene.hpp"
#include "kite/base/random.hpp"
#include "minigames/pairing_game_scene.hpp"
#include "story/dialog_layer.hpp"
#include "worldmap/result_server_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

TEST_F(ResultServerTest, AClearIsRecordedWithItsScoreAndStarsAndAReplayKeepsTheBest) {
    spendBulb();
    const int score = starScore(0, 1) + 10;
    returnFromStage({.stage = 0, .cleared = 0, .score = score});
    ASSERT_TRUE(settle()) << server.log();
    json record = account();
    EXPECT_EQ(record.value("STAGE_CLEAR", -1), 1) << record.dump();
    ASSERT_TRUE(record["STAR"].is_array());
    EXPECT_EQ(record["STAR"][0], 2);
    EXPECT_EQ(record.value("INVENTION_COUNT", -1), 0);
    const auto ranking = server.callAs("/ranking/?nickname=" + encode(data().nickname) + "&stage=1",
                                       record.value("SESSION_TOKEN", ""));
    EXPECT_NE(ranking.text.find(std::to_string(score)), std::string::npos) << ranking.text;

    // Played again for one star: the server keeps two, and nothing more is counted as cleared.
    spendBulb();
    returnFromStage({.stage = 0, .cleared = 1, .score = starScore(0, 0)});
    EXPECT_EQ(data().clearedStages, 1);
    ASSERT_TRUE(settle()) << server.log();
    record = account();
    EXPECT_EQ(record.value("STAGE_CLEAR", -1), 1);
    EXPECT_EQ(record["STAR"][0], 2);
}

// The invention the end story hands over is reported with the clear, and the server, which
// checks the claim against the same story, counts it.
TEST_F(ResultServerTest, AnInventionFromTheEndStoryIsReportedWithTheClear) {
    const int stage = 4;  // the first stage whose end story gives an invention
    const std::string session = PlumoNetwork::getInstance()->sessionToken();
    for (int earlier = 0; earlier < stage; ++earlier) {
        ASSERT_EQ(server.callAs("/use_bulb/?id=" + encode(data().userId), session).status, 200);
        const auto cleared = server.callAs("/stage_clear/?nickname=" + encode(data().nickname) +
                                               "&stage=" + std::to_string(earlier + 1) +
                                               "&score=" + std::to_string(starScore(earlier, 0)) +
                                               "&star=1&invention=0",
                                           session);
        ASSERT_TRUE(cleared.body.value("SUCCESS", false)) << cleared.text;
    }
    spendBulb();
    data().clearedStages = stage;
    data().nowStage = stage;
    data().nowLand = 0;
    data().stageScore = starScore(stage, 0);
    data().lastResultSuccess = true;
    data().outroPending = true;
    data().resultPopupPending = false;
    WorldMapScene& screen = openMap();
    // Through the story; the invention's popup holds it until its OK.
    bool inventionShown = false;
    ASSERT_TRUE(stepUntil(
        [&] {
            if (kite::Node* popup = screen.itemGetPopup()) {
                inventionShown = true;
                stepSeconds(0.4F);
                tap(findNode(popup, "buttonOK"));
            } else if (screen.getChildByTag(kDialogLayerTag) != nullptr) {
                driver().tap({600.0F, 1300.0F});
            }
            return screen.popupNode() != nullptr;
        },
        30));
    EXPECT_TRUE(inventionShown);
    EXPECT_EQ(data().inventionCount, 1);
    EXPECT_FALSE(screen.inventionGotThisStage);  // sent with the clear
    ASSERT_TRUE(settle()) << server.log();
    const json record = account();
    EXPECT_EQ(record.value("STAGE_CLEAR", -1), stage + 1) << record.dump();
    EXPECT_EQ(record.value("INVENTION_COUNT", -1), 1) << server.log();
}

// After a cleared play the roll may offer the bonus; its card game, won, gives one item, and
// the server (which grants one prize per cleared play) keeps it.
TEST_F(ResultServerTest, TheBonusAfterAClearedPlayGivesAnItemTheServerKeeps) {
    const std::string session = PlumoNetwork::getInstance()->sessionToken();
    ASSERT_EQ(server.callAs("/use_bulb/?id=" + encode(data().userId), session).status, 200);
    ASSERT_EQ(server
                  .callAs("/stage_clear/?nickname=" + encode(data().nickname) + "&stage=1&score=" +
                              std::to_string(starScore(0, 0)) + "&star=1&invention=0",
                          session)
                  .status,
              200);
    spendBulb();
    int itemsBefore = 0;
    for (const int count : data().itemCounts) {
        itemsBefore += count;
    }
    WorldMapScene& screen = returnFromStage({.stage = 0, .cleared = 1, .score = starScore(0, 0)});
    for (unsigned seed = 1;; ++seed) {  // a roll that makes the offer
        kite::setRandomSeed(seed);
        if (WorldMapScene::bonusRollWins(kite::randomU32())) {
            kite::setRandomSeed(seed);
            break;
        }
    }
    press(screen, "button_Close");
    stepSeconds(0.5F);
    ASSERT_TRUE(screen.bonusShowing);
    Globals::getInstance()->savePairTutorial();
    tap(screen.bonusNode()->findDescendantByName("button"));
    PairingGameScene* game = nullptr;
    for (const auto& child : screen.getChildren()) {
        game = game != nullptr ? game : dynamic_cast<PairingGameScene*>(child.get());
    }
    ASSERT_NE(game, nullptr);
    stepSeconds(3.6F);  // the cards are shown, then "ready" and "go"
    const auto& cards = game->getCards();
    for (int face = 0; face < kPairingPairs; ++face) {
        for (const auto& card : cards) {
            if (card->getTag() == face) {
                tap(card.get());
            }
        }
    }
    ASSERT_EQ(game->getMatchedPairs(), kPairingPairs);
    stepSeconds(2.0F);
    ASSERT_TRUE(game->isBoxMode());
    tap(game->getBoxes().front().get());
    ASSERT_TRUE(settle()) << server.log();
    stepSeconds(2.5F);
    EXPECT_TRUE(screen.isMapEnabled());
    const json record = account();
    int itemsAfter = 0;
    for (const auto& count : record["ITEM_COUNT"]) {
        itemsAfter += count.get<int>();
    }
    EXPECT_EQ(itemsAfter, itemsBefore + 1) << record.dump() << server.log();
}

TEST_F(ResultServerTest, TheLastStagesCloseReportsTheWholeGameClearedAndLeadsToTheEpilogue) {
    WorldMapScene& last = returnFromStage({.stage = 99, .cleared = 99, .score = 90000});
    press(last, "button_Close");
    stepSeconds(0.4F);
    EXPECT_TRUE(last.endingRequested);
    ASSERT_TRUE(stepUntil([&] { return screenLayerOf<LoadingScene>(driver().scene()); }))
        << server.log();
    EXPECT_TRUE(account().value("IS_CLEARED", false));
}

}  // namespace
}  // namespace quibo::testing

#endif
