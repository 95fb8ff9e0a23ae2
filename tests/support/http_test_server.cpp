/*
 * Runs an HTTP or HTTPS server inside the test process on Asio coroutines and Beast. start() opens
 * the listener and the worker threads; listen() gives each accepted connection its own session,
 * which loops in converse() over read, record, answer and write. answer() tries the added routes,
 * then the served folders, then falls back to 404. One mutex guards the routes, folders and
 * recorded requests shared by tests and workers, and it is released before handlers or file reads
 * run. stop() joins the workers before it destroys the acceptor and io, because listen() uses
 * both.
 */
#include "http_test_server.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast.hpp>
#include <boost/beast/ssl.hpp>
#include <cctype>
#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

namespace quibo::test {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Copies the parts into plain strings that do not depend on the Beast message. For "/a?x=1" the
// path is "/a" and the query "x=1"; for "/a" question is npos, and substr(0, npos) keeps the whole
// target.
RecordedRequest record(const http::request<http::string_body>& request) {
    RecordedRequest out;
    out.method = std::string(request.method_string());
    out.target = std::string(request.target());
    const auto question = out.target.find('?');
    out.path = out.target.substr(0, question);
    out.query = question == std::string::npos ? std::string() : out.target.substr(question + 1);
    for (const auto& field : request) {
        out.headers[lowerCase(std::string(field.name_string()))] = std::string(field.value());
    }
    out.body = request.body();
    return out;
}

// A folder, a missing file and an unreadable one give nullopt; an empty file gives an empty string
// and is still served.
std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// "%20" and friends back to bytes; nullopt for a broken escape.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must lie inside the text: in "%20" i + 2 is 2, below the size 3, but "%2"
        // fails the test and counts as broken. "%20" yields 2 * 16 + 0 = 32, a space.
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

// The folder-relative part of a request path, or nullopt when it would leave the folder.
std::optional<std::filesystem::path> insideFolder(std::string_view encoded) {
    // Decoding comes before the checks, so "%2e%2e/x" is seen as "../x" and refused. A NUL byte is
    // refused because file system calls would end the name there.
    const auto relative = percentDecoded(encoded);
    if (!relative || relative->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const std::filesystem::path path(*relative);
    if (relative->empty() || path.is_absolute()) {
        return std::nullopt;
    }
    // Any ".." part is refused, even in "a/../b", which would stay inside; a name such as "..a"
    // passes because whole parts are compared.
    for (const auto& part : path) {
        if (part == "..") {
            return std::nullopt;
        }
    }
    return path.lexically_normal();
}

// TLS 1.2 and later only, as any client worth testing against would insist on.
asio::ssl::context serverContext(const TlsFiles& files) {
    asio::ssl::context context(asio::ssl::context::tls_server);
    // One error variable runs through the steps, and a step is skipped once an earlier one has
    // failed, so the message reports the first cause. The context is returned either way.
    beast::error_code error;
    context.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                            asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                            asio::ssl::context::no_tlsv1_1,
                        error);
    if (!error) {
        context.use_certificate_chain_file(files.certificateChain.string(), error);
    }
    if (!error) {
        context.use_private_key_file(files.privateKey.string(), asio::ssl::context::pem, error);
    }
    if (error) {
        ADD_FAILURE() << "https test server cannot load " << files.certificateChain << " / "
                      << files.privateKey << ": " << error.message();
    }
    return context;
}

}  // namespace

std::string RecordedRequest::header(std::string_view name) const {
    const auto found = headers.find(lowerCase(name));
    return found == headers.end() ? std::string() : found->second;
}

std::optional<std::string> RecordedRequest::queryParam(std::string_view name) const {
    // Walks the pairs in order and returns the first match without percent-decoding. With
    // "a=1&b&a=2", "a" gives "1", "b" gives an empty string and "c" gives nullopt.
    std::istringstream pairs(query);
    std::string pair;
    while (std::getline(pairs, pair, '&')) {
        const auto equals = pair.find('=');
        if (pair.substr(0, equals) == name) {
            return equals == std::string::npos ? std::string() : pair.substr(equals + 1);
        }
    }
    return std::nullopt;
}

HttpReply HttpReply::text(int status, std::string body) {
    return HttpReply{status, std::move(body), {{"Content-Type", "text/plain"}}, {}};
}

HttpReply HttpReply::json(int status, std::string body) {
    return HttpReply{status, std::move(body), {{"Content-Type", "application/json"}}, {}};
}

struct HttpTestServer::Impl {
    struct Folder {
        std::string prefix;
        std::filesystem::path root;
    };

    // Before io: sessions that io still holds when it goes refer to it.
    std::optional<asio::ssl::context> tls;  // only in https mode
    // Optional so that stop() can destroy the io context before the server object goes; an empty
    // value marks the server as stopped.
    std::optional<asio::io_context> io;
    std::atomic<std::size_t> handshakeFailures{0};
    std::optional<tcp::acceptor> acceptor;
    std::vector<std::thread> threads;

    mutable std::mutex mutex;
    std::map<std::pair<std::string, std::string>, HttpHandler> routes;
    std::vector<Folder> folders;
    std::vector<RecordedRequest> recorded;

    // An exact method beats "*" because it is looked up first. The handler is returned as a copy,
    // so it can run after the lock is gone, and a route replaced or removed meanwhile does not
    // disturb the call.
    std::optional<HttpHandler> findRoute(const RecordedRequest& request) const {
        const std::lock_guard lock(mutex);
        for (const auto& method : {request.method, std::string("*")}) {
            const auto found = routes.find({method, request.path});
            if (found != routes.end()) {
                return found->second;
            }
        }
        return std::nullopt;
    }

    // Folders are tried in the order they were added. A file missing from one lets the next
    // matching one try, but a name insideFolder() refuses ends the search with 404.
    std::optional<HttpReply> fromFolders(const RecordedRequest& request) const {
        if (request.method != "GET") {
            return std::nullopt;
        }
        std::vector<Folder> copy;
        {
            const std::lock_guard lock(mutex);
            copy = folders;
        }
        for (const auto& folder : copy) {
            const std::string& prefix = folder.prefix;
            // The prefix must be followed by '/' and at least one more character. With prefix
            // "/files", "/files/a.txt" matches and leaves "a.txt", while "/filesystem/a" fails at
            // index 6 and "/files/" is too short.
            if (request.path.size() <= prefix.size() + 1 ||
                request.path.compare(0, prefix.size(), prefix) != 0 ||
                request.path[prefix.size()] != '/') {
                continue;
            }
            const auto relative = insideFolder(request.path.substr(prefix.size() + 1));
            if (!relative) {
                return HttpReply::text(404, "outside the folder");
            }
            if (auto bytes = readWholeFile(folder.root / *relative)) {
                return HttpReply{
                    200, std::move(*bytes), {{"Content-Type", "application/octet-stream"}}, {}};
            }
        }
        return std::nullopt;
    }

    HttpReply answer(const RecordedRequest& request) const {
        if (auto handler = findRoute(request)) {
            try {
                return (*handler)(request);
            } catch (const std::exception& error) {
                return HttpReply::text(500, std::string("handler threw: ") + error.what());
            }
        }
        if (auto reply = fromFolders(request)) {
            return std::move(*reply);
        }
        return HttpReply::text(404, "no route");
    }

    // Answers requests on one connection until the peer leaves or an answer ends it; true
    // when this side should close the connection politely.
    template <class Stream>
    asio::awaitable<bool> converse(Stream& stream) {
        // Lives outside the loop because a read may take in bytes of the next request, which the
        // next async_read has to find here.
        beast::flat_buffer buffer;
        for (;;) {
            http::request<http::string_body> request;
            beast::error_code error;
            co_await http::async_read(stream, buffer, request,
                                      asio::redirect_error(asio::use_awaitable, error));
            if (error) {
                co_return false;
            }
            RecordedRequest seen = record(request);
            {
                // Recorded before the answer is made, so a client that has its reply already finds
                // the request in requests(). The lock ends with this block, which lets handlers
                // call route() or requests() themselves.
                const std::lock_guard lock(mutex);
                recorded.push_back(seen);
            }
            const HttpReply reply = answer(seen);
            if (reply.delay.count() > 0) {
                // The timer suspends this coroutine without holding a worker thread, so a delayed
                // reply does not block other connections as a handler that sleeps would.
                asio::steady_timer timer(stream.get_executor(), reply.delay);
                co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, error));
            }
            http::response<http::string_body> response{static_cast<http::status>(reply.status),
                                                       request.version()};
            response.set(http::field::server, "quibo-test");
            for (const auto& [name, value] : reply.headers) {
                // set() replaces an earlier field of the same name, so a reply can override
                // Server, and the last of repeated names wins.
                response.set(name, value);
            }
            response.body() = reply.body;
            response.keep_alive(request.keep_alive());
            // Derives Content-Length from the body, so it has to follow the body assignment and
            // precede the write.
            response.prepare_payload();
            co_await http::async_write(stream, response,
                                       asio::redirect_error(asio::use_awaitable, error));
            if (error) {
                co_return false;
            }
            if (!response.keep_alive()) {
                co_return true;
            }
        }
    }

    asio::awaitable<void> plainSession(tcp::socket socket) {
        if (co_await converse(socket)) {
            beast::error_code ignored;
            // Ends only the sending side, so the peer reads the whole reply and then end of
            // stream.
            socket.shutdown(tcp::socket::shutdown_send, ignored);
        }
    }

    asio::awaitable<void> tlsSession(tcp::socket socket) {
        beast::ssl_stream<tcp::socket> stream(std::move(socket), *tls);
        beast::error_code error;
        co_await stream.async_handshake(asio::ssl::stream_base::server,
                                        asio::redirect_error(asio::use_awaitable, error));
        if (error) {
            ++handshakeFailures;
            co_return;
        }
        if (co_await converse(stream)) {
            // Sends the TLS close_notify, so the client can tell a finished stream from a cut one.
            co_await stream.async_shutdown(asio::redirect_error(asio::use_awaitable, error));
        }
    }

    asio::awaitable<void> listen() {
        for (;;) {
            beast::error_code error;
            // Each connection gets its own strand, so its session never runs on two workers at
            // once and needs no lock for its stream.
            tcp::socket socket = co_await acceptor->async_accept(
                asio::make_strand(*io), asio::redirect_error(asio::use_awaitable, error));
            if (error) {
                co_return;
            }
            auto executor = socket.get_executor();
            if (tls) {
                asio::co_spawn(executor, tlsSession(std::move(socket)), asio::detached);
            } else {
                asio::co_spawn(executor, plainSession(std::move(socket)), asio::detached);
            }
        }
    }
};

HttpTestServer::HttpTestServer(int threads) : impl_(std::make_unique<Impl>()) {
    start(threads);
}

HttpTestServer::HttpTestServer(const TlsFiles& tls, int threads)
    : impl_(std::make_unique<Impl>()), secure_(true) {
    // Set before start(), because listen() chooses the session type by whether tls holds a
    // context.
    impl_->tls = serverContext(tls);
    start(threads);
}

void HttpTestServer::start(int threads) {
    impl_->io.emplace();
    // Port 0 lets the system pick a free port, so parallel tests do not collide. The acceptor is
    // already bound and listening here, so its real port can be read next.
    impl_->acceptor.emplace(*impl_->io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    port_ = impl_->acceptor->local_endpoint().port();
    // Spawned before the threads start, as run() returns at once when the context has no work.
    asio::co_spawn(*impl_->io, impl_->listen(), asio::detached);
    for (int i = 0; i < std::max(threads, 1); ++i) {
        impl_->threads.emplace_back([this] { impl_->io->run(); });
    }
}

HttpTestServer::~HttpTestServer() {
    stop();
}

void HttpTestServer::route(std::string method, std::string path, HttpReply reply) {
    route(std::move(method), std::move(path),
          HttpHandler([reply = std::move(reply)](const RecordedRequest&) { return reply; }));
}

void HttpTestServer::route(std::string method, std::string path, HttpHandler handler) {
    const std::lock_guard lock(impl_->mutex);
    impl_->routes[{std::move(method), std::move(path)}] = std::move(handler);
}

void HttpTestServer::removeRoute(const std::string& method, const std::string& path) {
    const std::lock_guard lock(impl_->mutex);
    impl_->routes.erase({method, path});
}

void HttpTestServer::serveFolder(std::string urlPrefix, std::filesystem::path folder) {
    // fromFolders() expects the '/' after the prefix itself, so "/files/" becomes "/files", and
    // "/" becomes an empty prefix that matches from the first slash.
    while (!urlPrefix.empty() && urlPrefix.back() == '/') {
        urlPrefix.pop_back();
    }
    const std::lock_guard lock(impl_->mutex);
    impl_->folders.push_back({std::move(urlPrefix), std::move(folder)});
}

std::string HttpTestServer::url(std::string_view path) const {
    return std::string(secure_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
           std::string(path);
}

std::size_t HttpTestServer::failedHandshakes() const {
    return impl_->handshakeFailures.load();
}

std::vector<RecordedRequest> HttpTestServer::requests() const {
    const std::lock_guard lock(impl_->mutex);
    return impl_->recorded;
}

std::size_t HttpTestServer::countRequests(std::string_view path) const {
    const std::lock_guard lock(impl_->mutex);
    return static_cast<std::size_t>(
        std::count_if(impl_->recorded.begin(), impl_->recorded.end(),
                      [path](const RecordedRequest& r) { return r.path == path; }));
}

void HttpTestServer::clearRequests() {
    const std::lock_guard lock(impl_->mutex);
    impl_->recorded.clear();
}

void HttpTestServer::stop() {
    if (!impl_->io) {
        return;
    }
    impl_->io->stop();
    // A worker cannot join itself, so stop() must not be called from a handler.
    for (auto& thread : impl_->threads) {
        thread.join();
    }
    impl_->threads.clear();
    // Closing the listener and destroying the context (which ends every pending session and
    // its socket) makes later connects fail fast instead of hanging in the backlog.
    impl_->acceptor.reset();
    impl_->io.reset();
}

}  // namespace quibo::test
