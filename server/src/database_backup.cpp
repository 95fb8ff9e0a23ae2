/*
 * Copies the database into a temporary file beside the target and renames it once SQLite reports
 * the copy done. BackupRunner does this on a worker thread, with an atomic flag to turn away
 * overlapping starts and a join before the thread object is reused or destroyed.
 */
#include "database_backup.hpp"

#include <pthread.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "server_log.hpp"

namespace quibo::server {
namespace {

struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close(db); }
};

// Declared after the Connection in writeBackup, so it is destroyed first: sqlite3_close refuses to
// close while a statement is still open.
struct StatementHolder {
    sqlite3_stmt* statement = nullptr;
    ~StatementHolder() { sqlite3_finalize(statement); }
};

}  // namespace

bool writeBackup(const std::string& database, const std::string& target, std::string& error) {
    const std::string partial = target + ".tmp";
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);  // VACUUM INTO wants a new file
    Connection connection;
    if (sqlite3_open_v2(database.c_str(), &connection.db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // A failed open normally still yields a handle that carries the message; it is null only
        // when SQLite could not allocate one.
        error = connection.db != nullptr ? sqlite3_errmsg(connection.db) : "out of memory";
        return false;
    }
    // Waits up to five seconds for a lock before giving up.
    sqlite3_busy_timeout(connection.db, 5000);
    StatementHolder vacuum;
    // The file name is bound, never spliced into the statement.
    if (sqlite3_prepare_v2(connection.db, "VACUUM INTO ?", -1, &vacuum.statement, nullptr) !=
            SQLITE_OK ||
        sqlite3_bind_text(vacuum.statement, 1, partial.c_str(), -1, SQLITE_TRANSIENT) !=
            SQLITE_OK ||
        sqlite3_step(vacuum.statement) != SQLITE_DONE) {
        error = sqlite3_errmsg(connection.db);
        std::filesystem::remove(partial, ignored);
        return false;
    }
    // Both names share a directory, so the rename replaces an older backup in one step.
    if (std::rename(partial.c_str(), target.c_str()) != 0) {
        error = "cannot rename the copy into place";
        std::filesystem::remove(partial, ignored);
        return false;
    }
    return true;
}

BackupRunner::BackupRunner(std::string database, std::string target)
    : database_(std::move(database)), target_(std::move(target)) {}

BackupRunner::~BackupRunner() {
    // The worker uses this object's paths and flag, so destruction waits for a running copy to
    // end.
    if (thread_.joinable()) {
        thread_.join();
    }
}

void BackupRunner::start() {
    // exchange tests and sets the flag in one step, so two calls cannot both go on.
    if (running_.exchange(true)) {
        serverLog("backup already under way");
        return;
    }
    if (thread_.joinable()) {
        // Assigning to a std::thread that is still joinable would end the program.
        thread_.join();  // the last one has finished: running_ was false
    }
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "quibo-backup");
        const auto started = std::chrono::steady_clock::now();
        std::string error;
        if (writeBackup(database_, target_, error)) {
            const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - started)
                                    .count();
            serverLog("backup written to %s in %lld ms", target_.c_str(),
                      static_cast<long long>(millis));
        } else {
            serverLog("error: backup to %s failed: %s", target_.c_str(), error.c_str());
        }
        // Cleared last, on success and failure alike, so the join in start has next to nothing to
        // wait for.
        running_.store(false);
    });
}

}  // namespace quibo::server
