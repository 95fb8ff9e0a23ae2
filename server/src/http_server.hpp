#pragma once
// HTTP/1.1 on Boost.Beast over the loops of an IoPool: keep-alive connections, bounded request
// sizes, idle time-outs, one access-log line per request (never the query string), and a
// graceful stop that lets requests in flight finish. Each connection lives on one loop; the
// handler may answer from any thread, the reply is written on the connection's own.

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "io_pool.hpp"

namespace quibo::server {

// An open regular file to send as a reply's body; closed when the last holder lets it go.
class HttpFile {
  public:
    explicit HttpFile(int fd) : fd_(fd) {}
    ~HttpFile();
    HttpFile(const HttpFile&) = delete;
    HttpFile& operator=(const HttpFile&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

struct HttpReply {
    unsigned status = 200;
    std::string body;  // JSON text
    // When set, makes the body on the connection's own thread (so whoever answers need not
    // spend its time on serialising).
    std::function<std::string()> render;
    // When set, the body is this file (streamed, with its size as the Content-Length).
    std::shared_ptr<const HttpFile> file;
    std::string contentType;  // empty: JSON
    std::vector<std::pair<std::string, std::string>> headers;

    static HttpReply json(unsigned status, std::string text) {
        HttpReply reply;
        reply.status = status;
        reply.body = std::move(text);
        return reply;
    }
};

// Called exactly once, from any thread, maybe later; it holds the connection's loop open.
using HttpRespond = std::function<void(HttpReply)>;

// Who sent a request: the peer's address and the token of its `Authorization: Bearer` header
// (empty without one).
struct HttpCaller {
    std::string address;
    std::string bearer;
};

// Method, target (path and query), caller; runs on the connection's loop thread.
using HttpHandler = std::function<void(std::string_view method, std::string_view target,
                                       const HttpCaller& caller, HttpRespond respond)>;

struct HttpLimits {
    std::size_t maxRequestBytes = 8 * 1024;
    int idleTimeoutSeconds = 30;
    bool accessLog = true;
    // Until its first whole request, a connection gets only this long.
    int firstRequestTimeoutSeconds = 5;
    // 0: the descriptor limit less a reserve for the database, logs and files served.
    int maxConnections = 0;
    int maxConnectionsPerAddress = 128;
};

class HttpServer {
  public:
    HttpServer(IoPool& loops, HttpLimits limits, HttpHandler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts accepting; false with `error` set when the address cannot be used.
    bool listen(const std::string& address, std::uint16_t port, std::string& error);
    std::uint16_t port() const { return port_; }
    // Stops accepting, closes idle connections and lets busy ones finish their request; then
    // the loops end. Safe from any thread.
    void stop();
    bool stopping() const { return stopping_.load(std::memory_order_acquire); }

    class Session;

  private:
    void accept();
    void closeAll();
    void forget(const std::string& address);
    // Counts the connection in, or false (and logs, at most once a second) when it is over a cap.
    bool admit(const std::string& address);

    IoPool& loops_;
    HttpLimits limits_;
    HttpHandler handler_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer retry_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex sessionsMutex_;  // sessions start and end on every loop
    std::set<std::weak_ptr<Session>, std::owner_less<std::weak_ptr<Session>>> sessions_;
    std::size_t open_ = 0;  // under sessionsMutex_, as is the map
    std::unordered_map<std::string, int> perAddress_;
    std::size_t maxConnections_ = 0;
    std::size_t refused_ = 0;  // accepting runs on one loop only: no lock for these two
    std::chrono::steady_clock::time_point lastRefusalLog_{};
};

}  // namespace quibo::server
