// The map against the real game server process on 127.0.0.1: the ranking as the server ranks
// other players' scores, Start spending a bulb on the server and the stage opening, the notice
// when the server has no bulb left, and the way back from a stage to the same place.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/loading_scene.hpp"
#include "server_process.hpp"
#include "stage/game_scene.hpp"
#include "story/dialog_layer.hpp"
#include "title/user_record.hpp"
#include "worldmap/map_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

using quibo::server::testing::encode;

class MapServerTest : public MapTest {
  protected:
    explicit MapServerTest(std::vector<std::string> serverFlags = {})
        : server(std::move(serverFlags)) {}

    void SetUp() override {
        MapTest::SetUp();
        ASSERT_TRUE(server.start()) << server.log();
        startEngine({{"baseUrl", "http://127.0.0.1:" + std::to_string(server.port())}});
    }

    // Another player with a score on `stage` (1-based, as the server counts) above the stage's
    // last star score, so it is a clear the server believes; with its own session.
    void otherPlayer(const std::string& id, const std::string& nickname, int stage, int above) {
        const auto made = server.call("/signup/?id=" + encode(id) + "&passwd=pass1234&nickname=" +
                                      encode(nickname) + "&avatar=2");
        ASSERT_EQ(made.status, 200) << made.text;
        const std::string session = made.body.value("SESSION_TOKEN", "");
        ASSERT_EQ(server.callAs("/use_bulb/?id=" + encode(id), session).status, 200);
        const StageData& rule = *data().stageList.at(static_cast<std::size_t>(stage - 1));
        ASSERT_FALSE(rule.starScores.empty());
        const int score = rule.starScores.back() + above;
        const auto cleared = server.callAs(
            "/stage_clear/?nickname=" + encode(nickname) + "&stage=" + std::to_string(stage) +
                "&score=" + std::to_string(score) + "&star=" +
                std::to_string(std::min<std::size_t>(rule.starScores.size(), 3)) + "&invention=0",
            session);
        ASSERT_EQ(cleared.status, 200) << cleared.text;
        ASSERT_TRUE(cleared.body.value("SUCCESS", false)) << cleared.text;
    }

    // The player, logged in through the game's own client as a guest of the server.
    void logInAsGuest() {
        std::optional<std::string> record;
        ASSERT_TRUE(PlumoNetwork::getInstance()->sendForReply(
            "GUEST_LOGIN", {},
            [&](std::optional<std::string> reply) { record = std::move(reply); }));
        ASSERT_TRUE(stepUntil([&] { return record.has_value(); })) << server.log();
        applyUserRecord(*record);
        ASSERT_FALSE(data().userId.empty());
    }

    bool settle() {
        return stepUntil([] { return PlumoNetwork::getInstance()->pendingRequests() == 0; });
    }

    // Opens the entry popup of an open stage whose start story is behind the player.
    WorldMapScene& enterStage(int stage) {
        data().introSeen[static_cast<std::size_t>(stage)] = true;
        WorldMapScene& shown = *map();
        tap(shown.stageButtons()[static_cast<std::size_t>(stage)].get());
        EXPECT_TRUE(stepUntil([&] { return shown.popupNode() != nullptr; })) << server.log();
        stepSeconds(0.5F);  // the popup's opening scale
        return shown;
    }

    void pressStart(WorldMapScene& shown) {
        kite::Widget* start = findWidget(shown.popupNode(), "button_Start");
        ASSERT_NE(start, nullptr);
        tap(start);
    }

    // Spends one bulb through the game's own client, as the player's account.
    void spendBulb() {
        bool answered = false;
        ASSERT_TRUE(PlumoNetwork::getInstance()->sendForReply(
            "USE_BULB", {data().userId}, [&](std::optional<std::string>) { answered = true; }));
        ASSERT_TRUE(stepUntil([&] { return answered; }));
    }

    quibo::server::testing::ServerProcess server;
};

// The server as it runs by default: every request about the account needs its session, which
// the game's client carries from the log-in.
class MapSessionServerTest : public MapServerTest {
  protected:
    MapSessionServerTest() : MapServerTest({"--trusted-network", "off"}) {}
};

TEST_F(MapSessionServerTest, TheRankingShowsOtherPlayersAsTheServerRanksThem) {
    otherPlayer("alpha01", "alpha", 1, 900);
    otherPlayer("bravo01", "bravo", 1, 700);
    otherPlayer("charlie1", "charlie", 1, 800);
    otherPlayer("delta01", "delta", 1, 100);
    const int best = data().stageList.at(0)->starScores.back() + 900;
    logInAsGuest();
    openMap();
    WorldMapScene& shown = enterStage(0);
    ASSERT_EQ(shown.top3Ranks().size(), 3U);
    EXPECT_EQ(shown.top3Ranks()[0]->name, "alpha");
    EXPECT_EQ(shown.top3Ranks()[0]->score, best);
    EXPECT_EQ(shown.top3Ranks()[0]->place, 1);
    EXPECT_EQ(shown.top3Ranks()[0]->avatar, 2);
    EXPECT_EQ(shown.top3Ranks()[1]->name, "charlie");
    EXPECT_EQ(shown.top3Ranks()[2]->name, "bravo");
    const kite::Node* firstRow = findNode(shown.popupNode(), "nodeTop3")->getChildren()[0].get();
    EXPECT_EQ(shownText(findNode(firstRow, "textName")), "alpha");
    // The guest has no score here, so no neighbourhood row is the guest's.
    for (const auto& rank : shown.nearRanks()) {
        EXPECT_NE(rank->name, data().nickname);
    }
}

TEST_F(MapSessionServerTest, StartSpendsABulbOnTheServerAndOpensTheStage) {
    logInAsGuest();
    const int before = data().bulbCount;
    ASSERT_GT(before, 0);
    openMap();
    WorldMapScene& shown = enterStage(0);
    pressStart(shown);
    ASSERT_TRUE(settle());
    // The count is the one the server answered with after taking the bulb.
    EXPECT_EQ(data().bulbCount, before - 1);
    EXPECT_EQ(soundsPlayed("fx_select"), 2U);  // the stage, then the bulb spent
    // The loading screen of the stage follows.
    ASSERT_TRUE(stepUntil([&] { return screenLayerOf<LoadingScene>(driver().scene()); }));
}

TEST_F(MapSessionServerTest, WithNoBulbLeftOnTheServerTheNoticeShowsAndTheMapComesBack) {
    logInAsGuest();
    for (int spent = 0; spent < kBulbCap; ++spent) {
        spendBulb();
    }
    openMap();
    WorldMapScene& shown = enterStage(0);
    pressStart(shown);
    ASSERT_TRUE(settle());
    driver().step();
    EXPECT_EQ(shown.popupNode(), nullptr);
    kite::Node* notice = shown.getChildByName("noBulbNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(screenLayerOf<WorldMapScene>(driver().scene()), &shown);
    EXPECT_FALSE(shown.isMapEnabled());
    shown.selectInBuySuccess(findWidget(notice, "buttonConfirm") != nullptr
                                 ? findWidget(notice, "buttonConfirm")
                                 : kite::Widget::create().get(),
                             kite::TouchEventType::Ended);
    EXPECT_TRUE(shown.isMapEnabled());
}

TEST_F(MapSessionServerTest, BackFromAStageTheMapStandsOnItAndTheStartStoryIsNotToldAgain) {
    logInAsGuest();
    data().clearedStages = 0;
    data().nowStage = 0;
    openMap();
    WorldMapScene& first = *map();
    const kite::WeakPtr<WorldMapScene> firstMap(&first);
    data().introSeen[0] = false;
    tap(first.stageButtons()[0].get());
    ASSERT_NE(first.getChildByTag(kDialogLayerTag), nullptr);
    // Through the story: each touch completes the line or moves on.
    ASSERT_TRUE(stepUntil([&] {
        if (first.getChildByTag(kDialogLayerTag) != nullptr) {
            driver().tap({600.0F, 1300.0F});
        }
        return first.popupNode() != nullptr;
    })) << server.log();
    stepSeconds(0.5F);
    pressStart(first);
    ASSERT_TRUE(
        stepUntil([&] { return screenLayerOf<GameScene>(driver().scene()) != nullptr; }, 30));
    // The fade into the stage has ended.
    ASSERT_TRUE(stepUntil([&] {
        return dynamic_cast<kite::TransitionFade*>(driver().scene()) == nullptr &&
               screenLayerOf<GameScene>(driver().scene()) != nullptr;
    }));
    stepSeconds(0.5F);
    // The stage is left as its pause popup's exit leaves it.
    screenLayerOf<GameScene>(driver().scene())->leaveToWorldMap();
    ASSERT_TRUE(stepUntil([&] {
        return dynamic_cast<kite::TransitionFade*>(driver().scene()) == nullptr &&
               screenLayerOf<WorldMapScene>(driver().scene()) != nullptr;
    }));
    WorldMapScene& back = *map();
    EXPECT_FALSE(firstMap.lock());  // a map built anew, not the one left
    EXPECT_EQ(data().nowStage, 0);
    EXPECT_NEAR(back.currentMark()->getPositionX(), back.stageNodes()[0]->getPositionX(), 0.01F);
    tap(back.stageButtons()[0].get());
    EXPECT_EQ(back.getChildByTag(kDialogLayerTag), nullptr);
    ASSERT_TRUE(stepUntil([&] { return back.popupNode() != nullptr; })) << server.log();
}

}  // namespace
}  // namespace quibo::testing

#endif
