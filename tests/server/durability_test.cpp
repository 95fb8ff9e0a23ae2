// Running for long: the write-ahead log stays under its threshold while writes keep coming, a
// backup taken under that load is whole, a disk that fills up fails only the writes (reads go
// on, rankings keep what was committed, everything recovers once there is room again), and
// /health tells whether the database can be written.

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "server_fixture.hpp"

namespace quibo::server::testing {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr long long kWalThreshold = 64 * 1024;

long long fileSize(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : static_cast<long long>(size);
}

// Polls `done` until it holds or `limit` passes.
template <class Done>
bool within(std::chrono::milliseconds limit, Done done) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// One keep-alive connection, as a game client keeps it: requests follow each other with no
// new connection in between, so the server's batches follow each other too.
class KeepAlive {
  public:
    explicit KeepAlive(std::uint16_t port)
        : curl_(curl_easy_init()), base_("http://127.0.0.1:" + std::to_string(port)) {
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &KeepAlive::collect);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &text_);
    }
    ~KeepAlive() { curl_easy_cleanup(curl_); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

    // The status (0 without an answer); the body is dropped.
    long post(const std::string& pathAndQuery) {
        text_.clear();
        const std::string url = base_ + pathAndQuery;
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        long status = 0;
        if (curl_easy_perform(curl_) == CURLE_OK) {
            curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        }
        return status;
    }

  private:
    static std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
        static_cast<std::string*>(target)->append(data, size * count);
        return size * count;
    }
    CURL* curl_;
    std::string base_;
    std::string text_;
};

struct Player {
    std::string id;
    std::string nick;
};

class DurabilityTest : public ServerTest {
  protected:
    DurabilityTest()
        : ServerTest(
              {"--wal-checkpoint-bytes", std::to_string(kWalThreshold), "--io-threads", "2"}) {}

    std::filesystem::path database() const { return server.folder() / "db/server.db"; }
    std::filesystem::path wal() const { return server.folder() / "db/server.db-wal"; }

    Player newPlayer() {
        const json made = guest();
        return {made.value("ID", ""), made.value("NICKNAME", "")};
    }

    // Each thread clears stage 1 with a rising score (every clear writes) until `clears`
    // have been answered or `limit` has passed; `during` runs on this thread meanwhile.
    template <class During>
    int writeLoad(int threads, int clears, std::chrono::seconds limit, During during) {
        std::vector<Player> players;
        for (int i = 0; i < threads; ++i) {
            players.push_back(newPlayer());
        }
        std::atomic<int> answered{0};
        std::atomic<bool> stop{false};
        const auto deadline = Clock::now() + limit;
        std::vector<std::thread> load;
        for (const Player& p : players) {
            load.emplace_back([&, p] {
                KeepAlive connection(server.port());
                for (long long score = 100; !stop && answered < clears && Clock::now() < deadline;
                     ++score) {
                    if (connection.post("/stage_clear/?nickname=" + encode(p.nick) +
                                        "&stage=1&score=" + std::to_string(score) +
                                        "&star=1&invention=0") == 200) {
                        ++answered;
                    }
                }
            });
        }
        during(answered);
        stop = true;
        for (std::thread& t : load) {
            t.join();
        }
        return answered.load();
    }
};

TEST_F(DurabilityTest, TheLogStaysUnderItsThresholdWhileWritesKeepComing) {
    long long largest = 0;
    constexpr int kClears = 10000;
    const int written = writeLoad(8, kClears, std::chrono::seconds(5), [&](std::atomic<int>& n) {
        within(std::chrono::milliseconds(6000), [&] {
            largest = std::max(largest, fileSize(wal()));
            return n >= kClears;
        });
    });
    ASSERT_GE(written, 1000) << "too little load to tell";
    // Each clear adds a frame or more, so the log saw several thresholds' worth in all.
    EXPECT_GT(static_cast<long long>(written) * 1024, 3 * kWalThreshold);
    // Checked after each commit: at most one batch (a few frames per connection) beyond it.
    // Passive checkpoints alone let it reach four times the threshold here.
    EXPECT_LE(largest, kWalThreshold + 32 * 1024) << server.log().substr(0, 3000);
    EXPECT_GT(largest, 0);
}

TEST_F(DurabilityTest, ABackupTakenUnderLoadIsWholeAndHoldsWhatWasCommittedBefore) {
    const Player early = newPlayer();
    ASSERT_TRUE(succeeded(stageClear(early.nick, 1, 777)));
    const auto copy = database().string() + ".backup";
    writeLoad(4, 100000, std::chrono::seconds(20), [&](std::atomic<int>& n) {
        ASSERT_TRUE(within(std::chrono::milliseconds(10000), [&] { return n >= 200; }));
        ::kill(server.pid(), SIGUSR1);
        EXPECT_TRUE(within(std::chrono::milliseconds(15000), [&] {
            return server.log().find("backup written to") != std::string::npos;
        })) << server.log().substr(0, 3000);
        // Writes went on while it was made.
        const int atBackup = n;
        EXPECT_TRUE(within(std::chrono::milliseconds(10000), [&] { return n > atBackup + 50; }));
    });
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_FALSE(std::filesystem::exists(copy + ".tmp"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const auto one = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        std::string value;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
        return value;
    };
    EXPECT_EQ(one("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(one("PRAGMA journal_mode"), "delete") << "a copy is one file of its own";
    EXPECT_EQ(one(("SELECT best_score FROM stage_results JOIN accounts ON id = account_id "
                   "WHERE nickname = '" +
                   early.nick + "'")
                      .c_str()),
              "777");
    EXPECT_GE(std::stoi(one("SELECT COUNT(*) FROM stage_results")), 5);
    sqlite3_close(db);
}

TEST_F(DurabilityTest, AFullDiskFailsOnlyTheWritesAndEverythingRecoversWithRoom) {
    const Player ranked = newPlayer();
    ASSERT_TRUE(succeeded(stageClear(ranked.nick, 1, 5000)));
    const Player writer = newPlayer();
    ASSERT_TRUE(succeeded(stageClear(writer.nick, 1, 100)));
    const auto ranking = [&] {
        return server.call("/ranking/?nickname=" + encode(ranked.nick) + "&stage=1");
    };
    const json topBefore = ranking().body["TOP_3"];

    // No file of the server may grow by a byte: what a full disk looks like to a write.
    ASSERT_TRUE(server.limitFileSize(0));
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    std::atomic<int> writesRefused{0};
    std::thread clears([&] {
        for (long long score = 6000; !stop && score < 6000 + 2000; ++score) {
            const Answer a =
                server.call("/stage_clear/?nickname=" + encode(writer.nick) +
                            "&stage=1&score=" + std::to_string(score) + "&star=1&invention=0");
            ++writes;
            writesRefused += a.status == 500 ? 1 : 0;
        }
    });
    int reads = 0;
    for (; reads < 100 && (reads < 30 || writes < 30); ++reads) {
        const Answer a = ranking();
        ASSERT_EQ(a.status, 200) << "reads in a failed batch get their answers: " << a.text;
    }
    stop = true;
    clears.join();
    // Nothing the failed batches tried stays in the ranking.
    EXPECT_EQ(ranking().body["TOP_3"], topBefore);
    EXPECT_GT(writes, 0);
    EXPECT_EQ(writesRefused, writes) << "every write on a full disk answers 500";
    const Answer unhealthy = server.call("/health");
    EXPECT_EQ(unhealthy.status, 503) << unhealthy.text;
    EXPECT_EQ(unhealthy.body["SUCCESS"], false);

    ASSERT_TRUE(server.limitFileSize(-1));
    EXPECT_TRUE(within(std::chrono::milliseconds(10000), [&] {
        return server.call("/health").status == 200;
    })) << server.log().substr(0, 3000);
    EXPECT_TRUE(succeeded(stageClear(writer.nick, 1, 9000)));
    EXPECT_EQ(ranking().body["TOP_3"][0], json::array({writer.nick, 1, 9000, 0}));
    server.kill();  // nothing acknowledged is lost either
    ASSERT_TRUE(server.start()) << server.log();
    EXPECT_EQ(ranking().body["TOP_3"][0], json::array({writer.nick, 1, 9000, 0}));
    EXPECT_EQ(ranking().body["TOP_3"][1], json::array({ranked.nick, 2, 5000, 0}));
}

// A server whose database cannot be written says so (a read-only file from the start, a full
// disk from the first write that fails), and reads still work.
TEST(HealthTest, ADatabaseThatCannotBeWrittenAnswers503AndReadsGoOn) {
    struct Case {
        const char* name;
        bool needsNonRoot;
    };
    for (const Case c : {Case{"a read-only file", true}, Case{"a full disk", false}}) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) {
            continue;  // the superuser writes a read-only file all the same
        }
        ServerProcess server;
        ASSERT_TRUE(server.start()) << server.log();
        const Answer made = server.call("/guest_login/");
        ASSERT_EQ(server.terminate(), 0);
        const auto file = server.folder() / "db/server.db";
        if (c.needsNonRoot) {
            ::chmod(file.c_str(), 0444);
        }
        ASSERT_TRUE(server.start()) << server.log();
        if (!c.needsNonRoot) {
            ASSERT_TRUE(server.limitFileSize(0));
            EXPECT_EQ(server.call("/plus_item/?id=" + made.body.value("ID", "") + "&item=item_bomb")
                          .status,
                      500);
        }
        const Answer health = server.call("/health");
        EXPECT_EQ(health.status, 503) << health.text << server.log();
        EXPECT_EQ(health.body["STATUS"], "database not writable");
        const Answer read = server.call(
            "/ranking/?nickname=" + encode(made.body.value("NICKNAME", "")) + "&stage=1");
        EXPECT_EQ(read.status, 200) << read.text;
        ::chmod(file.c_str(), 0644);
    }
}

}  // namespace
}  // namespace quibo::server::testing
