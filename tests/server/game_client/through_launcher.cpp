// The developer launcher's log-in before a stage, against the real quibo_server: a guest by
// default, a member with a password, and what happens when the log-in cannot be had.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/app_fixture.hpp"
#include "app/internet_error_layer.hpp"
#include "app/loading_scene.hpp"
#include "app/scene_flow.hpp"
#include "data/game_data.hpp"
#include "net/plumo_network.hpp"
#include "net/server_settings.hpp"
#include "server_fixture.hpp"
#include "server_process.hpp"
#include "stage/game_scene.hpp"

namespace quibo::server::testing {
namespace {

using nlohmann::json;

// Plays the client's launcher path against a server process that is started afresh for each test.
// SetUp points the client at that server through a settings file, launchStage steps frames until
// the loading scene is up, and stepToStage goes on to the stage itself. The tests then compare
// three views: the client's GameData singleton, the log lines, and what the server answers when it
// is called directly. The client's state lives in singletons, so PlumoNetwork has to be destroyed
// before the rest is torn down, and between two launches within one test.
class LaunchLoginTest : public quibo::testing::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(server.start()) << server.log();
        // Values inherited from the environment of the test run must not reach the client, so that
        // the settings file below decides which server it talks to.
        for (const char* name :
             {kServerUrlVariable, kAutoLoginPassCodeVariable, kServerCaFileVariable}) {
            unsetenv(name);
        }
        // The server has to be running already, because the file carries its port. The temporary
        // stream closes at the end of the statement, so the settings are complete on disk before a
        // client is launched.
        std::filesystem::create_directories(userFolder());
        std::ofstream(userFolder() / kServerSettingsFileName)
            << json{{"baseUrl", "http://127.0.0.1:" + std::to_string(server.port())}}.dump();
        writeWarningScene();
    }
    void TearDown() override {
        // The client goes first so no reply can arrive into a half torn-down run.
        PlumoNetwork::destroyInstance();
        AppTest::TearDown();
    }

    // Launches stage 12 as `account` and steps until its loading screen runs.
    LoadingScene* launchStage(const LaunchAccount& account) {
        kite::testing::Driver& run = launch({.language = "en", .stage = 12, .account = account});
        EXPECT_EQ(LoadingScene::fromScene(run.scene()), nullptr) << "the log-in comes first";
        // The limit is in real time, not in frames, because the log-in reply comes from another
        // process and the number of frames that pass meanwhile is not fixed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (LoadingScene::fromScene(run.scene()) == nullptr &&
               std::chrono::steady_clock::now() < deadline) {
            run.step();
        }
        LoadingScene* loading = LoadingScene::fromScene(run.scene());
        // These checks are non-fatal because gtest's ASSERT macros need a void function. That is
        // why the null case is guarded by hand before loadingType is read.
        EXPECT_NE(loading, nullptr) << "the stage never opened";
        if (loading != nullptr) {
            EXPECT_EQ(loading->loadingType(), LOADING_GAME);
        }
        const GameData* data = GameData::getInstance();
        EXPECT_EQ(data->nowStage, 12);
        EXPECT_EQ(data->nowLand, 1);
        EXPECT_FALSE(overlayShown());
        return loading;
    }
    // Looks at the direct children of the current scene only; a layer nested deeper would not be
    // found.
    bool overlayShown() {
        const auto& children = driver().scene()->getChildren();
        return std::any_of(children.begin(), children.end(), [](const auto& child) {
            return dynamic_cast<InternetErrorLayer*>(child.get()) != nullptr;
        });
    }
    // Needs exactly one line with this prefix, so a missing message and a repeated one both fail.
    // What follows the prefix is left open.
    bool loggedStarting(std::string_view start) const {
        return std::count_if(log.begin(), log.end(), [start](const std::string& line) {
                   return line.starts_with(start);
               }) == 1;
    }
    // Steps until the stage itself runs; null if it does not within a few seconds.
    GameScene* stepToStage() {
        for (int frame = 0; frame < 300; ++frame) {
            if (auto* game = screenLayerOf<GameScene>(driver().scene())) {
                return game;
            }
            driver().step();
        }
        return nullptr;
    }

    // As the server runs by default: the stage's requests need the launcher's session.
    ServerProcess server{{"--autologin-code", kPassCode, "--trusted-network", "off"}};
};

TEST_F(LaunchLoginTest, ByDefaultTheStagePlaysAsANewGuestOfTheServer) {
    launchStage(LaunchAccount{});
    const GameData* data = GameData::getInstance();
    ASSERT_FALSE(data->userId.empty());
    EXPECT_TRUE(data->isGuest);
    EXPECT_EQ(data->bulbCount, 5);
    EXPECT_EQ(stored().getString("ID"), data->userId);
    EXPECT_TRUE(loggedStarting("launcher: logged in as a guest; opening stage 12"));
    // The server knows the account the stage's requests will name.
    const Answer record =
        server.call("/login/?id=" + encode(data->userId) + "&passwd=" + encode(kPassCode));
    EXPECT_EQ(record.body.value("IS_GUEST", false), true) << record.text;
    // The account ID must stay out of every log line, although the launcher does report that a
    // guest logged in.
    for (const auto& line : log) {
        EXPECT_EQ(line.find(data->userId), std::string::npos) << line;
    }
}

TEST_F(LaunchLoginTest, AMembersItemUsedOnTheLaunchedStageReachesTheServer) {
    // The password holds an ampersand and a space on purpose: unless the client encodes them, the
    // ampersand would end the passwd parameter early and the log-in would fail.
    const Answer made =
        server.call("/signup/?id=mina&passwd=" + encode("p& w1") + "&nickname=Mina&avatar=2");
    ASSERT_EQ(made.status, 200);
    // All the counts sent are 0, yet the log-in below expects five arrows, so they must come from
    // the product arrow_5 and not from the request.
    ASSERT_EQ(server
                  .callAs("/buy_item/?id=mina&item_arrow=0&item_clock=0&item_glasses=0"
                          "&item_bomb=0&bulb=0&product_id=arrow_5&price=1.00&device=ANDROID",
                          made.body.value("SESSION_TOKEN", ""))
                  .status,
              200);
    launchStage(LaunchAccount{"mina", "p& w1"});
    const GameData* data = GameData::getInstance();
    EXPECT_EQ(data->userId, "mina");
    EXPECT_EQ(data->nickname, "Mina");
    EXPECT_FALSE(data->isGuest);
    EXPECT_EQ(data->itemCounts, (std::vector<int>{5, 0, 0, 0}));
    EXPECT_FALSE(PlumoNetwork::getInstance()->sessionToken().empty()) << "the launcher's session";
    EXPECT_TRUE(loggedStarting("launcher: logged in as the given account; opening stage 12"));
    // Checks both the plain password and the start of its percent-encoded form, since a logged
    // request URL would show the latter.
    for (const auto& line : log) {
        EXPECT_EQ(line.find("p& w1"), std::string::npos) << line;
        EXPECT_EQ(line.find("p%26"), std::string::npos) << line;
    }

    GameScene* game = stepToStage();
    ASSERT_NE(game, nullptr);
    game->useItem(0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Frames must keep running until no request is pending. Otherwise the server could be asked
    // for the counts before the item use arrives and still answer 5 instead of 4.
    while (PlumoNetwork::getInstance()->pendingRequests() > 0 &&
           std::chrono::steady_clock::now() < deadline) {
        driver().step();
    }
    EXPECT_FALSE(overlayShown());
    const Answer record = server.call("/login/?id=mina&passwd=" + encode(kPassCode));
    EXPECT_EQ(record.body["ITEM_COUNT"], json::array({4, 0, 0, 0})) << record.text;
}

TEST_F(LaunchLoginTest, WithoutALogInTheStageStillOpensWithNoOneLoggedIn) {
    ASSERT_EQ(server.call("/signup/?id=mina&passwd=right&nickname=Mina&avatar=2").status, 200);
    struct Case {
        const char* name;
        LaunchAccount account;
        bool serverUp;
        const char* line;
    };
    // The order matters: the second case kills the server and nothing starts it again, so a case
    // that needs the server must come before it.
    const Case cases[] = {
        {"a wrong password",
         {"mina", "wrong"},
         true,
         "launcher: the server refused the log-in (wrong ID or password?); stage 12 opens"},
        {"no server", {}, false, "launcher: no log-in as a guest: the server did not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.serverUp) {
            server.kill();
        }
        // loggedStarting wants exactly one match, so lines from the previous case must not be
        // counted.
        log.clear();
        launchStage(c.account);
        EXPECT_TRUE(GameData::getInstance()->userId.empty());
        EXPECT_TRUE(loggedStarting(c.line));
        // The stage's requests are refused at home: no warning ends the game.
        GameScene* game = stepToStage();
        ASSERT_NE(game, nullptr);
        game->useItem(1);
        driver().stepFrames(5);
        EXPECT_FALSE(overlayShown());
        // Both singletons go, so the next case starts without the session or player data of this
        // one.
        PlumoNetwork::destroyInstance();
        GameData::destroyInstance();
    }
}

}  // namespace
}  // namespace quibo::server::testing
