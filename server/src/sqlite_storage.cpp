/*
 * Keeps accounts, stage results, sessions and play tickets in one SQLite file. Opening it sets up
 * the connection, brings the schema up to date and prepares the statements once; each later call
 * binds its values, steps, copies out what it needs and resets the statement. Writes can stand
 * alone or be grouped between begin and commit, and pairs that must not be split run inside a
 * savepoint. The write-ahead log is copied back by a background thread with a connection of its
 * own, and commit truncates the log when it has grown too large.
 */
#include "sqlite_storage.hpp"

#include <pthread.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>

#include "server_log.hpp"

namespace quibo::server {
namespace {

// Each entry moves the schema one version up; entries are never edited once shipped.
constexpr std::array kMigrations{
    R"sql(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    login_id TEXT NOT NULL UNIQUE,
    nickname TEXT NOT NULL UNIQUE,
    avatar INTEGER NOT NULL,
    is_guest INTEGER NOT NULL,
    password_hash TEXT NOT NULL,
    bulb_count INTEGER NOT NULL,
    bulb_since INTEGER NOT NULL,
    item_arrow INTEGER NOT NULL,
    item_clock INTEGER NOT NULL,
    item_glasses INTEGER NOT NULL,
    item_bomb INTEGER NOT NULL,
    stages_cleared INTEGER NOT NULL,
    invention_count INTEGER NOT NULL,
    is_played INTEGER NOT NULL,
    is_cleared INTEGER NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE stage_results (
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    stage INTEGER NOT NULL CHECK (stage BETWEEN 1 AND 100),
    best_score INTEGER NOT NULL,
    stars INTEGER NOT NULL CHECK (stars BETWEEN 0 AND 3),
    reached_seq INTEGER NOT NULL,
    PRIMARY KEY (account_id, stage)
) WITHOUT ROWID;
)sql",
    // Each account's own auto-login token, kept as a digest only.
    R"sql(
ALTER TABLE accounts ADD COLUMN autologin_digest TEXT NOT NULL DEFAULT '';
)sql",
    // Log-in sessions, kept as digests of their tokens, with the second each was last used.
    R"sql(
CREATE TABLE sessions (
    digest TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    last_used INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX sessions_by_account ON sessions (account_id);
)sql",
    // Play tickets, one per account, kept here across a graceful stop.
    R"sql(
CREATE TABLE play_tickets (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
    open INTEGER NOT NULL,
    prize_due INTEGER NOT NULL,
    used_arrow INTEGER NOT NULL,
    used_clock INTEGER NOT NULL,
    used_glasses INTEGER NOT NULL,
    used_bomb INTEGER NOT NULL,
    since INTEGER NOT NULL
);
)sql",
};

// oneAccount reads these by position, 0 for id up to 16 for autologin_digest, so the order here
// and the indexes there must change together.
constexpr const char* kAccountColumns =
    "id, login_id, nickname, avatar, is_guest, password_hash, bulb_count, bulb_since, "
    "item_arrow, item_clock, item_glasses, item_bomb, stages_cleared, invention_count, "
    "is_played, is_cleared, autologin_digest";

}  // namespace

// Owns one prepared statement that is used again and again. A caller binds, steps and reads the
// columns before it resets; a statement left on a row keeps its read open, which holds back the
// truncation of the log.
class SqliteStorage::Statement {
  public:
    Statement(sqlite3* db, const std::string& sql, std::string& error) : db_(db) {
        // PERSISTENT tells SQLite that the statement will be kept for long. When the SQL does not
        // compile, stmt_ stays null, and ready() is how the caller learns of it.
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
            SQLITE_OK) {
            error = std::string("cannot prepare a statement: ") + sqlite3_errmsg(db);
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ready() const { return stmt_ != nullptr; }

    // Binds in order from parameter 1; the statement is reset first.
    template <class... Values>
    Statement& bind(const Values&... values) {
        // SQLite refuses to bind to a statement that is still in the middle of its rows, so the
        // reset comes first. A reset keeps the old values, hence the separate clearing.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        int index = 1;
        (bindOne(index++, values), ...);
        return *this;
    }

    // SQLITE_ROW, SQLITE_DONE or an error code (logged).
    int step() {
        const int code = sqlite3_step(stmt_);
        // A constraint failure is not logged, because a login id or nickname already taken is an
        // ordinary answer that insertAccount and writeAccount turn into Conflict.
        if (code != SQLITE_ROW && code != SQLITE_DONE && code != SQLITE_CONSTRAINT) {
            serverLog("database error %d: %s", code, sqlite3_errmsg(db_));
        }
        return code;
    }
    // Steps to the end; true when it completed.
    bool run() {
        // Meant for statements that give no rows: a row counts as not completed. The reset ends
        // the statement at once, and the code is kept from before it.
        const int code = step();
        sqlite3_reset(stmt_);
        return code == SQLITE_DONE;
    }
    // Like run, but hands back the code, so a caller can tell a row or a broken constraint from
    // other outcomes. The row itself is gone after the reset.
    int runStatus() {
        const int code = step();
        sqlite3_reset(stmt_);
        return code;
    }
    void reset() { sqlite3_reset(stmt_); }

    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) const {
        // The text pointer holds only until the statement is stepped or reset, so the bytes are
        // copied. The length comes from SQLite, which keeps a text with a zero byte inside whole;
        // NULL becomes an empty string.
        const auto* bytes = sqlite3_column_text(stmt_, column);
        return bytes != nullptr
                   ? std::string(reinterpret_cast<const char*>(bytes),
                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                   : std::string();
    }

  private:
    void bindOne(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
    void bindOne(int index, int value) { sqlite3_bind_int64(stmt_, index, value); }
    void bindOne(int index, bool value) { sqlite3_bind_int(stmt_, index, value ? 1 : 0); }
    void bindOne(int index, std::string_view value) {
        // TRANSIENT makes SQLite take its own copy, so the caller's text need not outlive the
        // bind.
        sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
    }
    void bindOne(int index, const std::string& value) { bindOne(index, std::string_view(value)); }

    // Borrowed for error messages; the storage closes the connection.
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Copies the write-ahead log back into the database a few times a second. PASSIVE never waits
// for (or blocks) the request loop's connection.
class SqliteStorage::Checkpointer {
  public:
    // Opens a second connection to the same file, since one opened with NOMUTEX must not be used
    // by two threads at once. If that fails no thread is started, and the storage works on with
    // the truncation done in checkpointIfLarge.
    explicit Checkpointer(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            serverLog("checkpoints run inline: %s", db_ ? sqlite3_errmsg(db_) : "out of memory");
            // SQLite can hand out a handle even when opening fails; it carries the error text and
            // still has to be closed.
            sqlite3_close(db_);
            db_ = nullptr;
            return;
        }
        thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "quibo-checkpoint");
            run();
        });
    }
    ~Checkpointer() {
        {
            // The flag is set under the lock so that the thread cannot miss it between testing it
            // and going to sleep.
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        // The thread must have ended before the connection it uses is closed. It is not joinable
        // when the constructor gave up early.
        if (thread_.joinable()) {
            thread_.join();
        }
        sqlite3_close(db_);
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    bool running() const { return db_ != nullptr; }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        // wait_for gives the flag's value: false after 200 ms without a stop, which means another
        // checkpoint, and true once stopping, which ends the loop.
        while (
            !wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_; })) {
            // Released during the disk work, so the destructor can set the flag while a checkpoint
            // is under way.
            lock.unlock();
            // The result is not needed: a pass that copied only part of the log is followed by the
            // next one.
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
    }

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

// prepareAll fills each slot, and the methods use them without a null check, so a new slot needs
// its line there.
struct SqliteStorage::Statements {
    std::unique_ptr<Statement> byLoginId, byNickname, byId, idByNickname, loginIdExists,
        nicknameExists;
    std::unique_ptr<Statement> insertAccount, updateAccount, updateProgress, updateDigest;
    std::unique_ptr<Statement> stageResults, stageResult, upsertResult, deleteResults;
    std::unique_ptr<Statement> rankedRows, rankedAccounts, maxSeq;
    std::unique_ptr<Statement> insertSession, touchSession, deleteSession, allSessions;
    std::unique_ptr<Statement> allTickets, saveTicket, deleteTickets;
    std::unique_ptr<Statement> begin, commit, rollback;
    std::unique_ptr<Statement> savepoint, release, rollbackTo;
};

// Takes over the connection: the destructor closes it, also when open gives up halfway.
SqliteStorage::SqliteStorage(sqlite3* db) : db_(db), statements_(std::make_unique<Statements>()) {}

SqliteStorage::~SqliteStorage() {
    // The checkpointer goes first so that its connection is closed before this one. SQLite folds
    // the log into the database and removes it when the last connection closes.
    checkpointer_.reset();
    statements_.reset();  // statements must be finalized before the connection closes
    sqlite3_close(db_);
}

std::unique_ptr<SqliteStorage> SqliteStorage::open(const std::string& path, std::string& error,
                                                   const SqliteOptions& options) {
    // A folder that cannot be made is not reported here; opening the file in it then fails with a
    // message of its own.
    std::error_code ignored;
    const std::filesystem::path file(path);
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    // Each connection is used by one thread only: SQLite's global memory accounting (a mutex
    // on every allocation) buys nothing here. Only possible before SQLite starts.
    static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)configured;
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // As in the checkpointer, a failed open may still leave a handle, which gives the message and
    // must be closed.
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = "cannot open database " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // From here on the storage owns the connection, so the early returns below close it by
    // dropping the storage.
    std::unique_ptr<SqliteStorage> storage(new SqliteStorage(db));
    storage->options_ = options;
    // Bounded: a batch waits this long for a lock another process holds, then fails.
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    // Room for the hot part of a large player table, so lookups rarely touch the file.
    storage->exec("PRAGMA cache_size=-65536");
    // Small pages: a request changes a row or two, and every changed page is written whole to
    // the log. Takes effect only when the file is new.
    storage->exec("PRAGMA page_size=1024");
    // WAL with NORMAL sync keeps every committed transaction across a killed process; only a
    // power loss can take the last few back.
    if (!storage->exec("PRAGMA journal_mode=WAL") || !storage->exec("PRAGMA synchronous=NORMAL") ||
        !storage->exec("PRAGMA foreign_keys=ON")) {
        error = "cannot set up database " + path + ": " + sqlite3_errmsg(db);
        return nullptr;
    }
    // The order matters: the statements name tables and columns that the migrations create, so on
    // a new file none of them would compile before migrate has run.
    if (!storage->migrate(error) || !storage->prepareAll(error)) {
        error = "database " + path + ": " + error;
        return nullptr;
    }
    // A log rewound after a checkpoint is cut back to this size instead of keeping its peak.
    storage->exec(
        ("PRAGMA journal_size_limit=" + std::to_string(options.walCheckpointBytes)).c_str());
    // Read back rather than assumed, because an existing file keeps the page size it was made
    // with, and walBytes needs the true one.
    storage->pageSize_ = storage->pragmaValue("PRAGMA page_size");
    // Started once the log mode is set and the schema is in place, so the second connection does
    // not compete with the migrations.
    storage->checkpointer_ = std::make_unique<Checkpointer>(path);
    // The hook replaces SQLite's own automatic checkpoints: the threshold is checked after
    // every commit instead (commit() below).
    sqlite3_wal_hook(db, &SqliteStorage::onWalCommit, storage.get());
    return storage;
}

// Runs every statement in the text in turn and stops at the first that fails. Rows are dropped, so
// it suits settings and transaction commands.
bool SqliteStorage::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int SqliteStorage::schemaVersion() {
    return static_cast<int>(pragmaValue("PRAGMA user_version"));
}

// Gives the first column of the first row, or -1 when there is none or it cannot be read. migrate
// relies on that: 0 is a new file, while a negative version means the read failed.
std::int64_t SqliteStorage::pragmaValue(const char* sql) {
    std::string error;
    Statement statement(db_, sql, error);
    if (!statement.ready() || statement.step() != SQLITE_ROW) {
        return -1;
    }
    const std::int64_t value = statement.integer(0);
    statement.reset();
    return value;
}

bool SqliteStorage::migrate(std::string& error) {
    const int current = schemaVersion();
    if (current < 0) {
        error = "cannot read the schema version";
        return false;
    }
    // A file with a higher version was written with a schema this code has no statements for, so
    // it is refused before anything in it is changed.
    if (current > static_cast<int>(kMigrations.size())) {
        error = "the file's schema (version " + std::to_string(current) +
                ") is newer than this server knows";
        return false;
    }
    // Entry `version` takes the file from that version to the next. With four entries, a file at
    // version 2 runs entries 2 and 3 and ends at version 4; a new file runs all four.
    for (int version = current; version < static_cast<int>(kMigrations.size()); ++version) {
        // The new version number is written in the same transaction as the schema change, so a
        // process killed midway leaves the file wholly at the old version or wholly at the new
        // one.
        const std::string sql = std::string("BEGIN IMMEDIATE;") + kMigrations[version] +
                                "PRAGMA user_version=" + std::to_string(version + 1) + ";COMMIT;";
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            error = "migration to version " + std::to_string(version + 1) +
                    " failed: " + (message ? message : "");
            sqlite3_free(message);
            // Execution stopped at the failing statement, before COMMIT, which can leave the
            // transaction open.
            exec("ROLLBACK");
            return false;
        }
        serverLog("database schema migrated to version %d", version + 1);
    }
    return true;
}

bool SqliteStorage::prepareAll(std::string& error) {
    const std::string columns = kAccountColumns;
    auto& s = *statements_;
    // Fills one slot and tells whether it compiled. The && chain below stops at the first failure,
    // so `error` describes that statement.
    const auto make = [&](std::unique_ptr<Statement>& slot, const std::string& sql) {
        slot = std::make_unique<Statement>(db_, sql, error);
        return slot->ready();
    };
    // The placeholders in each text are filled by position from the arguments of bind, so a change
    // to a column list must be made in the method that binds it too. created_at is written on
    // insert and left out of both updates.
    return make(s.byLoginId, "SELECT " + columns + " FROM accounts WHERE login_id = ?") &&
           make(s.byNickname, "SELECT " + columns + " FROM accounts WHERE nickname = ?") &&
           make(s.byId, "SELECT " + columns + " FROM accounts WHERE id = ?") &&
           make(s.idByNickname, "SELECT id FROM accounts WHERE nickname = ?") &&
           make(s.loginIdExists, "SELECT 1 FROM accounts WHERE login_id = ?") &&
           make(s.nicknameExists, "SELECT 1 FROM accounts WHERE nickname = ?") &&
           make(s.insertAccount,
                "INSERT INTO accounts (login_id, nickname, avatar, is_guest, password_hash, "
                "bulb_count, bulb_since, item_arrow, item_clock, item_glasses, item_bomb, "
                "stages_cleared, invention_count, is_played, is_cleared, created_at, "
                "autologin_digest) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)") &&
           make(s.updateAccount,
                "UPDATE accounts SET login_id=?, nickname=?, avatar=?, is_guest=?, "
                "password_hash=?, bulb_count=?, bulb_since=?, item_arrow=?, item_clock=?, "
                "item_glasses=?, item_bomb=?, stages_cleared=?, invention_count=?, is_played=?, "
                "is_cleared=?, autologin_digest=? WHERE id=?") &&
           make(s.updateProgress,
                "UPDATE accounts SET bulb_count=?, bulb_since=?, item_arrow=?, item_clock=?, "
                "item_glasses=?, item_bomb=?, stages_cleared=?, invention_count=?, is_played=?, "
                "is_cleared=? WHERE id=?") &&
           make(s.updateDigest, "UPDATE accounts SET autologin_digest=? WHERE id=?") &&
           make(s.stageResults,
                "SELECT stage, best_score, stars, reached_seq FROM stage_results "
                "WHERE account_id = ? ORDER BY stage") &&
           make(s.stageResult,
                "SELECT stage, best_score, stars, reached_seq FROM stage_results "
                "WHERE account_id = ? AND stage = ?") &&
           make(s.upsertResult,
                "INSERT INTO stage_results (account_id, stage, best_score, stars, reached_seq) "
                "VALUES (?,?,?,?,?) ON CONFLICT (account_id, stage) DO UPDATE SET "
                "best_score=excluded.best_score, stars=excluded.stars, "
                "reached_seq=excluded.reached_seq") &&
           make(s.deleteResults, "DELETE FROM stage_results WHERE account_id = ?") &&
           make(s.rankedRows,
                "SELECT stage, account_id, best_score, reached_seq FROM stage_results") &&
           make(s.rankedAccounts, "SELECT " + columns +
                                      " FROM accounts WHERE id IN "
                                      "(SELECT DISTINCT account_id FROM stage_results)") &&
           make(s.maxSeq, "SELECT COALESCE(MAX(reached_seq), 0) FROM stage_results") &&
           make(s.insertSession,
                "INSERT INTO sessions (digest, account_id, last_used) VALUES (?,?,?)") &&
           make(s.touchSession, "UPDATE sessions SET last_used=? WHERE digest=?") &&
           make(s.deleteSession, "DELETE FROM sessions WHERE digest=?") &&
           make(s.allSessions, "SELECT digest, account_id, last_used FROM sessions") &&
           make(s.allTickets,
                "SELECT open, prize_due, used_arrow, used_clock, used_glasses, used_bomb, since, "
                "account_id FROM play_tickets") &&
           make(s.saveTicket,
                "INSERT OR REPLACE INTO play_tickets (account_id, open, prize_due, used_arrow, "
                "used_clock, used_glasses, used_bomb, since) VALUES (?,?,?,?,?,?,?,?)") &&
           make(s.deleteTickets, "DELETE FROM play_tickets") && make(s.begin, "BEGIN IMMEDIATE") &&
           make(s.commit, "COMMIT") && make(s.rollback, "ROLLBACK") &&
           make(s.savepoint, "SAVEPOINT unit") && make(s.release, "RELEASE unit") &&
           make(s.rollbackTo, "ROLLBACK TO unit");
}

// Steps once and reads that row. With a row, the statement is left standing on it: the single
// lookups reset it themselves, and forEachRankedAccount calls again for the next row.
std::optional<Account> SqliteStorage::oneAccount(Statement& st) {
    if (st.step() != SQLITE_ROW) {
        st.reset();
        return std::nullopt;
    }
    Account a;
    a.id = st.integer(0);
    a.loginId = st.text(1);
    a.nickname = st.text(2);
    a.avatar = static_cast<int>(st.integer(3));
    a.isGuest = st.integer(4) != 0;
    a.passwordHash = st.text(5);
    a.bulbCount = static_cast<int>(st.integer(6));
    a.bulbSince = st.integer(7);
    for (int i = 0; i < kItemKinds; ++i) {
        // The items follow each other from column 8: arrow at 8, clock at 9, glasses at 10, bomb
        // at 11.
        a.items[static_cast<std::size_t>(i)] = static_cast<int>(st.integer(8 + i));
    }
    a.stagesCleared = static_cast<int>(st.integer(12));
    a.inventionCount = static_cast<int>(st.integer(13));
    a.isPlayed = st.integer(14) != 0;
    a.isCleared = st.integer(15) != 0;
    a.autoLoginDigest = st.text(16);
    return a;
}

std::optional<Account> SqliteStorage::accountByLoginId(std::string_view loginId) {
    auto found = oneAccount(statements_->byLoginId->bind(loginId));
    // Ends the read now that the row is copied; an unfinished one would keep its view of the log
    // in use.
    statements_->byLoginId->reset();
    return found;
}

std::optional<Account> SqliteStorage::accountByNickname(std::string_view nickname) {
    auto found = oneAccount(statements_->byNickname->bind(nickname));
    statements_->byNickname->reset();
    return found;
}

std::optional<Account> SqliteStorage::accountById(std::int64_t id) {
    auto found = oneAccount(statements_->byId->bind(id));
    statements_->byId->reset();
    return found;
}

// Reads the id alone, which spares building a whole account when a nickname only has to be
// resolved.
std::optional<std::int64_t> SqliteStorage::accountIdByNickname(std::string_view nickname) {
    Statement& st = statements_->idByNickname->bind(nickname);
    std::optional<std::int64_t> id;
    if (st.step() == SQLITE_ROW) {
        id = st.integer(0);
    }
    st.reset();
    return id;
}

bool SqliteStorage::loginIdExists(std::string_view loginId) {
    // The query selects a constant, so getting a row at all is the answer, and no column is read.
    return statements_->loginIdExists->bind(loginId).runStatus() == SQLITE_ROW;
}

bool SqliteStorage::nicknameExists(std::string_view nickname) {
    return statements_->nicknameExists->bind(nickname).runStatus() == SQLITE_ROW;
}

StoreStatus SqliteStorage::insertAccount(Account& a) {
    const auto& i = a.items;
    // created_at is the system's clock at this moment, not a value the caller passes.
    const int code = statements_->insertAccount
                         ->bind(a.loginId, a.nickname, a.avatar, a.isGuest, a.passwordHash,
                                a.bulbCount, a.bulbSince, i[0], i[1], i[2], i[3], a.stagesCleared,
                                a.inventionCount, a.isPlayed, a.isCleared,
                                static_cast<std::int64_t>(std::time(nullptr)), a.autoLoginDigest)
                         .runStatus();
    // login_id and nickname are both unique, and Conflict does not say which of them was taken.
    if (code == SQLITE_CONSTRAINT) {
        return StoreStatus::Conflict;
    }
    if (code != SQLITE_DONE) {
        return StoreStatus::Failed;
    }
    // The id column is an INTEGER PRIMARY KEY and so the same as the row id SQLite just gave out.
    // The account's id is set only on this path; after a failure it is untouched.
    a.id = sqlite3_last_insert_rowid(db_);
    return StoreStatus::Ok;
}

// Writes every column except id and created_at. Changing the login id or the nickname to one that
// another account holds gives Conflict.
StoreStatus SqliteStorage::writeAccount(const Account& a) {
    const auto& i = a.items;
    const int code = statements_->updateAccount
                         ->bind(a.loginId, a.nickname, a.avatar, a.isGuest, a.passwordHash,
                                a.bulbCount, a.bulbSince, i[0], i[1], i[2], i[3], a.stagesCleared,
                                a.inventionCount, a.isPlayed, a.isCleared, a.autoLoginDigest, a.id)
                         .runStatus();
    if (code == SQLITE_CONSTRAINT) {
        return StoreStatus::Conflict;
    }
    return code == SQLITE_DONE ? StoreStatus::Ok : StoreStatus::Failed;
}

StoreStatus SqliteStorage::updateAccount(const Account& account) {
    return writeAccount(account);
}

// Writes only what play changes and leaves the names, the avatar, the password hash and the
// auto-login digest alone. None of these columns is unique, so there is no Conflict to report.
// saveStageClear and resetProgress use it as the first half of their pair.
StoreStatus SqliteStorage::writeProgress(const Account& a) {
    const auto& i = a.items;
    return statements_->updateProgress
                   ->bind(a.bulbCount, a.bulbSince, i[0], i[1], i[2], i[3], a.stagesCleared,
                          a.inventionCount, a.isPlayed, a.isCleared, a.id)
                   .run()
               ? StoreStatus::Ok
               : StoreStatus::Failed;
}

StoreStatus SqliteStorage::updateProgress(const Account& account) {
    return writeProgress(account);
}

StoreStatus SqliteStorage::updateAutoLoginDigest(std::int64_t accountId, std::string_view digest) {
    return statements_->updateDigest->bind(digest, accountId).run() ? StoreStatus::Ok
                                                                    : StoreStatus::Failed;
}

std::vector<StageResult> SqliteStorage::stageResults(std::int64_t accountId) {
    std::vector<StageResult> results;
    Statement& st = statements_->stageResults->bind(accountId);
    while (st.step() == SQLITE_ROW) {
        results.push_back({static_cast<int>(st.integer(0)), st.integer(1),
                           static_cast<int>(st.integer(2)), st.integer(3)});
    }
    st.reset();
    return results;
}

std::optional<StageResult> SqliteStorage::stageResult(std::int64_t accountId, int stage) {
    Statement& st = statements_->stageResult->bind(accountId, stage);
    std::optional<StageResult> result;
    if (st.step() == SQLITE_ROW) {
        result = StageResult{static_cast<int>(st.integer(0)), st.integer(1),
                             static_cast<int>(st.integer(2)), st.integer(3)};
    }
    st.reset();
    return result;
}

void SqliteStorage::rollback() {
    statements_->rollback->run();
}

// A savepoint makes the pair atomic on its own and also inside an open batch.
StoreStatus SqliteStorage::inUnit(const std::function<bool()>& writes) {
    // Outside a batch the savepoint opens a transaction of its own; inside one it marks the place
    // to return to, so a failed pair does not undo the batch's earlier writes.
    if (!statements_->savepoint->run()) {
        return StoreStatus::Failed;
    }
    if (!writes()) {
        // ROLLBACK TO undoes the writes but leaves the savepoint open, so the release is needed as
        // well. Without it, a pair on its own would leave its transaction open.
        statements_->rollbackTo->run();
        statements_->release->run();
        return StoreStatus::Failed;
    }
    // On its own this release is the commit. Inside a batch the writes only become final with the
    // batch's COMMIT.
    return statements_->release->run() ? StoreStatus::Ok : StoreStatus::Failed;
}

StoreStatus SqliteStorage::saveStageClear(const Account& account, const StageResult& r) {
    // The account's counts and the stage's row must agree, so both are kept or neither. If the
    // first write fails the second is not tried.
    return inUnit([&] {
        return writeProgress(account) == StoreStatus::Ok &&
               statements_->upsertResult
                   ->bind(account.id, r.stage, r.bestScore, r.stars, r.reachedSeq)
                   .run();
    });
}

StoreStatus SqliteStorage::saveStageResult(std::int64_t accountId, const StageResult& r) {
    // The statement overwrites the stored row for this account and stage without comparing scores,
    // so the caller passes the result that should stand. A stage outside 1 to 100, or stars
    // outside 0 to 3, breaks a table check and gives Failed with no log entry.
    return statements_->upsertResult->bind(accountId, r.stage, r.bestScore, r.stars, r.reachedSeq)
                   .run()
               ? StoreStatus::Ok
               : StoreStatus::Failed;
}

StoreStatus SqliteStorage::resetProgress(const Account& account) {
    return inUnit([&] {
        return writeProgress(account) == StoreStatus::Ok &&
               statements_->deleteResults->bind(account.id).run();
    });
}

// Rows come in no set order. The visitor runs while the query is open, so it must not call back
// into this method, which would reset the statement under the loop.
void SqliteStorage::forEachRankedRow(const std::function<void(const RankedRow&)>& visit) {
    Statement& st = statements_->rankedRows->bind();
    while (st.step() == SQLITE_ROW) {
        visit({static_cast<int>(st.integer(0)), st.integer(1), st.integer(2), st.integer(3)});
    }
    st.reset();
}

void SqliteStorage::forEachRankedAccount(const std::function<void(const Account&)>& visit) {
    Statement& st = statements_->rankedAccounts->bind();
    // Each call steps the same statement one row further, and the empty result at the end stops
    // the loop. Only accounts with at least one stage result are visited, each once.
    while (auto account = oneAccount(st)) {
        visit(*account);
    }
    st.reset();
}

std::int64_t SqliteStorage::maxReachedSeq() {
    Statement& st = statements_->maxSeq->bind();
    // COALESCE turns the NULL maximum of an empty table into 0, so numbering can start from there.
    const std::int64_t value = st.step() == SQLITE_ROW ? st.integer(0) : 0;
    st.reset();
    return value;
}

StoreStatus SqliteStorage::insertSession(const StoredSession& session) {
    // A digest already present or an account that does not exist breaks a constraint, which run
    // reports as not completed and so gives Failed.
    return statements_->insertSession->bind(session.digest, session.accountId, session.lastUsed)
                   .run()
               ? StoreStatus::Ok
               : StoreStatus::Failed;
}

StoreStatus SqliteStorage::touchSession(std::string_view digest, std::int64_t lastUsed) {
    // The values follow the SQL's order, the new time first and then the digest, not the order of
    // the parameters.
    return statements_->touchSession->bind(lastUsed, digest).run() ? StoreStatus::Ok
                                                                   : StoreStatus::Failed;
}

StoreStatus SqliteStorage::deleteSession(std::string_view digest) {
    // A digest that is not stored deletes nothing and still gives Ok.
    return statements_->deleteSession->bind(digest).run() ? StoreStatus::Ok : StoreStatus::Failed;
}

void SqliteStorage::forEachSession(const std::function<void(const StoredSession&)>& visit) {
    Statement& st = statements_->allSessions->bind();
    while (st.step() == SQLITE_ROW) {
        visit(StoredSession{st.text(0), st.integer(1), st.integer(2)});
    }
    st.reset();
}

void SqliteStorage::forEachTicket(const std::function<void(const StoredTicket&)>& visit) {
    Statement& st = statements_->allTickets->bind();
    while (st.step() == SQLITE_ROW) {
        StoredTicket t;
        t.open = st.integer(0) != 0;
        t.prizeDue = st.integer(1) != 0;
        for (std::size_t i = 0; i < t.itemsUsed.size(); ++i) {
            // The query lists the four used counts from column 2 to 5, which puts `since` at 6 and
            // account_id at 7.
            t.itemsUsed[i] = static_cast<int>(st.integer(static_cast<int>(2 + i)));
        }
        t.since = st.integer(6);
        t.accountId = st.integer(7);
        visit(t);
    }
    st.reset();
}

StoreStatus SqliteStorage::saveTicket(const StoredTicket& t) {
    const auto& used = t.itemsUsed;
    // account_id is the table's primary key, so REPLACE drops the account's older ticket and at
    // most one remains.
    return statements_->saveTicket
                   ->bind(t.accountId, std::int64_t{t.open}, std::int64_t{t.prizeDue},
                          std::int64_t{used[0]}, std::int64_t{used[1]}, std::int64_t{used[2]},
                          std::int64_t{used[3]}, t.since)
                   .run()
               ? StoreStatus::Ok
               : StoreStatus::Failed;
}

StoreStatus SqliteStorage::deleteAllTickets() {
    return statements_->deleteTickets->bind().run() ? StoreStatus::Ok : StoreStatus::Failed;
}

bool SqliteStorage::begin() {
    // IMMEDIATE takes the write lock at the start, waiting up to the busy timeout. A lock held by
    // another process thus shows up here, before any write of the batch; on false no transaction
    // is open.
    return statements_->begin->run();
}

bool SqliteStorage::commit() {
    if (!statements_->commit->run()) {
        // A COMMIT that fails, for instance on a lock, can leave the transaction open, and the
        // next begin would then fail.
        rollback();
        return false;
    }
    checkpointIfLarge();
    return true;
}

int SqliteStorage::onWalCommit(void* self, sqlite3* /*db*/, const char* /*name*/, int frames) {
    // SQLite calls this after a commit with the number of frames now in the log. It only notes the
    // number and leaves the checkpoint to commit(); a result other than OK would be reported as an
    // error of the statement that committed.
    static_cast<SqliteStorage*>(self)->walFrames_ = frames;
    return SQLITE_OK;
}

std::int64_t SqliteStorage::walBytes() const {
    constexpr std::int64_t kFrameHeader = 24;
    // Each frame is one page plus its header. With pages of 1024 bytes a frame takes 1048, so a
    // limit of 16 MiB (16777216 bytes) is reached at 16009 frames.
    return std::int64_t{walFrames_} * (pageSize_ + kFrameHeader);
}

// Runs between batches: the loop holds no transaction, so unless an outside reader (a backup)
// still needs old frames, every frame is copied back and the log starts again from nothing.
void SqliteStorage::checkpointIfLarge() {
    if (walBytes() < options_.walCheckpointBytes) {
        return;
    }
    // The steady clock does not jump when the system's time is set, so the wait between tries
    // keeps its length.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    // After a failed try, commits go on without another attempt until the pause is over; otherwise
    // each one could wait for the lock again.
    if (now < nextCheckpointTry_) {
        return;
    }
    // Only a short wait for the passive checkpointer's own turn: requests are waiting.
    constexpr int kCheckpointWaitMs = 100;
    sqlite3_busy_timeout(db_, kCheckpointWaitMs);
    const int code =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // Put back before either outcome is handled, or later batches would give up on a lock after
    // 100 ms.
    sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
    if (code == SQLITE_OK) {
        // The checkpoint does not call the commit hook, so the count is cleared by hand. With the
        // old one kept, a commit that adds no frames would start another truncation.
        walFrames_ = 0;
        nextCheckpointTry_ = 0;
        return;
    }
    constexpr std::int64_t kRetryMs = 1000;
    // walFrames_ keeps its value, so the first commit after the pause tries again. No timer does
    // it: without commits the log stays as it is.
    nextCheckpointTry_ = now + kRetryMs;
    serverLog("the write-ahead log (%lld bytes) could not be truncated (%s); retrying in 1 s",
              static_cast<long long>(walBytes()), sqlite3_errmsg(db_));
}

std::int64_t SqliteStorage::writeCount() {
    // Counts the rows this connection has inserted, changed or deleted since it was opened, so a
    // caller learns from the difference between two readings whether something was written.
    return sqlite3_total_changes64(db_);
}

// A write that changes nothing but still needs the lock, a log frame and room on the disk.
bool SqliteStorage::healthy() {
    if (sqlite3_db_readonly(db_, "main") == 1) {
        return false;
    }
    // Writes the version number back as it was read. Call it outside a batch: within an open
    // transaction the BEGIN fails, and the ROLLBACK below would undo the batch.
    const std::string probe =
        "BEGIN IMMEDIATE;PRAGMA user_version=" + std::to_string(schemaVersion()) + ";COMMIT;";
    if (exec(probe.c_str())) {
        return true;
    }
    // If the probe failed after its BEGIN the transaction is still open and would block the next
    // batch; if BEGIN itself failed, this has nothing to undo.
    exec("ROLLBACK");
    return false;
}

}  // namespace quibo::server
