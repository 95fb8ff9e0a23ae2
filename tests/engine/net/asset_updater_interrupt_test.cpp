// An update cut short (a corrupt package, a connection closed in the middle of a file, the
// game killed mid-download) leaves the previous assets working, and a later run finishes it.

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "asset_updater_fixture.hpp"

extern char** environ;

namespace kite_updater_test {
namespace {

constexpr const char* kChildRootVariable = "KITE_UPDATER_CHILD_ROOT";

// Serves files, but can stop half-way through a body: hanging up, or holding the connection
// open with nothing more to send (the game is then killed in the middle of the file).
class CuttingServer {
  public:
    enum class Mode { Whole, CloseHalfWay, StallHalfWay };

    CuttingServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::listen(listener_, 16), 0);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~CuttingServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    CuttingServer(const CuttingServer&) = delete;
    CuttingServer& operator=(const CuttingServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void put(const std::string& path, std::string bytes) {
        const std::lock_guard lock(mutex_);
        files_[path] = std::move(bytes);
    }
    // The file whose body is cut; every other one comes whole.
    void cut(const std::string& path, Mode mode) {
        const std::lock_guard lock(mutex_);
        cutPath_ = path;
        mode_ = mode;
    }
    std::size_t requestsFor(const std::string& path) const {
        const std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::count(asked_.begin(), asked_.end(), path));
    }

  private:
    void run() {
        while (!stop_) {
            pollfd ready{listener_, POLLIN, 0};
            if (::poll(&ready, 1, 50) == 1) {
                const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0) {
                    answer(connection);
                    ::close(connection);
                }
            }
        }
    }

    void answer(int connection) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return;
            }
            request.append(buffer, static_cast<std::size_t>(n));
        }
        const std::size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        std::string body;
        Mode mode = Mode::Whole;
        bool found = false;
        {
            const std::lock_guard lock(mutex_);
            asked_.push_back(path);
            if (const auto file = files_.find(path); file != files_.end()) {
                found = true;
                body = file->second;
                mode = path == cutPath_ ? mode_ : Mode::Whole;
            }
        }
        const std::string head = std::string(found ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                                 "\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\nConnection: close\r\n\r\n";
        const std::size_t sent = mode == Mode::Whole ? body.size() : body.size() / 2;
        sendAll(connection, head + body.substr(0, sent));
        if (mode == Mode::StallHalfWay) {
            holdUntilClosed(connection);
        }
    }

    static void sendAll(int connection, const std::string& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n =
                ::send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }

    void holdUntilClosed(int connection) const {
        char buffer[256];
        while (!stop_) {
            pollfd ready{connection, POLLIN, 0};
            if (::poll(&ready, 1, 50) == 1 && ::recv(connection, buffer, sizeof buffer, 0) <= 0) {
                return;
            }
        }
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::string cutPath_;
    Mode mode_ = Mode::Whole;
    std::vector<std::string> asked_;
    std::thread thread_;
};

// Two small assets come before the big one (assets download in id order), so a cut in the big
// one finds them downloaded, verified and waiting.
const std::map<std::string, Asset> kBigUpdate = {
    {"audio/c.ogg", {"brand new sound"}},
    {"data/b.json", {R"({"levels":2})"}},
    {"pics/a.png", {std::string(4 * 1024 * 1024, 'B')}},
};

class InterruptedUpdateTest : public AssetUpdaterTest {
  protected:
    void SetUp() override {
        AssetUpdaterTest::SetUp();
        packageUrl_ = assets_.url("/assets/");
        ship("1.0", kOld);
        writeFile(root_ / "remote" / kManifestName, manifest("2.0", kBigUpdate));
        for (const auto& [id, asset] : kBigUpdate) {
            assets_.put("/assets/" + id, asset.bytes);
        }
    }

    // The previous version, exactly: nothing of the new one is in use.
    void expectPreviousVersion() {
        const kite::Files& files = kite::Files::instance();
        for (const auto& [id, asset] : kOld) {
            EXPECT_EQ(files.readText(id).value_or(""), asset.bytes) << id;
        }
        EXPECT_FALSE(files.readText("audio/c.ogg")) << "a new asset went live";
        EXPECT_FALSE(fs::exists(storage_ / kManifestName));
        for (const auto& entry : fs::directory_iterator(storage_)) {
            EXPECT_EQ(entry.path().filename(), ".kite-download") << "only the waiting area";
        }
    }

    // A fresh start after the interruption runs the update to its end.
    void expectNextRunFinishes() {
        assets_.cut({}, CuttingServer::Mode::Whole);
        updater_.reset();
        events_.clear();
        seen_ = 0;
        updater().update();
        ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed}),
                  UpdateCode::UpdateFinished);
        for (const auto& [id, asset] : kBigUpdate) {
            EXPECT_TRUE(readFile(storage_ / id) == asset.bytes) << id;
        }
        EXPECT_EQ(updater().localVersion(), "2.0");
        EXPECT_FALSE(fs::exists(storage_ / ".kite-download"));
        // What had already come and been verified was not fetched again.
        EXPECT_EQ(assets_.requestsFor("/assets/audio/c.ogg"), 1U);
        EXPECT_EQ(assets_.requestsFor("/assets/data/b.json"), 1U);
    }

    CuttingServer assets_;
};

TEST_F(InterruptedUpdateTest, AConnectionClosedMidFileFailsThatAssetAndInstallsNothing) {
    assets_.cut("/assets/pics/a.png", CuttingServer::Mode::CloseHalfWay);
    updater().update();
    ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed}),
              UpdateCode::UpdateFailed);
    const auto failed = eventsWith(UpdateCode::AssetFailed);
    ASSERT_EQ(failed.size(), 1U);
    EXPECT_EQ(failed[0].assetId, "pics/a.png");
    EXPECT_EQ(updater().failedAssets(), (std::vector<std::string>{"pics/a.png"}));
    expectPreviousVersion();

    // The same run's retry (what the title does after event 9) fetches only the failed file.
    assets_.cut({}, CuttingServer::Mode::Whole);
    updater().downloadFailedAssets();
    ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed}),
              UpdateCode::UpdateFinished);
    for (const auto& [id, asset] : kBigUpdate) {
        EXPECT_TRUE(readFile(storage_ / id) == asset.bytes) << id;
    }
    EXPECT_EQ(assets_.requestsFor("/assets/data/b.json"), 1U);
    EXPECT_EQ(assets_.requestsFor("/assets/pics/a.png"), 2U);
}

TEST_F(InterruptedUpdateTest, KilledMidDownloadTheOldAssetsWorkAndTheNextRunFinishes) {
    assets_.cut("/assets/pics/a.png", CuttingServer::Mode::StallHalfWay);
    const std::string variable = std::string(kChildRootVariable) + "=" + root_.string();
    const std::string filter = "--gtest_filter=UpdaterChildProcess.RunsAnUpdate";
    std::vector<char*> argv{const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()),
                            nullptr};
    std::vector<char*> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        env.push_back(*entry);
    }
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    pid_t child = -1;
    ASSERT_EQ(::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), env.data()),
              0);

    // Half of the big file is on disk under its temporary name: the game is in the middle of it.
    const std::uint64_t half = kBigUpdate.at("pics/a.png").bytes.size() / 2;
    const bool midway = quibo::test::pumpMainThreadUntil(
        [&] {
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(storage_ / ".kite-download", ignored)) {
                if (entry.path().extension() == ".part" &&
                    entry.file_size(ignored) + 64 * 1024 >= half) {
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(30));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(midway) << "the child never got half-way";
    ASSERT_TRUE(WIFSIGNALED(status));

    expectPreviousVersion();
    expectNextRunFinishes();
}

TEST_F(InterruptedUpdateTest, ACorruptPackageFailsAndNothingOfItGoesLive) {
    // The package's digest is right (it was published broken): only unpacking finds out. Its
    // first entry reads fine, so a package unpacked straight into use would leave it there.
    std::string zip = makeZip(root_ / "p.zip", {{"pack/first.txt", std::string(5000, 'f')},
                                                {"pack/second.txt", std::string(5000, 's')}});
    const std::size_t second = zip.find("pack/second.txt");
    ASSERT_NE(second, std::string::npos);
    zip[second + 40] = static_cast<char>(zip[second + 40] ^ 0x5A);  // inside its data
    const std::map<std::string, Asset> broken = {{"data/b.json", {R"({"levels":2})"}},
                                                 {"pack1", {zip, true}}};
    packageUrl_.clear();
    publish("2.0", broken);
    updater().update();
    ASSERT_EQ(waitFor({UpdateCode::UnpackFailed, UpdateCode::UpdateFinished}),
              UpdateCode::UnpackFailed);
    EXPECT_EQ(events_[seen_ - 1].assetId, "pack1");
    ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed}),
              UpdateCode::UpdateFailed);
    EXPECT_FALSE(fs::exists(storage_ / "pack"));
    EXPECT_FALSE(fs::exists(storage_ / "data/b.json"));
    EXPECT_EQ(kite::Files::instance().readText("data/b.json").value_or(""),
              kOld.at("data/b.json").bytes);

    // Not a zip at all.
    publish("2.1", {{"data/b.json", {R"({"levels":2})"}}, {"pack1", {"PK not really", true}}});
    updater_.reset();
    updater().update();
    ASSERT_EQ(waitFor({UpdateCode::UnpackFailed, UpdateCode::UpdateFinished}),
              UpdateCode::UnpackFailed);
    EXPECT_NE(events_[seen_ - 1].message.find("not a zip"), std::string::npos);
    ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed}),
              UpdateCode::UpdateFailed);
    EXPECT_FALSE(fs::exists(storage_ / kManifestName));

    // Republished whole, the next run installs it.
    const std::string good = makeZip(root_ / "g.zip", {{"pack/first.txt", "one"}});
    publish("2.2", {{"data/b.json", {R"({"levels":2})"}}, {"pack1", {good, true}}});
    updater_.reset();
    updater().update();
    ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed}),
              UpdateCode::UpdateFinished);
    EXPECT_EQ(readFile(storage_ / "pack/first.txt"), "one");
    EXPECT_EQ(readFile(storage_ / "data/b.json"), R"({"levels":2})");
}

// The moves into place stop half-way (a folder stands where a file must go, as a kill in the
// middle would leave them): the next start finishes the install before it reads its manifest.
TEST_F(AssetUpdaterTest, AnInstallCutShortIsFinishedByTheNextStart) {
    const std::map<std::string, Asset> next = {
        {"a/one.txt", {"one"}}, {"b/two.txt", {"two"}}, {"c/three.txt", {"three"}}};
    ship("1.0", kOld);
    publish("2.0", next);
    writeFile(storage_ / "b/two.txt/in_the_way", "x");
    updater().update();
    ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed}),
              UpdateCode::UpdateFailed);
    EXPECT_NE(events_[seen_ - 1].message.find("b/two.txt"), std::string::npos)
        << events_[seen_ - 1].message;
    EXPECT_FALSE(fs::exists(storage_ / kManifestName)) << "the old version still counts";

    fs::remove_all(storage_ / "b/two.txt");
    server_.clearRequests();
    updater_.reset();
    updater().checkUpdate();
    EXPECT_EQ(waitFor({UpdateCode::AlreadyUpToDate, UpdateCode::NewVersionFound}),
              UpdateCode::AlreadyUpToDate);
    EXPECT_EQ(updater().localVersion(), "2.0");
    for (const auto& [id, asset] : next) {
        EXPECT_EQ(readFile(storage_ / id), asset.bytes) << id;
    }
    EXPECT_FALSE(fs::exists(storage_ / ".kite-download"));
    EXPECT_EQ(server_.countRequests("/remote/assets/b/two.txt"), 0U) << "nothing fetched again";
}

// Not a test of its own: the game process that InterruptedUpdateTest starts and kills.
TEST(UpdaterChildProcess, RunsAnUpdate) {
    const char* root = std::getenv(kChildRootVariable);
    if (root == nullptr) {
        GTEST_SKIP() << "runs only as the child of an interrupted-update test";
    }
    const fs::path base(root);
    kite::Files::instance().setAssetRoot(base / "shipped");
    kite::Files::instance().setSearchPaths({base / "storage"});
    kite::AssetUpdater updater(kManifestName, base / "storage");
    updater.update();
    quibo::test::pumpMainThreadUntil([&] { return !updater.busy(); }, std::chrono::seconds(60));
}

}  // namespace
}  // namespace kite_updater_test
