// The result popup against the real game server as it runs by default (sessions and play
// tickets): the cleared stage recorded with its score and stars, a replay that keeps the best,
// and the ending's SET_CLEAR answered into the epilogue's loading screen.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/loading_scene.hpp"
#include "server_process.hpp"
#include "title/user_record.hpp"
#include "worldmap/result_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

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
