#include "server_app.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <fstream>
#include <memory>
#include <thread>

#include "database_backup.hpp"
#include "game_service.hpp"
#include "hash_pool.hpp"
#include "http_server.hpp"
#include "io_pool.hpp"
#include "server_log.hpp"
#include "sqlite_storage.hpp"
#include "update_folder.hpp"

namespace quibo::server {
namespace {

namespace asio = boost::asio;

std::string toJsonText(const nlohmann::json& body) {
    // Replacement instead of an exception should any text ever hold invalid UTF-8.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

HttpReply toHttp(const Reply& reply) {
    return HttpReply::json(reply.status, toJsonText(reply.body));
}

// Runs on a connection's I/O thread: everything that needs no game state is done here, the
// rest is queued for the game's thread.
void route(asio::io_context& game, GameService& service, const UpdateFolder* updates,
           std::string_view method, std::string_view target, const HttpCaller& caller,
           const HttpRespond& respond) {
    const auto mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    const std::string_view rawQuery =
        mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1);
    if (updates != nullptr && path.starts_with(kUpdatePrefix)) {
        respond(updates->serve(method, path.substr(kUpdatePrefix.size())));
        return;
    }
    const std::string_view type = GameService::typeOfPath(path);
    if (type.empty()) {
        respond(
            HttpReply::json(404, R"({"TYPE":"ERROR","SUCCESS":false,"ERROR":"no such route"})"));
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
    asio::post(game,
               [&service, path = std::string(path), query = std::move(*query), caller, respond] {
                   service.handle(path, query, caller, [respond](Reply reply) {
                       HttpReply later = HttpReply::json(reply.status, {});
                       later.headers = std::move(reply.headers);
                       later.render = [body = std::move(reply.body)] { return toJsonText(body); };
                       respond(std::move(later));
                   });
               });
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
    // Checked first: a wrong folder stops the server before it touches the database.
    std::unique_ptr<UpdateFolder> updates;
    if (!settings.updateDir.empty()) {
        updates = UpdateFolder::open(settings.updateDir, error);
        if (!updates) {
            serverLog("error: %s", error.c_str());
            return 1;
        }
        serverLog("update files of %s served under %.*s", settings.updateDir.c_str(),
                  static_cast<int>(kUpdatePrefix.size()), kUpdatePrefix.data());
    }
    auto storage = SqliteStorage::open(settings.databasePath, error,
                                       {settings.walCheckpointBytes, settings.busyTimeoutMs});
    if (!storage) {
        serverLog("error: %s", error.c_str());
        return 1;
    }
    serverLog("database %s at schema version %d", settings.databasePath.c_str(),
              storage->schemaVersion());

    // The game's loop, run by this thread: every rule and every storage call happens on it, so
    // nothing there takes a lock. HTTP lives on the I/O threads and queues requests here.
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
    GameService service(settings, *storage, *loadShop(settings),
                        GameTables::load(settings.gameDataDir, settings.itemNames), hashes,
                        openHandoff);
    service.loadRankings();

    IoPool io(settings.ioThreads);
    HttpServer http(
        io,
        {settings.maxRequestBytes, settings.idleTimeoutSeconds, settings.accessLog,
         settings.firstRequestTimeoutSeconds, settings.maxConnections,
         settings.maxConnectionsPerAddress},
        [&loop, &service, updates = updates.get()](std::string_view method, std::string_view target,
                                                   const HttpCaller& caller, HttpRespond respond) {
            route(loop, service, updates, method, target, caller, respond);
        });
    // Before the port is announced, so a signal right after start already stops gracefully.
    asio::signal_set signals(loop, SIGTERM, SIGINT);
    signals.async_wait([&http](const boost::system::error_code& ec, int number) {
        if (!ec) {
            serverLog("signal %d: finishing requests in flight, then stopping", number);
            http.stop();
        }
    });
    // SIGUSR1 copies the database while serving (see database_backup.hpp).
    BackupRunner backups(settings.databasePath, settings.backupPath.empty()
                                                    ? settings.databasePath + ".backup"
                                                    : settings.backupPath);
    asio::signal_set backupSignal(loop, SIGUSR1);
    std::function<void()> awaitBackup = [&] {
        backupSignal.async_wait([&](const boost::system::error_code& ec, int) {
            if (!ec) {
                backups.start();
                awaitBackup();
            }
        });
    };
    awaitBackup();
    std::signal(SIGPIPE, SIG_IGN);
    // A file size limit makes writes fail (and answer 500) instead of killing the server.
    std::signal(SIGXFSZ, SIG_IGN);
    if (!http.listen(settings.bindAddress, static_cast<std::uint16_t>(settings.port), error)) {
        serverLog("error: %s", error.c_str());
        return 1;
    }
    serverLog(
        "listening on %s:%u%s%s", settings.bindAddress.c_str(), http.port(),
        settings.autoLoginCode.empty() ? ", auto-login pass code off" : ", auto-login pass code on",
        settings.testClock ? ", TEST CLOCK" : "");
    if (!settings.portFile.empty() && !writePortFile(settings.portFile, http.port())) {
        serverLog("error: cannot write the port file %s", settings.portFile.c_str());
        // The listener already waits on an HTTP thread: stopped there before it goes away.
        http.stop();
        io.join();
        return 1;
    }

    // Once HTTP has finished (every request answered), the game loop runs dry and ends.
    std::thread closer([&] {
        io.join();
        asio::post(loop, [&signals, &backupSignal] {
            signals.cancel();
            backupSignal.cancel();
        });
    });
    loop.run();
    closer.join();
    service.keepOpenPlays();
    serverLog("stopped");
    return 0;
}

}  // namespace quibo::server
