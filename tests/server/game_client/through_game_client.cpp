// The game's own server client (PlumoNetwork, with the engine headless) against the real
// quibo_server: every TYPE of the catalogue goes out as the game builds it and its reply comes
// back as the game's screens receive it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/globals.hpp"
#include "app/host_bridge.hpp"
#include "app/internet_error_layer.hpp"
#include "app/scene_flow.hpp"
#include "kite/audio/audio_engine.hpp"
#include "kite/core/director.hpp"
#include "kite/core/scene.hpp"
#include "kite/testing/driver.hpp"
#include "net/plumo_network.hpp"
#include "net/reply_json.hpp"
#include "net/server_settings.hpp"
#include "server_fixture.hpp"
#include "server_process.hpp"
#include "support/client_game_fixture.hpp"
#include "title/title_scene.hpp"

namespace quibo::server::testing {
namespace {

using nlohmann::json;

// Runs the game's network client against a live server process and checks what comes back through
// the client's own events, overlays and saved session. The host stub reports a working connection
// and ignores requests to show anything, so no platform is needed. A test sends a TYPE with its
// arguments, frames are stepped until no request is pending, and the reply event's text is parsed
// for the checks. The derived fixtures start the server with other options to bring about expired
// sessions, rate limits and a full hash queue.
class QuietHost final : public HostBridge {
  public:
    int isInternetConnected() override { return 1; }
    void drawActivity() override {}
    void hideActivity() override {}
    void drawExitPopup(const std::string& /*title*/, const std::string& /*message*/) override {}
};

class GameClientTest : public quibo::testing::ClientGame {
  protected:
    // A derived fixture's list replaces this default and is not added to it, so one that still
    // needs the pass code must name it again.
    explicit GameClientTest(std::vector<std::string> extra = {"--autologin-code", kPassCode})
        : server(std::move(extra)) {}

    void SetUp() override {
        FreshGame::SetUp();
        // The server has to be up before the client starts, because its port goes into the
        // client's baseUrl. A failure here also keeps the test body from running.
        ASSERT_TRUE(server.start()) << server.log();
        startClient(std::make_unique<QuietHost>(),
                    {{"baseUrl", "http://127.0.0.1:" + std::to_string(server.port())},
                     {"autoLoginPassCode", kPassCode}});
    }

    // Sends as a screen does and waits for the reply event of the same TYPE.
    json send(const char* type, const std::vector<std::string>& arguments) {
        // The listener is not removed when send returns, so it shares ownership of the string. A
        // later event of the same TYPE then writes to memory that is still alive, and each call
        // reads its own string.
        auto text = std::make_shared<std::string>();
        auto& events = driver().director().getEventDispatcher();
        events.addCustomEventListener(
            type, [text](kite::EventCustom& event) { *text = PlumoNetwork::replyText(event); });
        PlumoNetwork::getInstance()->sendData(type, arguments);
        waitForReplies();
        EXPECT_EQ(overlays(), 0) << type << ": the connection-error overlay came up";
        EXPECT_FALSE(text->empty()) << type << ": no reply event";
        const json reply = json::parse(*text, nullptr, false);
        EXPECT_EQ(reply.value("TYPE", ""), type) << *text;
        return reply;
    }
    // Replies are handled as frames are stepped, so blocking here without stepping would not bring
    // them in. After ten seconds the loop gives up without a failure of its own; the callers'
    // checks on the reply catch that.
    void waitForReplies() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (PlumoNetwork::getInstance()->pendingRequests() > 0 &&
               std::chrono::steady_clock::now() < deadline) {
            driver().step();
        }
    }
    ServerProcess server;
};

TEST_F(GameClientTest, SignUpLogInAndAutoLogin) {
    EXPECT_TRUE(succeeded(send("ID_CHECK", {"mina"})));
    EXPECT_TRUE(succeeded(send("NICKNAME_CHECK", {"하늘바다"})));
    // The password holds an ampersand and a space, which would cut or break a query string if sent
    // unencoded. The log-in with the same text, and the refusal of one differing in its last
    // character, show that it arrives whole.
    const json signedUp = send("SIGNUP", {"mina", "p& w1", "하늘바다", "3"});
    ASSERT_TRUE(succeeded(signedUp)) << signedUp;
    EXPECT_EQ(signedUp["NICKNAME"], "하늘바다");
    EXPECT_FALSE(succeeded(send("ID_CHECK", {"mina"})));
    EXPECT_TRUE(succeeded(send("LOGIN", {"mina", "p& w1"})));
    EXPECT_FALSE(succeeded(send("LOGIN", {"mina", "p& w2"})));
    // The client's pass code stands in for the password here; it works because the server was
    // started with the same code.
    const json automatic =
        send("LOGIN", {"mina", PlumoNetwork::getInstance()->autoLoginPassCode()});
    EXPECT_TRUE(succeeded(automatic)) << automatic;
}

TEST_F(GameClientTest, EveryOtherTypeAsTheGameSendsIt) {
    const json guest = send("GUEST_LOGIN", {});
    const std::string id = guest["ID"];
    const std::string nick = guest["NICKNAME"];
    EXPECT_EQ(send("USE_BULB", {id})["BULB_COUNT"], 4);
    // Asking straight after the spend adds nothing, as no charge period has passed: the count
    // stays at 4.
    EXPECT_EQ(send("PLUS_BULB", {id})["BULB_COUNT"], 4);
    EXPECT_TRUE(succeeded(send("STAGE_CLEAR", {nick, "1", "3400", "2", "1"})));
    const json ranking = send("RANKING", {nick, "1"});
    // A row holds nickname, rank, score and avatar. The avatar is 0 for this guest, and 2 in the
    // session test, where the player signs up with 2.
    EXPECT_EQ(ranking["TOP_3"], json::array({json::array({nick, 1, 3400, 0})}));
    EXPECT_EQ(send("PLUS_ITEM", {id, "Glasses"})["ITEM_COUNT"], json::array({0, 0, 1, 0}));
    EXPECT_TRUE(succeeded(send("USE_ITEM", {id, "item_glasses"})));
    // The product decides what is granted, not the amounts sent along: bomb_10 gives 10 bombs and
    // no arrows, although 99 of each was asked for.
    const json bought =
        send("BUY_ITEM", {id, "99", "99", "99", "99", "99", "bomb_10", "1.5", "ANDROID"});
    EXPECT_EQ(bought["BOMB_COUNT"], 10);
    EXPECT_EQ(bought["ARROW_COUNT"], 0);
    EXPECT_FALSE(succeeded(send("SPECIAL_PACK", {})));
    EXPECT_TRUE(succeeded(send("SET_CLEAR", {id})));
    // From here on the account goes by its new ID, so the reset below names mina and not the
    // guest's ID.
    const json joined = send("GUEST_JOIN", {id, "mina", "pw12", "별빛여행", "2"});
    EXPECT_EQ(joined["ID"], "mina");
    EXPECT_EQ(joined["NICKNAME"], "별빛여행");
    // A reset clears the stage progress but leaves the items: the 10 bombs bought above are still
    // at index 3.
    const json reset = send("RESET", {"mina"});
    EXPECT_EQ(reset["STAGE_CLEAR"], 0);
    EXPECT_EQ(reset["ITEM_COUNT"][3], 10);
}

// The server as it runs by default: nothing about an account without its session.
class SessionClientTest : public GameClientTest {
  protected:
    SessionClientTest() : GameClientTest({"--trusted-network", "off"}) {}
};

TEST_F(SessionClientTest, AWholeSessionCarriesTheHeader) {
    EXPECT_TRUE(network().sessionToken().empty());
    ASSERT_TRUE(succeeded(send("SIGNUP", {"mina", "pw12", "별빛여행", "2"})));
    const json loggedIn = send("LOGIN", {"mina", "pw12"});
    ASSERT_TRUE(succeeded(loggedIn)) << loggedIn;
    // The token from the log-in reply must be the one in use, and the saved copy must match it, or
    // the next run would start with a different session.
    EXPECT_EQ(network().sessionToken(), loggedIn["SESSION_TOKEN"]);
    EXPECT_EQ(Globals::getInstance()->loadSessionToken(), network().sessionToken())
        << "kept for the next run";
    EXPECT_TRUE(succeeded(send("RANKING", {"별빛여행", "1"})));
    EXPECT_TRUE(succeeded(send("USE_BULB", {"mina"})));
    EXPECT_TRUE(succeeded(send("STAGE_CLEAR", {"별빛여행", "1", "3400", "2", "0"})));
    EXPECT_EQ(send("RANKING", {"별빛여행", "1"})["TOP_3"],
              json::array({json::array({"별빛여행", 1, 3400, 2})}));
    // Having no arrows is an ordinary refusal, which reaches the screen as a reply and raises no
    // overlay.
    EXPECT_FALSE(succeeded(send("USE_ITEM", {"mina", "item_arrow"}))) << "none yet";
    const json bought =
        send("BUY_ITEM", {"mina", "0", "0", "0", "0", "0", "arrow_5", "1.0", "ANDROID"});
    // The amounts sent are all 0, yet arrow_5 grants 5; the one use that follows leaves 4.
    EXPECT_EQ(bought["ARROW_COUNT"], 5);
    EXPECT_EQ(send("USE_ITEM", {"mina", "item_arrow"})["ITEM_COUNT"], json::array({4, 0, 0, 0}));
    EXPECT_EQ(overlays(), 0);
}

TEST_F(SessionClientTest, AnEndedSessionLeadsBackToTheLogIn) {
    const json guest = send("GUEST_LOGIN", {});
    const std::string id = guest.value("ID", "");
    ASSERT_FALSE(network().sessionToken().empty());
    // Mid-game the server forgets the session: a month passes unused.
    ASSERT_EQ(server.call("/test/advance_clock?seconds=" + std::to_string(31 * 86400)).status, 200);
    // send() is not used here because it expects a reply event, and this request must produce
    // none. The listener only records whether one came.
    auto& events = driver().director().getEventDispatcher();
    bool replied = false;
    events.addCustomEventListener("USE_BULB", [&replied](kite::EventCustom&) { replied = true; });
    ASSERT_TRUE(network().sendData("USE_BULB", {id}));
    waitForReplies();
    for (int frame = 0; frame < 90; ++frame) {
        driver().step();  // through the fade
    }
    EXPECT_FALSE(replied) << "no screen hears of the refused request";
    EXPECT_EQ(overlays(), 0) << "not the overlay that ends the game";
    EXPECT_NE(screenLayerOf<TitleScene>(driver().director().getRunningScene()), nullptr)
        << "back at the title";
    // Both the token in memory and the saved one must go, or the ended session would be offered
    // again on the next run.
    EXPECT_TRUE(network().sessionToken().empty());
    EXPECT_TRUE(Globals::getInstance()->loadSessionToken().empty());
}

class SlowDownClientTest : public GameClientTest {
  protected:
    // With one check allowed per minute, the second ID_CHECK is over the limit even though it asks
    // about another ID.
    SlowDownClientTest()
        : GameClientTest({"--trusted-network", "off", "--checks-per-minute", "1"}) {}
};

TEST_F(SlowDownClientTest, ASlowDownIsANoticeAndARefusalNotTheEnd) {
    EXPECT_TRUE(succeeded(send("ID_CHECK", {"mina"})));
    const json refused = send("ID_CHECK", {"joon"});  // no overlay, and the screen hears back
    EXPECT_FALSE(succeeded(refused)) << refused;
    EXPECT_NE(driver().director().getRunningScene()->getChildByName("tooManyRequestsNotice"),
              nullptr);
    // The notice has to vanish from stepped frames alone, with no input from the player.
    for (int frame = 0; frame < 240; ++frame) {
        driver().step();
    }
    EXPECT_EQ(driver().director().getRunningScene()->getChildByName("tooManyRequestsNotice"),
              nullptr)
        << "it goes by itself";
}

// One slow hash worker and a queue of one: two log-ins of other players fill it, and the
// game's own log-in is told to come back in a second.
class BusyHashClientTest : public GameClientTest {
  protected:
    // The process ID in the name keeps test processes running side by side from overwriting or
    // removing each other's file.
    static std::filesystem::path configFile() {
        return std::filesystem::temp_directory_path() /
               ("quibo_busy_" + std::to_string(::getpid()) + ".json");
    }
    static std::string writeConfig() {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed to the server.
        std::ofstream(configFile()) << R"({"hash_queue_limit": 1, "hash_passes": 64})";
        return configFile().string();
    }
    // writeConfig is static because it runs while the base's arguments are built, before any part
    // of the fixture exists. The file is therefore in place when SetUp starts the server.
    BusyHashClientTest()
        : GameClientTest(
              {"--config", writeConfig(), "--hash-threads", "1", "--autologin-code", kPassCode}) {}
    ~BusyHashClientTest() override { std::filesystem::remove(configFile()); }

    // As send(), but a frame takes its real time: the server is busy in real seconds, so the
    // client's wait before asking again must pass in them too.
    json sendInRealTime(const char* type, const std::vector<std::string>& arguments) {
        auto text = std::make_shared<std::string>();
        driver().director().getEventDispatcher().addCustomEventListener(
            type, [text](kite::EventCustom& event) { *text = PlumoNetwork::replyText(event); });
        PlumoNetwork::getInstance()->sendData(type, arguments);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (PlumoNetwork::getInstance()->pendingRequests() > 0 &&
               std::chrono::steady_clock::now() < deadline) {
            driver().step();
            // About 60 frames a second, so time counted in frames keeps close to the time the
            // server spends hashing.
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        EXPECT_EQ(overlays(), 0) << type << ": the connection-error overlay came up";
        // If no reply came before the deadline the text is empty, and the parse gives a discarded
        // value instead of throwing.
        return json::parse(*text, nullptr, false);
    }
};

TEST_F(BusyHashClientTest, ABusyServerIsAskedAgainNotTheEnd) {
    for (const char* id : {"mina", "joon", "hana"}) {
        const std::string made =
            std::string("/signup/?id=") + id + "&passwd=right1&nickname=" + id + "nick&avatar=0";
        // These sign-ups run one after another, each answered before the next is sent, so they do
        // not fill the queue themselves.
        ASSERT_EQ(server.call(made).status, 200);
    }
    std::vector<std::thread> others;
    for (const char* id : {"joon", "hana"}) {
        // The id is captured by value, since the loop variable changes while the thread may still
        // be starting.
        others.emplace_back(
            [this, id] { server.call(std::string("/login/?id=") + id + "&passwd=right1"); });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // both reach the server
    const json reply = sendInRealTime("LOGIN", {"mina", "right1"});
    // Joined before the checks: a thread destroyed while still joinable would end the whole test
    // program.
    for (std::thread& t : others) {
        t.join();
    }
    EXPECT_TRUE(succeeded(reply)) << reply;
    // A log-in accepted at the first try would satisfy the check above as well, so the log must
    // show that a 503 was really given.
    EXPECT_NE(server.log().find("POST /login/ 503"), std::string::npos)
        << "the queue was not full: nothing was tried again";
}

}  // namespace
}  // namespace quibo::server::testing
