/*
 * Runs the HTTP client, the blocking download functions and the URL shortening used for logs
 * against a small local server. A request sent through the client is carried out in the
 * background, and its callback waits in the process-wide main-thread queue until a test drains it,
 * so those tests have to pump the queue to see an answer. The download functions hand back their
 * result directly and need no pumping. Failures are provoked with delayed replies, stopped servers
 * and missing routes.
 */
#include "kite/net/http_client.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "http_test_server.hpp"
#include "kite/base/log.hpp"
#include "kite/base/main_thread.hpp"
#include "main_thread_pump.hpp"

namespace {

using namespace std::chrono_literals;
using quibo::test::HttpReply;
using quibo::test::HttpTestServer;
using quibo::test::pumpMainThreadFor;
using quibo::test::pumpMainThreadUntil;

// The tag comes back in the response, which lets a test tell apart the answers of several
// requests.
kite::HttpRequest get(std::string url, std::string tag = {}) {
    kite::HttpRequest request = kite::HttpRequest::get(std::move(url));
    request.tag = std::move(tag);
    return request;
}

// Takes and returns the request by value so that it can be used inside a table of cases.
kite::HttpRequest withTimeout(kite::HttpRequest request, std::chrono::milliseconds timeout) {
    request.timeout = timeout;
    return request;
}

class HttpClientTest : public ::testing::Test {
  protected:
    // The queue is shared by the whole process, so a callback left over from an earlier test would
    // otherwise run during this one.
    void SetUp() override { kite::MainThreadQueue::instance().clear(); }

    // Sends one request and drains until its answer comes.
    std::optional<kite::HttpResponse> roundTrip(kite::HttpRequest request) {
        std::optional<kite::HttpResponse> answer;
        client_.send(std::move(request), [&](const kite::HttpResponse& r) { answer = r; });
        // If the pump gives up, the optional is returned empty, so tests that read the answer
        // assert on it first.
        EXPECT_TRUE(pumpMainThreadUntil([&] { return answer.has_value(); }));
        return answer;
    }

    // Members are destroyed in reverse order, so the client goes away before the server it may
    // still be talking to.
    HttpTestServer server_;
    kite::HttpClient client_;
};

struct StatusCase {
    int status;
    bool succeeded;
};

// Joins the shared client fixture with a test parameter, so every StatusCase runs as a test of its
// own with a new server and client.
class HttpClientStatus : public HttpClientTest, public ::testing::WithParamInterface<StatusCase> {};

// An HTTP error is still a full answer: for 404 the code, body, headers and tag arrive as they do
// for 200, and only succeeded and errorText differ.
TEST_P(HttpClientStatus, ReportsCodeBodyAndSuccess) {
    const StatusCase c = GetParam();
    HttpReply reply = HttpReply::text(c.status, "answer " + std::to_string(c.status));
    reply.headers.emplace_back("X-Reply", "yes");
    server_.route("GET", "/thing", reply);

    const auto answer = roundTrip(get(server_.url("/thing"), "t1"));

    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->succeeded, c.succeeded);
    EXPECT_EQ(answer->responseCode, c.status);
    EXPECT_EQ(answer->bodyText(), "answer " + std::to_string(c.status));
    EXPECT_EQ(answer->tag, "t1");
    // The header was sent as X-Reply and is looked up in lower case, so the lookup has to ignore
    // case.
    EXPECT_EQ(answer->header("x-reply").value_or(""), "yes");
    EXPECT_EQ(answer->errorText.empty(), c.succeeded);
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpClientStatus,
                         ::testing::Values(StatusCase{200, true}, StatusCase{201, true},
                                           StatusCase{404, false}, StatusCase{500, false}));

TEST_F(HttpClientTest, RequestMethodBodyAndHeadersArrive) {
    struct MethodCase {
        kite::HttpRequest request;
        const char* name;
        std::string body;
    };
    const std::string url = server_.url("/echo?player=7");
    // While waiting on that header curl holds the body back until the server agrees or a delay
    // passes, so the client has to suppress it; the last check in the loop sees that it was not
    // sent.
    const std::string big(5000, 'x');  // large enough for curl to want "Expect: 100-continue"
    const std::vector<MethodCase> cases = {
        {kite::HttpRequest::post(url, R"({"score":12})"), "POST", R"({"score":12})"},
        {kite::HttpRequest::put(url, big), "PUT", big},
        {kite::HttpRequest::remove(url), "DELETE", ""},
        {kite::HttpRequest::get(url), "GET", ""},
    };
    server_.route("*", "/echo", HttpReply::text(200, "ok"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves exactly one recorded request per case, so seen[0] is the one just made.
        server_.clearRequests();
        kite::HttpRequest request = c.request;
        request.headers = {{"Content-Type", "application/json"}, {"X-Session", "abc"}};
        const auto answer = roundTrip(request);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->succeeded);
        const auto seen = server_.requests();
        ASSERT_EQ(seen.size(), 1U);
        EXPECT_EQ(seen[0].method, c.name);
        // The server splits the address at the question mark, so the path and the player parameter
        // are checked separately.
        EXPECT_EQ(seen[0].path, "/echo");
        EXPECT_EQ(seen[0].queryParam("player").value_or(""), "7");
        EXPECT_EQ(seen[0].body, c.body);
        EXPECT_EQ(seen[0].header("x-session"), "abc");
        EXPECT_EQ(seen[0].header("expect"), "");
    }
}

// No HTTP answer arrives in any of these cases, so the code stays 0 and errorText is the only
// explanation the caller gets.
TEST_F(HttpClientTest, TransportFailuresGiveCodeZeroAndErrorText) {
    server_.route("GET", "/slow", HttpReply{200, "late", {}, 3s});
    auto closed = std::make_unique<HttpTestServer>();
    // Once this server is stopped nothing listens on its port, and the connection is refused.
    const std::string refusedUrl = closed->url("/nothing");
    closed->stop();

    struct FailureCase {
        const char* name;
        kite::HttpRequest request;
    };
    // The slow reply takes 3 s against a 200 ms limit, so the timeout must come first. The file
    // address names something curl could read by itself, so the client has to turn it down and
    // return no body.
    const std::vector<FailureCase> cases = {
        {"refused", get(refusedUrl)},
        {"timeout", withTimeout(get(server_.url("/slow")), 200ms)},
        {"tls against plain http", get("https://127.0.0.1:" + std::to_string(server_.port()))},
        {"not a web url", get("file:///etc/passwd")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = roundTrip(c.request);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->succeeded);
        EXPECT_EQ(answer->responseCode, 0);
        EXPECT_FALSE(answer->errorText.empty());
        EXPECT_TRUE(answer->body.empty());
    }
}

TEST_F(HttpClientTest, CompletionRunsOnlyInsideALaterDrain) {
    server_.route("GET", "/now", HttpReply::text(200, "x"));
    // True only while drain() is running, so a callback made from inside send() or during the
    // sleep would fail the expectation in it.
    bool draining = false;
    int calls = 0;
    client_.send(get(server_.url("/now")), [&](const kite::HttpResponse&) {
        EXPECT_TRUE(draining);
        ++calls;
    });
    EXPECT_EQ(calls, 0);
    // A request counts as pending from send() until its callback has run, as the zero at the end
    // confirms.
    EXPECT_EQ(client_.pendingCount(), 1U);
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (calls == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(2ms);
        draining = true;
        kite::MainThreadQueue::instance().drain();
        draining = false;
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(client_.pendingCount(), 0U);
}

// The slow request is sent first but takes 400 ms, so the fast one can overtake it only if the
// client runs transfers side by side.
TEST_F(HttpClientTest, CompletionsArriveInTheOrderTransfersFinish) {
    server_.route("GET", "/slow", HttpReply{200, "slow", {}, 400ms});
    server_.route("GET", "/fast", HttpReply::text(200, "fast"));
    std::vector<std::string> order;
    auto record = [&](const kite::HttpResponse& r) { order.push_back(r.tag); };
    client_.send(get(server_.url("/slow"), "slow"), record);
    client_.send(get(server_.url("/fast"), "fast"), record);
    ASSERT_TRUE(pumpMainThreadUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

// The client is destroyed with one answer already queued and another still on its way, and neither
// callback may run afterwards.
TEST_F(HttpClientTest, NoCallbackAfterTheClientIsGone) {
    server_.route("GET", "/slow", HttpReply{200, "slow", {}, 300ms});
    server_.route("GET", "/fast", HttpReply::text(200, "fast"));
    int calls = 0;
    {
        kite::HttpClient doomed;
        doomed.send(get(server_.url("/slow")), [&](const kite::HttpResponse&) { ++calls; });
        doomed.send(get(server_.url("/fast")), [&](const kite::HttpResponse&) { ++calls; });
        // Let the fast answer reach the main-thread queue without draining it.
        const auto until = std::chrono::steady_clock::now() + 2s;
        while (kite::MainThreadQueue::instance().pending() == 0 &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(2ms);
        }
        // Just the fast answer is waiting here; the slow one is still held back by the server's
        // 300 ms delay.
        EXPECT_EQ(kite::MainThreadQueue::instance().pending(), 1U);
    }
    // At 500 ms this outlasts the slow reply, so a late callback would have had time to show
    // itself.
    pumpMainThreadFor(500ms);
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, LogsOfFailuresCarryNoAddress) {
    server_.route("GET", "/fail", HttpReply::text(500, "no"));
    // Log lines may come from another thread than the test's, so the sink and the checks below
    // both take this lock.
    std::mutex mutex;
    std::vector<std::string> lines;
    const kite::LogSink previous = kite::setLogSink([&](std::string_view line) {
        const std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
    roundTrip(get(server_.url("/fail?token=SECRET123")));
    // The sink refers to the local mutex and lines, so it must be replaced before they go out of
    // scope, and before the test takes the lock itself.
    kite::setLogSink(previous);

    const std::lock_guard lock(mutex);
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("SECRET123"), std::string::npos) << line;
        EXPECT_EQ(line.find("/fail"), std::string::npos) << line;
    }
    // The status has to stay in the log line, so dropping the whole message would not pass.
    EXPECT_NE(lines.back().find("HTTP 500"), std::string::npos) << lines.back();
}

TEST(LoggableUrl, KeepsSchemeHostPortAndPathOnly) {
    struct Case {
        const char* url;
        const char* logged;
    };
    // The query, the fragment and the user:pw@ part are dropped, while a port such as 8443 is
    // kept. Text that cannot be parsed is replaced as a whole rather than echoed.
    const Case cases[] = {
        {"http://example.com/a/b?token=1#frag", "http://example.com/a/b"},
        {"https://user:pw@example.com:8443/x?y=2", "https://example.com:8443/x"},
        {"http://127.0.0.1:9/", "http://127.0.0.1:9/"},
        {"not a url at all", "<bad url>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kite::loggableUrl(c.url), c.logged) << c.url;
    }
}

class DownloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep test processes running at the same time out of
        // each other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("kite_download_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static std::string readAll(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    HttpTestServer server_;
    std::filesystem::path dir_;
};

TEST_F(DownloadTest, WritesTheBodyAndReportsProgress) {
    // Large enough to arrive in several pieces, so that progress can be reported along the way.
    const std::string payload(300'000, 'q');
    server_.route("GET", "/big.bin", HttpReply::text(200, payload));
    std::uint64_t lastNow = 0;
    std::uint64_t lastTotal = 0;
    const auto target = dir_ / "big.bin";
    const auto result = kite::downloadToFile(server_.url("/big.bin"), target,
                                             [&](std::uint64_t now, std::uint64_t total) {
                                                 // The byte count may repeat between two calls but
                                                 // may not go down.
                                                 EXPECT_GE(now, lastNow);
                                                 lastNow = now;
                                                 lastTotal = total;
                                             });
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.responseCode, 200);
    EXPECT_EQ(result.bytes, payload.size());
    EXPECT_EQ(readAll(target), payload);
    EXPECT_EQ(lastTotal, payload.size());
}

TEST_F(DownloadTest, FailuresLeaveNoFile) {
    server_.route("GET", "/slow", HttpReply{200, "late", {}, 3s});
    // Already true before the download starts, so the transfer has to stop without waiting out the
    // 3 s reply.
    std::atomic<bool> cancel{true};
    struct Case {
        const char* name;
        std::string path;
        const std::atomic<bool>* cancel;
        const char* error;
    };
    const Case cases[] = {
        {"missing", "/missing", nullptr, "404"},
        {"cancelled", "/slow", &cancel, "cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = dir_ / "out.bin";
        const auto result = kite::downloadToFile(server_.url(c.path), target, {}, c.cancel);
        EXPECT_FALSE(result.ok);
        // The expected text is only a part of the message, so the wording around it may change
        // freely.
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    // Filled beforehand so that the check below proves a failed download empties the buffer
    // instead of leaving old bytes in it.
    std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(kite::downloadToMemory(server_.url("/missing"), bytes).ok);
    EXPECT_TRUE(bytes.empty());
}

}  // namespace
