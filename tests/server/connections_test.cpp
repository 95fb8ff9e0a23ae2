// Hostile connections: caps on open connections (in all and from one address) close the ones
// over them at once, silent connections are dropped sooner than idle ones, a flood of idle
// sockets against a low descriptor limit leaves room for a new player, a refused request's 400
// reaches the client before the connection closes, and a flood of sign-ups leaves room for
// log-ins of existing players.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "server_fixture.hpp"

namespace quibo::server::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A TCP connection to the server from a loopback address of the test's choice.
class Socket {
  public:
    Socket(std::uint16_t port, const char* from) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(port);
        remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = fd_ >= 0 &&
                     ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                     ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    }
    ~Socket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool connected() const { return connected_; }

    // True when the server has closed it within `wait` (end of stream or a reset).
    bool closedWithin(std::chrono::milliseconds wait) const {
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(wait.count())) <= 0) {
            return false;
        }
        char byte = 0;
        return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }

    bool send(const std::string& bytes) const {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    // Everything the server sends until it closes (or 10 s pass).
    std::string readToEnd() const {
        std::string answer;
        char buffer[4096];
        pollfd entry{fd_, POLLIN, 0};
        while (::poll(&entry, 1, 10000) > 0) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        return answer;
    }

    // One whole reply to a GET of `path` on this connection (kept open).
    std::string get(const std::string& path) const {
        if (!send("GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n")) {
            return {};
        }
        std::string answer;
        char buffer[4096];
        pollfd entry{fd_, POLLIN, 0};
        while (answer.find("}") == std::string::npos && ::poll(&entry, 1, 10000) > 0) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        return answer;
    }

    void shutdownWriting() const { ::shutdown(fd_, SHUT_WR); }

  private:
    int fd_;
    bool connected_ = false;
};

using Sockets = std::vector<std::unique_ptr<Socket>>;

Sockets openMany(std::uint16_t port, const char* from, int count) {
    Sockets sockets;
    for (int i = 0; i < count; ++i) {
        sockets.push_back(std::make_unique<Socket>(port, from));
    }
    return sockets;
}

// Those closed are closed at once; the time is spent (once) on the first one left open.
int closedAmong(const Sockets& sockets, std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    int closed = 0;
    for (const auto& socket : sockets) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(deadline - Clock::now(), Clock::duration::zero()));
        closed += socket->closedWithin(left) ? 1 : 0;
    }
    return closed;
}

TEST(ConnectionCapTest, ConnectionsOverACapAreClosedAtOnceAndTheRestServed) {
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        int fromFirst;   // opened from 127.0.0.3
        int fromSecond;  // then from 127.0.0.4
        int closedFirst;
        int closedSecond;
    };
    const std::vector<Case> cases = {
        {"per address", {"--max-connections-per-address", "4"}, 10, 3, 6, 0},
        {"in all", {"--max-connections", "5"}, 5, 3, 0, 3},
        {"both", {"--max-connections", "6", "--max-connections-per-address", "4"}, 5, 5, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> flags = {"--first-request-timeout", "60"};
        flags.insert(flags.end(), c.flags.begin(), c.flags.end());
        ServerProcess server(flags);
        ASSERT_TRUE(server.start()) << server.log();
        const Sockets first = openMany(server.port(), "127.0.0.3", c.fromFirst);
        // Those within the cap stay open (checked first, so the server has taken them all).
        EXPECT_EQ(closedAmong(first, std::chrono::milliseconds(500)), c.closedFirst);
        const int openFirst = c.fromFirst - c.closedFirst;
        for (int i = 0; i < openFirst; ++i) {
            EXPECT_FALSE(
                first[static_cast<std::size_t>(i)]->closedWithin(std::chrono::milliseconds(0)))
                << "the first ones, within the cap, stay open";
        }
        const Sockets second = openMany(server.port(), "127.0.0.4", c.fromSecond);
        EXPECT_EQ(closedAmong(second, std::chrono::milliseconds(500)), c.closedSecond);
        // One within the cap is served as ever.
        EXPECT_NE(first.front()->get("/health").find("200 OK"), std::string::npos);
        EXPECT_NE(server.log().find("connection limit reached"), std::string::npos);
    }
}

TEST(ConnectionCapTest, ASilentConnectionIsDroppedBeforeAnIdleOne) {
    ServerProcess server({"--first-request-timeout", "1", "--idle-timeout", "60"});
    ASSERT_TRUE(server.start()) << server.log();
    const Socket served(server.port(), "127.0.0.3");
    ASSERT_NE(served.get("/health").find("200 OK"), std::string::npos);
    const Socket silent(server.port(), "127.0.0.3");
    EXPECT_TRUE(silent.closedWithin(std::chrono::milliseconds(10000)));
    EXPECT_FALSE(served.closedWithin(std::chrono::milliseconds(0)));
    EXPECT_NE(served.get("/health").find("200 OK"), std::string::npos);
}

// Many idle sockets from one place while the descriptor limit is low: the new player from
// elsewhere is answered at once, and the server never runs out of descriptors.
TEST(ConnectionCapTest, AFloodOfIdleSocketsLeavesRoomForANewPlayer) {
    rlimit own{};
    getrlimit(RLIMIT_NOFILE, &own);
    const rlimit saved = own;
    own.rlim_cur = own.rlim_max;
    setrlimit(RLIMIT_NOFILE, &own);
    const int flood = static_cast<int>(std::min<rlim_t>(2000, own.rlim_cur - 64));
    ServerProcess server;
    server.limitDescriptors(256);
    ASSERT_TRUE(server.start()) << server.log();
    {
        const Sockets sockets = openMany(server.port(), "127.0.0.2", flood);
        const auto started = Clock::now();
        const Answer answer = server.callAs("/health", {}, "127.0.0.5");
        const auto waited = Clock::now() - started;
        EXPECT_EQ(answer.status, 200) << answer.text;
        // Waiting on a full server would take the idle time-out (tens of seconds).
        EXPECT_LT(waited, std::chrono::seconds(5));
        const std::string log = server.log();
        EXPECT_EQ(log.find("accept failed"), std::string::npos) << log.substr(0, 2000);
        EXPECT_NE(log.find("connection limit reached"), std::string::npos);
    }
    setrlimit(RLIMIT_NOFILE, &saved);
}

TEST(ConnectionCapTest, ARefusedRequestsAnswerArrivesBeforeTheConnectionCloses) {
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.log();
    struct Case {
        const char* name;
        std::string request;
        std::string problem;
    };
    const std::string head = "POST /plus_bulb/?id=abcd HTTP/1.1\r\nHost: x\r\n";
    // Far more than the limit and than the sockets' buffers hold: the server answers while
    // most of it is still to come.
    constexpr std::size_t kLarge = 6 * 1024 * 1024;
    const std::vector<Case> cases = {
        {"a head too large", head + "X-Pad: " + std::string(kLarge, 'p') + "\r\n\r\n",
         "request too large"},
        {"a body too large",
         head + "Content-Length: " + std::to_string(kLarge) + "\r\n\r\n" + std::string(kLarge, 'b'),
         "request too large"},
        {"an encoding other than chunked",
         head + "Transfer-Encoding: gzip\r\n\r\n" + std::string(kLarge, 'g'),
         "only the chunked transfer encoding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Socket socket(server.port(), "127.0.0.3");
        // As most clients do: the whole request first, then the answer. A connection reset
        // while sending loses the answer.
        EXPECT_TRUE(socket.send(c.request)) << "reset while sending";
        socket.shutdownWriting();
        const std::string answer = socket.readToEnd();
        EXPECT_NE(answer.find("400 Bad Request"), std::string::npos) << answer.substr(0, 300);
        EXPECT_NE(answer.find(c.problem), std::string::npos) << answer.substr(0, 300);
    }
    EXPECT_EQ(server.call("/health").status, 200);
}

// One hash worker, short queues and a dearer hash, so a flood of sign-ups fills its queue.
class SignUpFloodTest : public ServerTest {
  protected:
    static std::filesystem::path configFile() {
        return std::filesystem::temp_directory_path() /
               ("quibo_flood_" + std::to_string(::getpid()) + ".json");
    }
    static std::string writeConfig() {
        std::ofstream(configFile()) << R"({"hash_queue_limit": 2, "hash_passes": 4})";
        return configFile().string();
    }
    SignUpFloodTest() : ServerTest({"--config", writeConfig(), "--hash-threads", "1"}) {}
    ~SignUpFloodTest() override { std::filesystem::remove(configFile()); }
};

TEST_F(SignUpFloodTest, ExistingPlayersStillLogInWhileSignUpsFlood) {
    ASSERT_TRUE(succeeded(signUp("mina", "right1", "minanick")));
    std::atomic<bool> stop{false};
    std::atomic<int> signUps{0};
    std::atomic<int> busy{0};
    std::vector<std::thread> flood;
    for (int t = 0; t < 6; ++t) {
        flood.emplace_back([&, t] {
            for (int i = 0; !stop && i < 200; ++i) {
                const std::string name = "f" + std::to_string(t) + "x" + std::to_string(i);
                const Answer a = server.call("/signup/?id=" + name +
                                             "&passwd=pass1&nickname=" + name + "&avatar=0");
                ++signUps;
                busy += a.status == 503 ? 1 : 0;
            }
        });
    }
    // The flood is under way once sign-ups start being refused for a full queue.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (busy == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<Answer> logins;
    for (int i = 0; i < 3; ++i) {
        logins.push_back(server.call("/login/?id=mina&passwd=right1"));
    }
    stop = true;
    for (std::thread& t : flood) {
        t.join();
    }
    EXPECT_GT(busy, 0) << "the flood never filled the sign-up queue";
    for (const Answer& a : logins) {
        EXPECT_EQ(a.status, 200) << a.text;
        EXPECT_TRUE(succeeded(a.body)) << a.text;
    }
}

}  // namespace
}  // namespace quibo::server::testing
