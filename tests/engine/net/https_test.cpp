// https through the engine's client against a real TLS server on 127.0.0.1, whose certificate
// is made fresh for each test: trusted only when the request names it as its CA.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "http_test_server.hpp"
#include "kite/base/main_thread.hpp"
#include "kite/net/http_client.hpp"
#include "main_thread_pump.hpp"
#include "test_certificate.hpp"

namespace {

using quibo::test::HttpReply;
using quibo::test::HttpTestServer;
using quibo::test::pumpMainThreadUntil;
using quibo::test::TestCertificate;
using quibo::test::TlsFiles;

// Makes a certificate and records a test failure with its error text when that does not work. It
// uses EXPECT rather than ASSERT because gtest's fatal assertions can only leave a function that
// returns void. The caller therefore gets an empty optional on failure and must check it before
// use.
std::optional<TestCertificate> freshCertificate() {
    std::string error;
    auto made = TestCertificate::make(&error);
    EXPECT_TRUE(made) << error;
    return made;
}

// Passes on the paths of the two files. They exist only while a TestCertificate owns their folder,
// so the certificate has to outlive whatever reads them.
TlsFiles filesOf(const TestCertificate& certificate) {
    return {certificate.certificateFile(), certificate.keyFile()};
}

class HttpsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The queue is shared by the whole process. Callbacks left over from an earlier test would
        // otherwise run during this test's first pump.
        kite::MainThreadQueue::instance().clear();
        certificate_ = freshCertificate();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can dereference
        // certificate_ and server_ without checking them again.
        ASSERT_TRUE(certificate_);
        server_.emplace(filesOf(*certificate_));
        server_->route("GET", "/hello", HttpReply::text(200, "hello over tls"));
    }

    // Builds a GET request that names this test's certificate as its CA file. The tests use it
    // wherever the request should be able to trust server_.
    kite::HttpRequest trusting(std::string url) const {
        kite::HttpRequest request = kite::HttpRequest::get(std::move(url));
        request.caFile = certificate_->certificateFile();
        return request;
    }

    // Turns the asynchronous send into a blocking call: the callback stores a copy of the response
    // and the main thread is pumped until it is there. If the pump gives up, the optional comes
    // back empty, so callers assert on it before they read a field.
    std::optional<kite::HttpResponse> roundTrip(kite::HttpRequest request) {
        std::optional<kite::HttpResponse> answer;
        client_.send(std::move(request), [&](const kite::HttpResponse& r) { answer = r; });
        EXPECT_TRUE(pumpMainThreadUntil([&] { return answer.has_value(); }));
        return answer;
    }

    // Declared before the server and the client because members are destroyed in reverse order:
    // the client goes first, then the server, and the certificate's folder last.
    std::optional<TestCertificate> certificate_;
    // Optional because the server needs certificate files that are only made in SetUp.
    std::optional<HttpTestServer> server_;
    kite::HttpClient client_;
};

// The certificate names both: the IP through an IP entry, the name through a DNS entry.
class HttpsHostName : public HttpsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HttpsHostName, TrustedCaGivesTheAnswerOnALaterDrain) {
    const std::string url =
        std::string("https://") + GetParam() + ":" + std::to_string(server_->port()) + "/hello";
    std::optional<kite::HttpResponse> answer;
    client_.send(trusting(url), [&](const kite::HttpResponse& r) { answer = r; });
    // send must not call back on the spot. The answer arrives only once the main thread queue is
    // drained, so nothing can be here yet.
    EXPECT_FALSE(answer);

    ASSERT_TRUE(pumpMainThreadUntil([&] { return answer.has_value(); }));

    EXPECT_TRUE(answer->succeeded) << answer->errorText;
    EXPECT_EQ(answer->responseCode, 200);
    EXPECT_EQ(answer->bodyText(), "hello over tls");
    EXPECT_EQ(answer->errorText, "");
    EXPECT_EQ(server_->countRequests("/hello"), 1U);
    EXPECT_EQ(server_->failedHandshakes(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Names, HttpsHostName, ::testing::Values("127.0.0.1", "localhost"));

TEST_F(HttpsTest, PostBodiesAndRepeatedRequestsCrossTheSameTrust) {
    std::string received;
    // The handler writes into a local of the test, which is read only after the round trip for the
    // POST has finished.
    server_->route("POST", "/score", [&received](const quibo::test::RecordedRequest& r) {
        received = r.body;
        return HttpReply::json(201, R"({"saved":true})");
    });
    kite::HttpRequest post = trusting(server_->url("/score"));
    post.method = kite::HttpMethod::Post;
    post.body = R"({"stage":7,"score":12000})";

    const auto saved = roundTrip(post);
    // Goes through the same client after the POST, so state left by the first exchange must not
    // spoil the second.
    const auto again = roundTrip(trusting(server_->url("/hello")));

    ASSERT_TRUE(saved && again);
    EXPECT_EQ(saved->responseCode, 201);
    EXPECT_EQ(received, R"({"stage":7,"score":12000})");
    EXPECT_TRUE(again->succeeded) << again->errorText;
    EXPECT_EQ(again->bodyText(), "hello over tls");
}

enum class Trust { SystemStore, AnotherCa, MissingFile };

// One row of the parameter table. The name becomes the suffix of the test's name, and
// reachesHandshake tells whether the server is expected to count a failed handshake as well.
struct RejectCase {
    const char* name;
    Trust trust;
    bool reachesHandshake;
};

class HttpsRejected : public HttpsTest, public ::testing::WithParamInterface<RejectCase> {
  protected:
    // Gives the CA path for a case. The system store is expressed as an empty path. If the second
    // certificate cannot be made the path is empty too, but freshCertificate has already recorded
    // the failure.
    std::filesystem::path caFileFor(Trust trust) {
        switch (trust) {
            case Trust::SystemStore:
                return {};
            case Trust::AnotherCa:
                other_ = freshCertificate();
                return other_ ? other_->certificateFile() : std::filesystem::path();
            case Trust::MissingFile:
                // The folder is a real one, so the file itself is all that is missing.
                return certificate_->folder() / "absent.pem";
        }
        return {};
    }

    // Keeps the second certificate's folder alive until the request has finished; as a local of
    // caFileFor it would be gone before the path was used.
    std::optional<TestCertificate> other_;
};

TEST_P(HttpsRejected, FailsWithCurlsCertificateError) {
    const RejectCase c = GetParam();
    kite::HttpRequest request = kite::HttpRequest::get(server_->url("/hello"));
    request.caFile = caFileFor(c.trust);

    const auto answer = roundTrip(request);

    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->succeeded);
    // The connection is refused before any HTTP response is read, so there is no status to report.
    EXPECT_EQ(answer->responseCode, 0);
    EXPECT_TRUE(answer->body.empty());
    EXPECT_NE(answer->errorText.find("certificate"), std::string::npos) << answer->errorText;
    EXPECT_EQ(server_->countRequests("/hello"), 0U);
    if (c.reachesHandshake) {
        // The server's side of the refusal lands a moment after the client's.
        EXPECT_TRUE(pumpMainThreadUntil([&] { return server_->failedHandshakes() >= 1; }));
    }
}

// The generator replaces gtest's index with the row's name. Such names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Trusts, HttpsRejected,
                         ::testing::Values(RejectCase{"SystemStore", Trust::SystemStore, true},
                                           RejectCase{"AnotherCa", Trust::AnotherCa, true},
                                           RejectCase{"MissingFile", Trust::MissingFile, false}),
                         [](const auto& shown) { return std::string(shown.param.name); });

TEST_F(HttpsTest, PlainHttpStillWorksBesideIt) {
    HttpTestServer plain;
    plain.route("GET", "/hello", HttpReply::text(200, "hello in the clear"));
    ASSERT_EQ(plain.url("/hello").rfind("http://", 0), 0U);

    const auto clear = roundTrip(kite::HttpRequest::get(plain.url("/hello")));
    const auto secure = roundTrip(trusting(server_->url("/hello")));

    ASSERT_TRUE(clear && secure);
    EXPECT_TRUE(clear->succeeded) << clear->errorText;
    EXPECT_EQ(clear->bodyText(), "hello in the clear");
    EXPECT_TRUE(secure->succeeded) << secure->errorText;
    EXPECT_EQ(secure->bodyText(), "hello over tls");
}

// Speaking the wrong protocol to a port is a clean failure on both sides, never a hang.
TEST_F(HttpsTest, WrongSchemeForThePortFailsCleanly) {
    HttpTestServer plain;
    // Built by hand because url() would supply the scheme that fits the server, and here the
    // mismatch is the point.
    const std::string tlsToPlain =
        "https://127.0.0.1:" + std::to_string(plain.port()) + std::string("/hello");
    const std::string plainToTls =
        "http://127.0.0.1:" + std::to_string(server_->port()) + std::string("/hello");

    auto first = trusting(tlsToPlain);
    auto second = trusting(plainToTls);
    // Bounds each request, so a peer that just waits for more bytes ends as an error after three
    // seconds.
    first.timeout = second.timeout = std::chrono::seconds(3);
    const auto a = roundTrip(first);
    const auto b = roundTrip(second);

    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->succeeded);
    EXPECT_FALSE(a->errorText.empty());
    EXPECT_FALSE(b->succeeded);
    EXPECT_FALSE(b->errorText.empty());
    EXPECT_EQ(server_->countRequests("/hello") + plain.countRequests("/hello"), 0U);
}

TEST_F(HttpsTest, DownloadsHonourTheCaFileToo) {
    kite::DownloadOptions trusted;
    trusted.caFile = certificate_->certificateFile();
    std::vector<std::uint8_t> body;

    const auto ok = kite::downloadToMemory(server_->url("/hello"), body, {}, nullptr, trusted);

    EXPECT_TRUE(ok.ok) << ok.error;
    EXPECT_EQ(std::string(body.begin(), body.end()), "hello over tls");

    // No options are passed, so no CA file is named. The vector still holds the first download,
    // which lets the last check show that a refused one empties it.
    const auto refused = kite::downloadToMemory(server_->url("/hello"), body);

    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("certificate"), std::string::npos) << refused.error;
    EXPECT_TRUE(body.empty());
}

// Every test makes its own identity; none may be left behind in the temp folder.
TEST(TestCertificateFolder, LivesExactlyAsLongAsItsLastOwner) {
    std::optional<TestCertificate> first = freshCertificate();
    ASSERT_TRUE(first);
    const std::filesystem::path folder = first->folder();
    EXPECT_TRUE(std::filesystem::is_regular_file(first->certificateFile()));
    EXPECT_TRUE(std::filesystem::is_regular_file(first->keyFile()));

    // Moving out of the optional leaves first engaged with a moved-from certificate. Resetting it
    // next runs that object's destructor, which must not delete the folder second now owns.
    std::optional<TestCertificate> second = std::move(*first);
    first.reset();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(second->folder(), folder);

    second.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
