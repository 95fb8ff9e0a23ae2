#pragma once
// A real HTTP/1.1 server on 127.0.0.1 for tests. It listens on an ephemeral port, answers from
// routes the test adds (fixed replies or handlers) and from folders it serves, and records
// every request so a test can check what arrived. It runs on its own threads from construction
// until stop() or destruction. Given a certificate and key it speaks https instead of http.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quibo::test {

struct RecordedRequest {
    std::string method;                          // "GET", "POST", ...
    std::string target;                          // path with query, as sent
    std::string path;                            // target without the query
    std::string query;                           // after '?', empty when none
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    // The header's value, or empty when it was not sent. Case-insensitive name.
    std::string header(std::string_view name) const;
    // The query parameter's raw value, or nullopt.
    std::optional<std::string> queryParam(std::string_view name) const;
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // The reply is held back this long (timeouts, ordering).
    std::chrono::milliseconds delay{0};

    static HttpReply text(int status, std::string body);
    static HttpReply json(int status, std::string body);
};

using HttpHandler = std::function<HttpReply(const RecordedRequest&)>;

// PEM files of the identity an https server presents (see TestCertificate).
struct TlsFiles {
    std::filesystem::path certificateChain;
    std::filesystem::path privateKey;
};

class HttpTestServer {
  public:
    // Starts listening at once; threads > 1 lets slow handlers overlap.
    explicit HttpTestServer(int threads = 2);
    // The same over TLS. Files that cannot be loaded fail the running test; the server still
    // listens, so clients see failed handshakes rather than a hang.
    explicit HttpTestServer(const TlsFiles& tls, int threads = 2);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // A later route for the same method and path replaces the earlier one. Method "*" matches
    // any method. Routes win over served folders.
    void route(std::string method, std::string path, HttpReply reply);
    void route(std::string method, std::string path, HttpHandler handler);
    void removeRoute(const std::string& method, const std::string& path);
    // GET of urlPrefix + "/rel/name" answers with folder/rel/name, read at request time (so
    // a test may change the files between requests). Names are percent-decoded; those that
    // leave the folder get 404.
    void serveFolder(std::string urlPrefix, std::filesystem::path folder);

    std::uint16_t port() const { return port_; }
    bool secure() const { return secure_; }
    // "http://127.0.0.1:<port>" + path (path should start with '/'); "https://..." when secure.
    std::string url(std::string_view path = "/") const;
    // Connections whose TLS handshake failed (a client that did not trust the certificate).
    std::size_t failedHandshakes() const;

    std::vector<RecordedRequest> requests() const;
    // How many requests reached this path (query ignored).
    std::size_t countRequests(std::string_view path) const;
    void clearRequests();

    // Closes the listener and every connection; idempotent.
    void stop();

  private:
    struct Impl;
    void start(int threads);

    std::unique_ptr<Impl> impl_;
    std::uint16_t port_ = 0;
    bool secure_ = false;
};

}  // namespace quibo::test
