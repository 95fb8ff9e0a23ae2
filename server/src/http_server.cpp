/*
 * Accepts TCP connections on the first loop, hands each to a session on one of the pool's loops,
 * and serves HTTP requests there through one handler. A session cycles through read(), onRead(),
 * the handler, write() and onWrite() until an error, a reply without keep-alive or a stop ends it.
 * Its pending operations keep it alive, while the server holds weak pointers and connection counts
 * under sessionsMutex_: admit() adds to the counts and the session's destructor takes away through
 * forget(). stop() closes the acceptor and the idle sessions; busy ones close after their reply.
 */
#include "http_server.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <optional>
#include <vector>

#include "server_log.hpp"

namespace quibo::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// These bodies answer requests refused in onRead(), before the handler sees them.
constexpr const char* kTooLarge = R"({"TYPE":"ERROR","SUCCESS":false,"ERROR":"request too large"})";
constexpr const char* kMalformed =
    R"({"TYPE":"ERROR","SUCCESS":false,"ERROR":"malformed HTTP request"})";
constexpr const char* kBadEncoding =
    R"({"TYPE":"ERROR","SUCCESS":false,"ERROR":"only the chunked transfer encoding is served"})";

// After a refused request the client may still be sending: what it sends is read and dropped
// for a moment, so that closing does not reset the connection before the 400 is read.
constexpr std::size_t kDrainBytes = 8 * 1024 * 1024;
constexpr auto kDrainTime = std::chrono::seconds(1);

// Without a setting: what the descriptor limit leaves after a reserve for the database, the
// log, the files served and the loops themselves.
std::size_t connectionCap(int configured) {
    if (configured > 0) {
        return static_cast<std::size_t>(configured);
    }
    constexpr rlim_t kReserve = 64;
    constexpr rlim_t kFloor = 16;
    constexpr rlim_t kCeiling = 50000;
    rlimit limit{};
    // With no usable descriptor limit to derive a cap from, the ceiling applies.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return kCeiling;
    }
    // rlim_t is unsigned, so the comparison keeps a limit below the reserve from wrapping to a
    // huge number. A limit of 1024 gives 960 connections; a limit of 50 leaves 0, which the floor
    // raises to 16.
    const rlim_t left = limit.rlim_cur > kReserve ? limit.rlim_cur - kReserve : 0;
    return static_cast<std::size_t>(std::clamp(left, kFloor, kCeiling));
}

// The token of an "Authorization: Bearer <token>" header; empty for any other form.
std::string bearerOf(std::string_view header) {
    constexpr std::string_view kScheme = "Bearer ";
    // The scheme matches in any letter case. A header no longer than the scheme itself has no
    // token, and the length test also keeps the comparison inside the header.
    if (header.size() <= kScheme.size() ||
        !beast::iequals(beast::string_view(header.data(), kScheme.size()),
                        beast::string_view(kScheme.data(), kScheme.size()))) {
        return {};
    }
    header.remove_prefix(kScheme.size());
    while (!header.empty() && header.front() == ' ') {
        header.remove_prefix(1);
    }
    while (!header.empty() && header.back() == ' ') {
        header.remove_suffix(1);
    }
    return std::string(header);
}

bool tooLarge(const beast::error_code& ec) {
    return ec == http::error::header_limit || ec == http::error::body_limit ||
           ec == http::error::buffer_overflow;
}

}  // namespace

HttpFile::~HttpFile() {
    ::close(fd_);
}

// One connection. Every asynchronous step captures a shared pointer to the session, so it lives
// exactly as long as something is pending or holds it, and it must not outlive the server it
// refers to. Its state is touched on its own loop, which is why calls from elsewhere are posted or
// dispatched there.
class HttpServer::Session : public std::enable_shared_from_this<Session> {
  public:
    Session(HttpServer& server, asio::io_context& loop, tcp::socket socket, std::string address)
        : server_(server),
          loop_(loop),
          stream_(std::move(socket)),
          buffer_(server.limits_.maxRequestBytes),
          address_(std::move(address)) {}

    void start() { read(); }

    // Closes the connection when it is waiting for a request; a busy one closes after replying.
    void closeIfIdleLater() {
        asio::post(loop_, [self = shared_from_this()] { self->closeIfIdle(); });
    }

    void closeIfIdle() {
        // A busy session is left alone: its reply still has to go out, and write() and onWrite()
        // both look at stopping() and then close it. For an idle one, closing the socket ends the
        // pending read, and onRead() returns without starting another.
        if (!busy_) {
            beast::error_code ignored;
            stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
            stream_.socket().close(ignored);
        }
    }

    // Undoes the count admit() made for this address, so the string has to be the same one.
    ~Session() { server_.forget(address_); }

  private:
    void read() {
        // A parser handles a single message, so each request gets a new one. The buffer stays,
        // because it may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.limits_.maxRequestBytes));
        parser_->body_limit(server_.limits_.maxRequestBytes);
        // A connection that never sends a request is what a descriptor flood is made of.
        stream_.expires_after(
            std::chrono::seconds(served_ ? server_.limits_.idleTimeoutSeconds
                                         : server_.limits_.firstRequestTimeoutSeconds));
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        // The peer left, went silent past the deadline, or the socket was closed here: there is no
        // one to answer, so no reply is written and nothing is logged.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
            ec == asio::error::eof) {
            close();
            return;
        }
        // The clock starts once the request has been read, so the logged time covers handling and
        // not a slow upload.
        started_ = Clock::now();
        busy_ = true;
        served_ = true;
        const auto& request = parser_->get();
        const auto coding = request[http::field::transfer_encoding];
        // A request without the header is fine; one that names anything but exactly "chunked", in
        // any letter case, is refused.
        const bool badCoding = !ec && request.count(http::field::transfer_encoding) > 0 &&
                               !beast::iequals(coding, "chunked");
        if (ec || badCoding) {
            // The request cannot be trusted as a whole: answer and hang up.
            method_ = "-";
            path_ = "-";
            drain_ = true;
            write(HttpReply::json(400, badCoding      ? kBadEncoding
                                       : tooLarge(ec) ? kTooLarge
                                                      : kMalformed),
                  false);
            return;
        }
        method_ = std::string(request.method_string());
        const std::string_view target(request.target().data(), request.target().size());
        // "/a?x=1" gives "/a"; without a question mark find() returns npos and the whole target is
        // kept.
        path_ = std::string(target.substr(0, target.find('?')));
        keepAlive_ = request.keep_alive();
        HttpCaller caller;
        const auto authorization = request[http::field::authorization];
        caller.bearer = bearerOf(std::string_view(authorization.data(), authorization.size()));
        caller.address = address_;
        // The tracked executor keeps this loop running until the answer has come back.
        auto home = asio::prefer(loop_.get_executor(), asio::execution::outstanding_work.tracked);
        // The target points into the parser's request, which stays in place until the next read()
        // replaces it. The reply may come later and from another thread, so it is dispatched back
        // to this loop; busy_ remains true meanwhile.
        server_.handler_(method_, target, caller,
                         [self = shared_from_this(), home](HttpReply reply) {
                             asio::dispatch(home, [self, reply = std::move(reply)]() mutable {
                                 self->write(std::move(reply), self->keepAlive_);
                             });
                         });
    }

    void write(HttpReply reply, bool keepAlive) {
        // Checked here and not when the request came, as the server may have begun stopping while
        // the handler worked.
        keepAlive = keepAlive && !server_.stopping();
        status_ = reply.status;
        stream_.expires_after(std::chrono::seconds(server_.limits_.idleTimeoutSeconds));
        // When the file cannot be sent, writeFile() has turned the reply into a 500, which
        // continues below as an ordinary one.
        if (reply.file && writeFile(reply, keepAlive)) {
            return;
        }
        // The response is a member because async_write() refers to it until it completes. 11
        // stands for HTTP/1.1.
        response_.emplace(static_cast<http::status>(status_), 11);
        setHeaders(*response_, reply, keepAlive);
        // A reply with a render function has its body built only now, on this session's loop.
        response_->body() = reply.render ? reply.render() : std::move(reply.body);
        response_->prepare_payload();
        // Logged before the reply leaves, so a client that has its answer finds the line.
        logAccess();
        http::async_write(stream_, *response_,
                          [self = shared_from_this(), keepAlive](
                              beast::error_code ec, std::size_t) { self->onWrite(ec, keepAlive); });
    }

    template <class Response>
    static void setHeaders(Response& response, const HttpReply& reply, bool keepAlive) {
        response.set(http::field::content_type, reply.contentType.empty()
                                                    ? "application/json; charset=utf-8"
                                                    : reply.contentType.c_str());
        response.set(http::field::cache_control, "no-store");
        // set() replaces a field of the same name, so a reply's own headers can override the
        // content type and the no-store default above.
        for (const auto& [name, value] : reply.headers) {
            response.set(name, value);
        }
        response.keep_alive(keepAlive);
    }

    // False (with a 500 prepared instead) when the file cannot be handed to Beast.
    bool writeFile(HttpReply& reply, bool keepAlive) {
        beast::error_code ec;
        beast::file file;
        // beast::file closes the descriptor it is given, and HttpFile closes its own, so each
        // needs one to itself.
        const int fd = ::dup(reply.file->fd());
        if (fd >= 0) {
            file.native_handle(fd);
        }
        fileResponse_.emplace(http::status::ok, 11);
        fileResponse_->body().reset(std::move(file), ec);
        if (fd < 0 || ec) {
            fileResponse_.reset();
            status_ = 500;
            reply =
                HttpReply::json(500, R"({"TYPE":"UPDATE","SUCCESS":false,"ERROR":"cannot read"})");
            return false;
        }
        setHeaders(*fileResponse_, reply, keepAlive);
        fileResponse_->prepare_payload();
        logAccess();
        http::async_write(
            stream_, *fileResponse_,
            [self = shared_from_this(), keepAlive](beast::error_code written, std::size_t) {
                // Releases the duplicated descriptor now; otherwise an idle kept-alive connection
                // would hold it until its next file.
                self->fileResponse_.reset();
                self->onWrite(written, keepAlive);
            });
        return true;
    }

    void onWrite(beast::error_code ec, bool keepAlive) {
        // Cleared before the stop check below. A stop that came during the reply skipped this
        // session as busy, so this check is what closes it.
        busy_ = false;
        if (!ec && drain_) {
            drainThenClose();
            return;
        }
        if (ec || !keepAlive || server_.stopping()) {
            close();
            return;
        }
        read();
    }

    void logAccess() const {
        if (!server_.limits_.accessLog) {
            return;
        }
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started_).count();
        // Method and path only: the query carries passwords.
        serverLog("%s %.200s %u %.3f ms", method_.c_str(), path_.c_str(), status_,
                  static_cast<double>(micros) / 1000.0);
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.socket().close(ignored);
    }

    void drainThenClose() {
        beast::error_code ignored;
        // Ends only the sending side: the client sees the reply finish while its own remaining
        // bytes can still be received.
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        scratch_ = std::make_unique<std::array<char, 4096>>();
        // Set once for the whole drain, not per read, so a client that keeps trickling bytes
        // cannot extend it.
        stream_.expires_after(kDrainTime);
        drainSome();
    }

    void drainSome() {
        stream_.async_read_some(asio::buffer(*scratch_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->drained_ += n;
                                    if (ec || self->drained_ > kDrainBytes) {
                                        self->close();
                                        return;
                                    }
                                    self->drainSome();
                                });
    }

    HttpServer& server_;
    asio::io_context& loop_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::string_body>> response_;
    std::optional<http::response<http::file_body>> fileResponse_;
    Clock::time_point started_;
    std::string method_;
    std::string path_;
    unsigned status_ = 0;
    // What the client's request allowed, kept until the handler's reply arrives.
    bool keepAlive_ = true;
    // True from a request's arrival until its reply is written; closeIfIdle() relies on it.
    bool busy_ = false;
    bool served_ = false;  // a first request has come
    bool drain_ = false;   // refused as a whole: drain before closing
    std::size_t drained_ = 0;
    std::unique_ptr<std::array<char, 4096>> scratch_;
    std::string address_;
};

HttpServer::HttpServer(IoPool& loops, HttpLimits limits, HttpHandler handler)
    : loops_(loops),
      limits_(limits),
      handler_(std::move(handler)),
      acceptor_(loops.first()),
      retry_(loops.first()),
      maxConnections_(connectionCap(limits.maxConnections)) {
    serverLog("connections: at most %zu open, %d from one address", maxConnections_,
              limits_.maxConnectionsPerAddress);
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(const std::string& address, std::uint16_t port, std::string& error) {
    beast::error_code ec;
    const auto ip = asio::ip::make_address(address, ec);
    if (ec) {
        error = "bad bind address " + address;
        return false;
    }
    const tcp::endpoint endpoint(ip, port);
    // Each step runs only if the one before succeeded, so the error reported is the first. Address
    // reuse has to be set before bind() to have an effect on it.
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec) {
        acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        acceptor_.bind(endpoint, ec);
    }
    if (!ec) {
        acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message();
        return false;
    }
    // Read back from the socket, since a requested port of 0 lets the system choose one.
    port_ = acceptor_.local_endpoint(ec).port();
    accept();
    return true;
}

// Accepting, the retry timer and stopping all run on the first loop.
void HttpServer::accept() {
    // The accepted socket is tied to this loop from the start, and its session stays there.
    asio::io_context& home = loops_.next();
    acceptor_.async_accept(home, [this, &home](beast::error_code ec, tcp::socket socket) {
        if (stopping()) {
            return;  // the socket, if any, closes as it goes
        }
        if (ec) {
            // An aborted accept means the acceptor was closed, so the chain of accepts ends here.
            if (ec != asio::error::operation_aborted) {
                // Out of descriptors, most likely: wait a little instead of spinning on it.
                serverLog("accept failed: %s; retrying in 100 ms", ec.message().c_str());
                retry_.expires_after(std::chrono::milliseconds(100));
                retry_.async_wait([this](beast::error_code waited) {
                    if (!waited && !stopping()) {
                        accept();
                    }
                });
            }
            return;
        }
        beast::error_code ignored;
        // If the peer has already gone, the endpoint is a default one, and such connections are
        // counted together under its address.
        std::string address = socket.remote_endpoint(ignored).address().to_string();
        if (!admit(address)) {
            // Closed at once: a client over the cap learns it now, not after a time-out.
            socket.close(ignored);
            accept();
            return;
        }
        socket.set_option(tcp::no_delay(true), ignored);
        auto session = std::make_shared<Session>(*this, home, std::move(socket), address);
        {
            const std::lock_guard lock(sessionsMutex_);
            sessions_.insert(session);
        }
        // Posted, because this handler runs on the first loop and the session may belong to
        // another.
        asio::post(home, [session] { session->start(); });
        accept();
    });
}

bool HttpServer::admit(const std::string& address) {
    {
        // The test and both increments share one lock, as sessions ending on other loops lower the
        // same counts through forget().
        const std::lock_guard lock(sessionsMutex_);
        const auto found = perAddress_.find(address);
        const int fromAddress = found != perAddress_.end() ? found->second : 0;
        if (open_ < maxConnections_ && fromAddress < limits_.maxConnectionsPerAddress) {
            ++open_;
            ++perAddress_[address];
            return true;
        }
    }
    ++refused_;
    const auto now = std::chrono::steady_clock::now();
    // At most one line a second, carrying the running total, so a flood of refusals does not flood
    // the log.
    if (now - lastRefusalLog_ >= std::chrono::seconds(1)) {
        lastRefusalLog_ = now;
        serverLog("connection limit reached: %zu connections closed at once so far", refused_);
    }
    return false;
}

void HttpServer::forget(const std::string& address) {
    // The ending session's own entry has already expired.
    const std::lock_guard lock(sessionsMutex_);
    std::erase_if(sessions_, [](const std::weak_ptr<Session>& weak) { return weak.expired(); });
    --open_;
    const auto found = perAddress_.find(address);
    // An address leaves the map with its last connection, so the map holds only addresses that
    // have one open.
    if (found != perAddress_.end() && --found->second <= 0) {
        perAddress_.erase(found);
    }
}

void HttpServer::stop() {
    // The first call does the work and later ones return. The flag is up before the posted part
    // runs, so sessions already stop renewing their connections.
    if (stopping_.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    asio::post(loops_.first(), [this] {
        beast::error_code ignored;
        acceptor_.close(ignored);
        retry_.cancel();
        closeAll();
        loops_.release();
    });
}

void HttpServer::closeAll() {
    // Copied first: a session that ends meanwhile removes itself from the set.
    std::vector<std::shared_ptr<Session>> live;
    {
        // The strong pointers go into a vector that outlives this lock. Were one the last owner
        // and released inside it, the destructor would call forget() and lock the same mutex
        // again.
        const std::lock_guard lock(sessionsMutex_);
        for (const auto& weak : sessions_) {
            if (auto session = weak.lock()) {
                live.push_back(std::move(session));
            }
        }
    }
    // Each on its own loop, after its start (posted there earlier from this same loop).
    for (auto& session : live) {
        session->closeIfIdleLater();
    }
}

}  // namespace quibo::server
