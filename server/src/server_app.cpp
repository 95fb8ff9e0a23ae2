#include "server_app.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <fstream>
#include <memory>

#include "game_service.hpp"
#include "hash_pool.hpp"
#include "http_server.hpp"
#include "server_log.hpp"
#include "sqlite_storage.hpp"

namespace quibo::server {
namespace {

namespace asio = boost::asio;

std::string toJsonText(const nlohmann::json& body) {
    // Replacement instead of an exception should any text ever hold invalid UTF-8.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

HttpReply toHttp(const Reply& reply) {
    return {reply.status, toJsonText(reply.body)};
}

void route(GameService& service, std::string_view method, std::string_view target,
           const HttpRespond& respond) {
    const auto mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    const std::string_view rawQuery =
        mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1);
    const std::string_view type = GameService::typeOfPath(path);
    if (type.empty()) {
        respond({404, R"({"TYPE":"ERROR","SUCCESS":false,"ERROR":"no such route"})"});
        return;
    }
    if (method != "GET" && method != "POST") {
        respond(toHttp(GameService::badRequest(type, "only GET and POST are served")));
        return;
    }
    std::string problem;
    const auto query = Query::parse(rawQuery, problem);
    if (!query) {
        respond(toHttp(GameService::badRequest(type, problem)));
        return;
    }
    service.handle(path, *query, [respond](Reply reply) { respond(toHttp(reply)); });
}

std::optional<ShopCatalog> loadShop(const Settings& settings) {
    std::string error;
    auto shop = ShopCatalog::load(settings.shopTablePath, error);
    if (!shop) {
        // The rest of the game still works; every purchase is refused until the table is there.
        serverLog("warning: %s; BUY_ITEM will refuse every product", error.c_str());
        return ShopCatalog{};
    }
    serverLog("shop table %s: %zu products", settings.shopTablePath.c_str(), shop->size());
    return shop;
}

bool writePortFile(const std::string& path, std::uint16_t port) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << port << '\n';
        if (!out) {
            return false;
        }
    }
    // Renamed into place so a reader never sees a half-written number.
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int runServer(const Settings& settings) {
    if (!HashPool::initialize()) {
        serverLog("error: libsodium cannot start");
        return 1;
    }
    std::string error;
    auto storage = SqliteStorage::open(settings.databasePath, error);
    if (!storage) {
        serverLog("error: %s", error.c_str());
        return 1;
    }
    serverLog("database %s at schema version %d", settings.databasePath.c_str(),
              storage->schemaVersion());

    asio::io_context loop(1);
    HashPool hashes(settings.hashThreads, static_cast<std::size_t>(settings.hashQueueLimit),
                    settings.hashMemoryKiB, settings.hashPasses);
    // Each handoff holds a work guard: the loop cannot run dry while a hash is under way.
    auto openHandoff = [&loop]() -> Handoff {
        auto guard = std::make_shared<asio::executor_work_guard<asio::io_context::executor_type>>(
            loop.get_executor());
        return [&loop, guard](std::function<void()> job) {
            asio::post(loop, [job = std::move(job), guard] { job(); });
        };
    };
    GameService service(settings, *storage, *loadShop(settings), hashes, openHandoff);
    service.loadRankings();

    HttpServer http(loop,
                    {settings.maxRequestBytes, settings.idleTimeoutSeconds, settings.accessLog},
                    [&service](std::string_view method, std::string_view target,
                               HttpRespond respond) { route(service, method, target, respond); });
    // Before the port is announced, so a signal right after start already stops gracefully.
    asio::signal_set signals(loop, SIGTERM, SIGINT);
    signals.async_wait([&http](const boost::system::error_code& ec, int number) {
        if (!ec) {
            serverLog("signal %d: finishing requests in flight, then stopping", number);
            http.stop();
        }
    });
    std::signal(SIGPIPE, SIG_IGN);
    if (!http.listen(settings.bindAddress, static_cast<std::uint16_t>(settings.port), error)) {
        serverLog("error: %s", error.c_str());
        return 1;
    }
    serverLog("listening on %s:%u%s%s", settings.bindAddress.c_str(), http.port(),
              settings.autoLoginCode.empty() ? ", auto-login off" : ", auto-login on",
              settings.testClock ? ", TEST CLOCK" : "");
    if (!settings.portFile.empty() && !writePortFile(settings.portFile, http.port())) {
        serverLog("error: cannot write the port file %s", settings.portFile.c_str());
        return 1;
    }

    loop.run();
    serverLog("stopped");
    return 0;
}

}  // namespace quibo::server
