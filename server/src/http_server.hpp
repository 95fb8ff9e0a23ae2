#pragma once
// HTTP/1.1 on Boost.Beast over one Asio loop: keep-alive connections, bounded request sizes,
// idle time-outs, one access-log line per request (never the query string), and a graceful
// stop that lets requests in flight finish.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace quibo::server {

struct HttpReply {
    unsigned status = 200;
    std::string body;  // JSON text
};

using HttpRespond = std::function<void(HttpReply)>;
// Method, target (path and query); `respond` is called exactly once on the loop, maybe later.
using HttpHandler =
    std::function<void(std::string_view method, std::string_view target, HttpRespond respond)>;

struct HttpLimits {
    std::size_t maxRequestBytes = 8 * 1024;
    int idleTimeoutSeconds = 30;
    bool accessLog = true;
};

class HttpServer {
  public:
    HttpServer(boost::asio::io_context& loop, HttpLimits limits, HttpHandler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts accepting; false with `error` set when the address cannot be used.
    bool listen(const std::string& address, std::uint16_t port, std::string& error);
    std::uint16_t port() const { return port_; }
    // Stops accepting, closes idle connections and lets busy ones finish their request.
    void stop();
    bool stopping() const { return stopping_; }

    class Session;

  private:
    void accept();
    void forget(Session* session);

    boost::asio::io_context& loop_;
    HttpLimits limits_;
    HttpHandler handler_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer retry_;
    std::uint16_t port_ = 0;
    bool stopping_ = false;
    std::set<std::weak_ptr<Session>, std::owner_less<std::weak_ptr<Session>>> sessions_;
};

}  // namespace quibo::server
