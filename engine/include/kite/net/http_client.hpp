#pragma once
// Asynchronous HTTP(S) requests. Transfers run on the client's worker thread; each completion
// comes back on the main thread through MainThreadQueue (so on a later frame, never inline),
// in the order the transfers finished. Destroying the client cancels whatever is still
// pending: no callback runs after the client is gone.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kite {

enum class HttpMethod { Get, Post, Put, Delete };

const char* toString(HttpMethod method);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;
    std::string body;
    // Handed back in the response so one callback can serve several requests.
    std::string tag;
    std::chrono::milliseconds connectTimeout{10'000};
    // The whole transfer, connect included. Zero means no limit.
    std::chrono::milliseconds timeout{30'000};
    // https: a PEM file of the certificate authorities to trust, instead of the system's; for
    // a server with its own CA. Empty: the system's store.
    std::filesystem::path caFile;

    // Shorthands; set the other members afterwards.
    static HttpRequest get(std::string url);
    static HttpRequest post(std::string url, std::string body);
    static HttpRequest put(std::string url, std::string body);
    static HttpRequest remove(std::string url);
};

struct HttpResponse {
    std::string tag;
    // The transfer completed and the server answered 2xx.
    bool succeeded = false;
    // The HTTP status; 0 when no answer came (refused, timeout, DNS).
    long responseCode = 0;
    std::vector<std::uint8_t> body;
    // Of the final answer (after redirects), in the order received.
    HttpHeaders headers;
    // Why it did not succeed; empty when it did.
    std::string errorText;

    std::string bodyText() const { return {body.begin(), body.end()}; }
    // First header of that name, case-insensitive.
    std::optional<std::string> header(std::string_view name) const;
};

using HttpCallback = std::function<void(const HttpResponse&)>;

class HttpClient {
  public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the transfer; the callback runs on the main thread. Thread-safe.
    void send(HttpRequest request, HttpCallback callback);
    // Requests sent whose callback has not run yet.
    std::size_t pendingCount() const;

  private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

// --- Synchronous transfers, for worker threads (the asset updater) -------------------------

struct DownloadOptions {
    std::chrono::milliseconds connectTimeout{10'000};
    // Give up when fewer than one byte per second arrives for this long.
    std::chrono::milliseconds stallTimeout{30'000};
    // Refuse bodies larger than this (0: no limit).
    std::uint64_t maxBytes = 0;
    // As HttpRequest::caFile.
    std::filesystem::path caFile;
};

struct DownloadResult {
    bool ok = false;
    long responseCode = 0;
    std::uint64_t bytes = 0;
    std::string error;
};

// Bytes so far and the expected total (0 while unknown).
using DownloadProgress = std::function<void(std::uint64_t now, std::uint64_t total)>;

// Writes the body to path (replacing it). On failure the partial file is removed. A set cancel
// flag aborts the transfer soon after. Blocks the calling thread; never call on the main thread.
DownloadResult downloadToFile(const std::string& url, const std::filesystem::path& path,
                              const DownloadProgress& progress = {},
                              const std::atomic<bool>* cancel = nullptr,
                              const DownloadOptions& options = {});

// The same into memory; the body is in out when ok.
DownloadResult downloadToMemory(const std::string& url, std::vector<std::uint8_t>& out,
                                const DownloadProgress& progress = {},
                                const std::atomic<bool>* cancel = nullptr,
                                const DownloadOptions& options = {});

// scheme://host[:port]/path of a URL: what may be logged (queries and user info can carry
// secrets). A URL that cannot be parsed gives "<bad url>".
std::string loggableUrl(std::string_view url);

}  // namespace kite
