// The card game's prize against the real game server on 127.0.0.1: after a cleared stage
// the item the box gives is added on the client and reported, and the server's count rises.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "minigames/minigame_fixture.hpp"
#include "net/plumo_network.hpp"
#include "server_process.hpp"
#include "title/user_record.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

using quibo::server::testing::encode;

constexpr const char* kItemKeys[] = {"item_arrow", "item_clock", "item_glasses", "item_bomb"};

class PairingServerTest : public MiniGameTest {
  protected:
    // As the server runs by default: a prize only after a cleared play, with a session.
    PairingServerTest() : server({"--trusted-network", "off"}) {}

    void SetUp() override {
        MiniGameTest::SetUp();
        ASSERT_TRUE(server.start()) << server.log();
        startEngine({{"baseUrl", "http://127.0.0.1:" + std::to_string(server.port())}});
    }

    void logInAsGuest() {
        std::optional<std::string> record;
        ASSERT_TRUE(PlumoNetwork::getInstance()->sendForReply(
            "GUEST_LOGIN", {},
            [&](std::optional<std::string> reply) { record = std::move(reply); }));
        ASSERT_TRUE(stepUntil([&] { return record.has_value(); })) << server.log();
        applyUserRecord(*record);
        ASSERT_FALSE(data().userId.empty());
    }
    std::string session() const { return Globals::getInstance()->loadSessionToken(); }

    // The player clears stage 1 on the server, which is what makes a prize due.
    void clearFirstStage() {
        ASSERT_EQ(server.callAs("/use_bulb/?id=" + encode(data().userId), session()).status, 200);
        const StageData& rule = *data().stageList.at(0);
        const auto cleared =
            server.callAs("/stage_clear/?nickname=" + encode(data().nickname) + "&stage=1&score=" +
                              std::to_string(rule.starScores.back() + 10) + "&star=3&invention=0",
                          session());
        ASSERT_EQ(cleared.status, 200) << cleared.text;
        ASSERT_TRUE(cleared.body.value("SUCCESS", false)) << cleared.text;
    }
    // The server's count of an item, read from its refusal of a prize that is not due.
    int serverCount(int item) {
        const auto answer = server.callAs(
            "/plus_item/?id=" + encode(data().userId) + "&item=" + kItemKeys[item], session());
        EXPECT_FALSE(answer.body.value("SUCCESS", true)) << answer.text;
        return answer.body.at("ITEM_COUNT").at(static_cast<std::size_t>(item)).get<int>();
    }

    quibo::server::testing::ServerProcess server;
};

TEST_F(PairingServerTest, WithoutAClearedPlayTheServerGivesNoPrize) {
    logInAsGuest();
    PairingGameScene& game = openPairing();
    untilPlaying();
    winCards();
    stepSeconds(1.6F);
    tap(game.getBoxes()[2].get());
    const int item = game.getPrizeItem();
    ASSERT_GE(item, 0);
    ASSERT_TRUE(stepUntil([] { return PlumoNetwork::getInstance()->pendingRequests() == 0; }));
    EXPECT_EQ(serverCount(item), 0);
    stepSeconds(2.1F);
    EXPECT_TRUE(pairingClosed());
}

TEST_F(PairingServerTest, AWonGameReportsItsPrizeAndTheServerKeepsIt) {
    logInAsGuest();
    clearFirstStage();
    PairingGameScene& game = openPairing();
    untilPlaying();
    winCards();
    stepSeconds(1.6F);
    const std::vector<int> before = data().itemCounts;
    tap(game.getBoxes()[0].get());
    const int item = game.getPrizeItem();
    ASSERT_GE(item, 0);
    EXPECT_EQ(data().itemCounts[static_cast<std::size_t>(item)],
              before[static_cast<std::size_t>(item)] + 1);
    ASSERT_TRUE(stepUntil([] { return PlumoNetwork::getInstance()->pendingRequests() == 0; }))
        << server.log();
    EXPECT_EQ(serverCount(item), before[static_cast<std::size_t>(item)] + 1) << server.log();
    stepSeconds(2.1F);
    EXPECT_TRUE(pairingClosed());
    EXPECT_TRUE(map()->isMapEnabled());
}

}  // namespace
}  // namespace quibo::testing

#endif
