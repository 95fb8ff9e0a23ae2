#pragma once
// The map against the real game server as it runs by default (sessions and play tickets): a
// fresh guest logged in through the game's own client, the bulb that opens a play's ticket,
// and the account read back as the server keeps it.

#include <optional>
#include <string>

#include "server_process.hpp"
#include "title/user_record.hpp"
#include "worldmap/result_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {

using quibo::server::testing::encode;

class ResultServerTest : public ResultTest {
  protected:
    ResultServerTest() : server({"--trusted-network", "off"}) {}

    void SetUp() override {
        ResultTest::SetUp();
        ASSERT_TRUE(server.start()) << server.log();
        ensureEngine({{"baseUrl", "http://127.0.0.1:" + std::to_string(server.port())}});
        logInAsGuest();
    }

    // A guest of the server, logged in through the game's own client (which keeps the
    // session); the record's auto-login token lets the test read the account back.
    void logInAsGuest() {
        std::optional<std::string> record;
        ASSERT_TRUE(PlumoNetwork::getInstance()->sendForReply(
            "GUEST_LOGIN", {},
            [&](std::optional<std::string> reply) { record = std::move(reply); }));
        ASSERT_TRUE(stepUntil([&] { return record.has_value(); })) << server.log();
        applyUserRecord(*record);
        token = json::parse(*record).value("AUTOLOGIN_TOKEN", "");
        ASSERT_FALSE(data().userId.empty());
        ASSERT_FALSE(token.empty());
    }

    // The bulb that opens the server's ticket for one play, as Start spends it.
    void spendBulb() {
        bool answered = false;
        ASSERT_TRUE(PlumoNetwork::getInstance()->sendForReply(
            "USE_BULB", {data().userId}, [&](std::optional<std::string>) { answered = true; }));
        ASSERT_TRUE(stepUntil([&] { return answered; }));
    }

    bool settle() {
        return stepUntil([] { return PlumoNetwork::getInstance()->pendingRequests() == 0; });
    }

    // The account as the server keeps it.
    json account() {
        const auto answer =
            server.call("/login/?id=" + encode(data().userId) + "&passwd=" + encode(token));
        EXPECT_EQ(answer.status, 200) << answer.text;
        return answer.body;
    }

    quibo::server::testing::ServerProcess server;
    std::string token;
};

}  // namespace quibo::testing

#endif
