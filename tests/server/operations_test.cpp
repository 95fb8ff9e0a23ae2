// Operations: a SIGKILL in the middle of a burst keeps every acknowledged result, SIGTERM lets
// the request in flight finish, requests from many connections at once (spread over several
// HTTP threads) change one player's counts exactly, and bad settings stop the server before it
// serves anything.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "server_fixture.hpp"
#include "sqlite_storage.hpp"

namespace quibo::server::testing {
namespace {

using nlohmann::json;

// Runs real server processes under different settings, loads or damages them, and judges the
// outcome by replies, log text and exit status. The fixtures built on ServerTest pass their flags
// to its constructor and find the server running, while the shop and schema tests hold their own
// ServerProcess so that they can change files in its folder before a start. Stopping and starting
// the same ServerProcess keeps its data, which the crash and schema tests rely on. Test threads
// share the server object for calls, and results they leave in plain variables are read only after
// the threads are joined.
class CrashTest : public ServerTest {};

TEST_F(CrashTest, KilledMidBurstKeepsEveryAcknowledgedStageClear) {
    constexpr int kPlayers = 4;
    struct Player {
        std::string id;
        std::string nick;
        // Written only by the one thread that sends for this player and read after that thread is
        // joined, so it needs no lock.
        std::map<int, long long> acked;  // stage -> score acknowledged last
        int furthest = 0;
    };
    std::vector<Player> players(kPlayers);
    for (Player& p : players) {
        const json made = guest();
        p.id = made["ID"];
        p.nick = made["NICKNAME"];
    }
    constexpr int kAcknowledgedBeforeKill = 200;
    std::atomic<int> acknowledged{0};
    std::atomic<int> stopped{0};
    // Runs on one thread per player. The loop count is only an upper bound; the usual end is the
    // first answer without status 200, once the server has been killed.
    const auto clearStages = [&](Player& p) {
        for (int i = 0; i < 100000; ++i) {
            // Stages go up from 1 because a stage opens only after the one before it is cleared.
            // With i = 99 the stage is 100, and i = 100 starts again at stage 1, now with score
            // 1100 instead of 1000.
            const int stage = i % 100 + 1;
            const long long score = 1000 + i;  // rises, so the best is the latest
            const Answer answer =
                server.call("/stage_clear/?nickname=" + p.nick + "&stage=" + std::to_string(stage) +
                            "&score=" + std::to_string(score) + "&star=2&invention=0");
            if (answer.status != 200) {
                return;  // the server is gone
            }
            // Only a clear whose answer arrived is noted. The server may have stored one more that
            // it could not answer, which is why the checks after the restart accept higher values.
            if (succeeded(answer.body)) {
                p.acked[stage] = score;
                p.furthest = std::max(p.furthest, stage);
                ++acknowledged;
            }
        }
    };
    std::vector<std::thread> burst;
    for (Player& p : players) {
        // The init-capture binds to the vector's element, so each thread keeps its own player
        // after the loop moves on. The vector must not grow while the threads run, or these
        // references would dangle.
        burst.emplace_back([&, &p = p] {
            clearStages(p);
            ++stopped;
        });
    }
    // A server that stops answering (or answers too slowly) must fail the test, not hang it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (acknowledged < kAcknowledgedBeforeKill && stopped < kPlayers &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Both counters are copied before the kill, because the kill itself makes the senders stop and
    // would blur the failure message.
    const int acknowledgedAtKill = acknowledged;
    const int stoppedAtKill = stopped;
    server.kill();
    // Joining comes before the fatal check below: an ASSERT that returned with threads still
    // joinable would end the whole test program through std::terminate.
    for (std::thread& t : burst) {
        t.join();
    }
    ASSERT_GE(acknowledgedAtKill, kAcknowledgedBeforeKill)
        << "the burst was not acknowledged within 60 s (" << stoppedAtKill
        << " senders had stopped)";

    ASSERT_TRUE(server.start()) << server.log();
    EXPECT_TRUE(succeeded(ok("/health", "HEALTH")));
    for (const Player& p : players) {
        ASSERT_FALSE(p.acked.empty());
        const json back = record(p.id);
        EXPECT_GE(back["STAGE_CLEAR"].get<int>(), p.furthest) << p.nick;
        for (const auto& [stage, score] : p.acked) {
            // STAR is indexed from 0, so stage 1 is found at index 0.
            EXPECT_EQ(back["STAR"][stage - 1], 2) << p.nick << " stage " << stage;
            const json ranking =
                ok("/ranking/?nickname=" + p.nick + "&stage=" + std::to_string(stage), "RANKING");
            // Without this flag, a ranking that had lost the player's row would pass unnoticed,
            // since the score check runs only on a matching row.
            bool found = false;
            for (const json& row : ranking["NEAR"]) {
                if (row[0] == p.nick) {
                    found = true;
                    EXPECT_GE(row[2].get<long long>(), score) << p.nick << " stage " << stage;
                }
            }
            EXPECT_TRUE(found) << p.nick << " stage " << stage;
        }
    }
}

class ConcurrencyTest : public ServerTest {
  protected:
    // Several HTTP threads let requests for the same player really overlap; with a single one they
    // could simply be handled in turn.
    ConcurrencyTest() : ServerTest({"--autologin-code", kPassCode, "--io-threads", "4"}) {}

    // `clients` connections at once, each sending `each` requests; the successes counted.
    int burst(int clients, int each, const std::string& pathAndQuery) {
        std::atomic<int> successes{0};
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&] {
                for (int i = 0; i < each; ++i) {
                    const Answer answer = server.call(pathAndQuery);
                    EXPECT_EQ(answer.status, 200) << answer.text;
                    successes += succeeded(answer.body) ? 1 : 0;
                }
            });
        }
        for (std::thread& t : threads) {
            t.join();
        }
        return successes;
    }
};

TEST_F(ConcurrencyTest, ManyConnectionsChangeOnePlayersCountsExactly) {
    const std::string id = guest()["ID"];
    // A lost update (two threads reading the same count) would show as a count off by some.
    EXPECT_EQ(burst(8, 10, "/plus_item/?id=" + id + "&item=Arrow"), 80);
    EXPECT_EQ(record(id)["ITEM_COUNT"][0], 80);
    // 8 clients send 12 uses each, 96 in all, against 80 arrows. Exactly 80 may succeed; the other
    // 16 are still answered with status 200 but report failure, and the count stops at 0 instead
    // of going negative.
    EXPECT_EQ(burst(8, 12, "/use_item/?id=" + id + "&item=item_arrow"), 80);
    EXPECT_EQ(record(id)["ITEM_COUNT"][0], 0);
}

class ShutdownTest : public ServerTest {
  protected:
    // Slow hashes, so a log-in is surely still in flight when the signal comes.
    ShutdownTest() : ServerTest({"--hash-passes", "60"}) {}
};

TEST_F(ShutdownTest, SigtermFinishesTheRequestInFlight) {
    ASSERT_TRUE(succeeded(signUp("mina", "right", "nick1")));
    Answer inFlight;
    std::thread client([&] { inFlight = server.call("/login/?id=mina&passwd=right"); });
    // Gives the log-in time to reach the server before the signal. The 60 hash passes are there to
    // make it last longer than this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.sendTerminate();
    // inFlight is written by the client thread, so it may be read only after this join.
    client.join();
    EXPECT_EQ(inFlight.status, 200) << inFlight.text;
    EXPECT_TRUE(succeeded(inFlight.body)) << inFlight.text;
    EXPECT_EQ(server.waitExit(), 0);
    EXPECT_NE(server.log().find("finishing requests in flight"), std::string::npos);
    // A status of 0 stands for a call that got no HTTP answer.
    EXPECT_EQ(server.call("/health").status, 0) << "nothing listens any more";
}

class HashBurstTest : public ServerTest {
  protected:
    // The process ID in the name keeps test processes that run at the same time from overwriting
    // or removing each other's file.
    static std::filesystem::path configFile() {
        return std::filesystem::temp_directory_path() /
               ("quibo_burst_" + std::to_string(::getpid()) + ".json");
    }
    // Written for every test (the destructor removes it), so repeated runs find it too.
    static std::string writeConfig() {
        std::ofstream(configFile())
            << R"({"hash_queue_limit": 1, "hash_threads": 1, "hash_passes": 20})";
        return configFile().string();
    }
    // writeConfig is static because it runs while the base class's arguments are being built,
    // before this object exists. Its stream has closed by the time the base constructor gets the
    // path, so the server reads a complete file.
    HashBurstTest() : ServerTest({"--config", writeConfig(), "--hash-threads", "1"}) {}
    ~HashBurstTest() override { std::filesystem::remove(configFile()); }
};

TEST_F(HashBurstTest, ABurstOfLogInsIsBoundedAndDoesNotHoldUpOtherRequests) {
    // The sign-ups run one after another, each waiting for its answer, so they do not compete for
    // the queue that holds only one.
    ASSERT_TRUE(succeeded(signUp("mina", "right", "nick1")));
    ASSERT_TRUE(succeeded(signUp("joon", "right", "nick2")));
    ASSERT_TRUE(succeeded(signUp("hana", "right", "nick3")));
    // Sized up front so that each thread writes only its own element and the vector never
    // reallocates under them.
    std::vector<Answer> logins(3);
    std::atomic<int> done{0};
    std::vector<std::thread> burst;
    const char* ids[] = {"mina", "joon", "hana"};
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value because the loop variable changes while the threads are
        // starting.
        burst.emplace_back([&, i] {
            logins[static_cast<std::size_t>(i)] =
                server.call(std::string("/login/?id=") + ids[i] + "&passwd=right");
            ++done;
        });
    }
    // While hashes are queued the loop still answers everything else at once.
    const std::string guestId = guest()["ID"];
    EXPECT_TRUE(succeeded(ok("/use_bulb/?id=" + guestId, "USE_BULB")));
    // At least one log-in must still be waiting when both other requests have been answered; had
    // they queued behind the hashes, all three would be done.
    EXPECT_LT(done.load(), 3) << "the other requests did not wait for the hashes";
    for (std::thread& t : burst) {
        t.join();
    }
    int refused = 0;
    for (const Answer& a : logins) {
        if (a.status == 503) {
            ++refused;
            EXPECT_EQ(a.body["TYPE"], "LOGIN");
        } else {
            EXPECT_EQ(a.status, 200);
            EXPECT_TRUE(succeeded(a.body)) << a.text;
        }
    }
    // If the worker has already taken the first log-in, one more fits in the queue and one is
    // refused. If the log-ins arrive before the worker takes the first, the queue is full after
    // one and two are refused.
    EXPECT_GE(refused, 1) << "one worker and a queue of one hold two log-ins at most";
    EXPECT_LE(refused, 2);
}

class ShopTableTest : public ::testing::Test {
  protected:
    // Left unstarted on purpose: its folder already exists, so each test can change the shop table
    // before the server reads it.
    ServerProcess server{{"--autologin-code", kPassCode}};
};

TEST_F(ShopTableTest, ADamagedShopTableRefusesPurchasesButTheRestServes) {
    const auto table = server.folder() / "data/selling/selling.data";
    std::string bytes;
    {
        std::ifstream in(table, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Cut inside the first product: no complete row is left.
    std::ofstream(table, std::ios::binary | std::ios::trunc) << bytes.substr(0, 100);
    ASSERT_TRUE(server.start()) << server.log();
    EXPECT_NE(server.log().find("is damaged"), std::string::npos) << server.log();
    const Answer made = server.call("/guest_login/");
    const std::string id = made.body["ID"];
    const Answer bought = server.call("/buy_item/?id=" + id +
                                      "&item_arrow=5&item_clock=0&item_glasses=0&item_bomb=0"
                                      "&bulb=0&product_id=arrow_5&price=1000.00&device=ANDROID");
    EXPECT_EQ(bought.status, 200);
    // The refusal is in the body, not in the status. The request claims item_arrow=5, yet the
    // count stays 0, so the claimed number is not credited.
    EXPECT_FALSE(succeeded(bought.body));
    EXPECT_EQ(bought.body["ARROW_COUNT"], 0);
}

TEST_F(ShopTableTest, AProductWithoutFiveCountsIsLeftOut) {
    // The first row has three counts and the second has five. Only the second can be bought, and
    // its single arrow comes from the table, as the request below sends item_arrow=0.
    writeShopTable(server.folder() / "data/selling/selling.data",
                   {{0, "5,0,0", 100, "short_row", "X"}, {0, "1,0,0,0,0", 100, "arrow_1", "Y"}});
    ASSERT_TRUE(server.start()) << server.log();
    EXPECT_NE(server.log().find("'short_row' skipped"), std::string::npos) << server.log();
    const std::string id = server.call("/guest_login/").body["ID"];
    const auto buy = [&](const std::string& product) {
        return server.call("/buy_item/?id=" + id +
                           "&item_arrow=0&item_clock=0&item_glasses=0&item_bomb=0&bulb=0"
                           "&product_id=" +
                           product + "&price=1.00&device=ANDROID");
    };
    EXPECT_FALSE(succeeded(buy("short_row").body));
    EXPECT_EQ(buy("arrow_1").body["ARROW_COUNT"], 1);
}

TEST(SchemaTest, MigrationsRunOnceAndANewerSchemaIsRefused) {
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.log();
    // The server must have exited before the test opens its database file directly.
    ASSERT_EQ(server.terminate(), 0);
    const auto file = server.folder() / "db/server.db";
    {
        std::string error;
        auto storage = SqliteStorage::open(file.string(), error);
        ASSERT_TRUE(storage) << error;
        EXPECT_EQ(storage->schemaVersion(), 4);
    }
    ASSERT_TRUE(server.start()) << server.log();
    ASSERT_EQ(server.terminate(), 0);
    std::string log = server.log();
    EXPECT_NE(log.find("migrated to version 1"), std::string::npos);
    // The log still holds the lines of the first start. The first mention of version 4 must also
    // be the last "migrated" in it; a migration repeated by the second start would put another one
    // after it.
    EXPECT_EQ(log.find("migrated to version 4"), log.rfind("migrated"))
        << "an up-to-date file is left alone";

    // The schema version lives in the file header (bytes 60..63, big-endian).
    {
        // Opening for both reading and writing keeps the rest of the database; an output-only
        // stream would truncate it.
        std::fstream db(file, std::ios::in | std::ios::out | std::ios::binary);
        db.seekp(60);
        // 0x63 is 99, the version the refusal below names. The length is given because the literal
        // begins with zero bytes and would count as empty if read as a C string.
        db.write("\0\0\0\x63", 4);
    }
    EXPECT_FALSE(server.start());
    log = server.log();
    EXPECT_NE(log.find("(version 99) is newer than this server knows"), std::string::npos) << log;
}

TEST(SettingsTest, BadSettingsStopTheServerWithAReason) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("quibo_settings_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string notJson = (folder / "bad.json").string();
    std::ofstream(notJson) << "{ port: 1";
    const std::string lowCost = (folder / "low.json").string();
    std::ofstream(lowCost) << R"({"hash_memory_kib": 1024})";
    const std::string database = (folder / "db.sqlite").string();
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    // Each case pairs arguments with a part of the expected message. 70000 is a number and fails
    // on its range, while 80x is not one and fails as a bad value. The last case gives a usable
    // database path and port, so that the bind address is what stops the start.
    const std::vector<Case> cases = {
        {{"--config", notJson}, "is not a JSON object"},
        {{"--config", (folder / "missing.json").string()}, "cannot open settings file"},
        {{"--config", lowCost}, "hash_memory_kib must be a whole number from 19456"},
        {{"--port", "70000"}, "port must be a whole number from 0 to 65535"},
        {{"--port", "80x"}, "bad value: --port"},
        {{"--io-threads", "0"}, "io_threads must be a whole number from 1 to 64"},
        {{"--frobnicate", "1"}, "unknown flag"},
        {{"--autologin-code", "has space"}, "autologin_code must be printable ASCII"},
        {{"--database", database, "--bind", "not-an-address", "--port", "0"}, "bad bind address"},
    };
    for (const Case& c : cases) {
        std::string output;
        // runToExit returns only when the server has ended, so a setting that was wrongly accepted
        // would not come back as a quick failure status.
        const int status = runToExit(c.args, output);
        EXPECT_NE(status, 0) << output;
        EXPECT_NE(output.find(c.reason), std::string::npos) << output;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quibo::server::testing
