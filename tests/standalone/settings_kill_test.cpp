// The settings file survives its writer being killed at any moment: a child process sets and
// flushes a counter as fast as it can, reporting each flushed value through a pipe, and is
// killed with SIGKILL at seeded random moments after its first flush. After every kill the file
// must parse and hold either the last value the child reported or the one it was writing then.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "kite/base/random.hpp"
#include "kite/files/settings_store.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 50;
constexpr const char* kKey = "counter";
// A child that has not flushed once in this long is stuck, not merely slow.
constexpr int kFirstFlushTimeoutMs = 60000;

// Runs in the child: never returns.
[[noreturn]] void writeForever(const fs::path& file, int ackFd) {
    kite::SettingsStore store(file);
    for (std::int64_t value = store.getInt(kKey) + 1;; ++value) {
        store.setInt(kKey, value);
        store.setString("padding", std::string(static_cast<std::size_t>(value % 997), 'p'));
        if (!store.flush()) {
            ::_exit(3);
        }
        if (::write(ackFd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
            ::_exit(4);
        }
    }
}

// The child's first acknowledged value, or nothing when it wrote none within the timeout.
std::optional<std::int64_t> firstAcknowledged(int readFd) {
    pollfd ready{readFd, POLLIN, 0};
    std::int64_t value = 0;
    if (::poll(&ready, 1, kFirstFlushTimeoutMs) != 1 ||
        ::read(readFd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
        return std::nullopt;
    }
    return value;
}

// The last value the child acknowledged before it died (the pipe keeps what was written).
std::int64_t lastAcknowledged(int readFd, std::int64_t previous) {
    std::int64_t last = previous;
    std::int64_t value = 0;
    while (::read(readFd, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
        last = value;
    }
    return last;
}

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "kite-kill-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

TEST(SettingsKill, FileIsNeverTornByAKill) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path file = folder.path() / "settings.json";
    kite::Random random(20261223U);
    std::int64_t acknowledged = 0;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeForever(file, fds[1]);
        }
        ::close(fds[1]);
        // The delay counts from the first flush, so a child that starts slowly (a loaded
        // machine) is still killed inside and between writes, not before it wrote anything.
        const std::optional<std::int64_t> first = firstAcknowledged(fds[0]);
        if (!first) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            ::close(fds[0]);
            FAIL() << "the child flushed nothing in " << kFirstFlushTimeoutMs << " ms";
        }
        // Up to a few flushes' worth.
        const auto delay = std::chrono::microseconds(random.next() % 40000U);
        std::this_thread::sleep_for(delay);
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped on its own, status " << status;

        EXPECT_EQ(*first, acknowledged + 1) << "the child did not continue from the file";
        acknowledged = lastAcknowledged(fds[0], *first);
        ::close(fds[0]);

        ASSERT_TRUE(fs::exists(file)) << "the file vanished after a flush";
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << "torn file: " << text.substr(0, 80);
        ASSERT_TRUE(parsed.contains(kKey));
        const auto value = parsed[kKey].get<std::int64_t>();
        // The child may have renamed value+1 into place just before it was killed.
        EXPECT_GE(value, acknowledged);
        EXPECT_LE(value, acknowledged + 1);
        acknowledged = value;  // the next child continues from what is on disk
        EXPECT_FALSE(fs::exists(fs::path(file) += ".corrupt"));
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
