#pragma once
// The embedded backend: one SQLite file in WAL mode with foreign keys on, a versioned schema
// migrated at open, and prepared statements only. Used from one thread (the server's loop);
// passive WAL checkpoints run on a thread of their own with its own connection, so copying
// pages back into the database file rarely stalls a request. A passive checkpoint can never
// finish while batches follow each other, so once the log passes its threshold the loop itself
// checkpoints and truncates it right after a commit, when no transaction of its own is open.

#include <cstdint>
#include <memory>
#include <string>

#include "storage.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace quibo::server {

struct SqliteOptions {
    // The log is checkpointed and truncated once it holds this many bytes.
    std::int64_t walCheckpointBytes = 16 * 1024 * 1024;
    // How long a batch waits for a lock another process holds.
    int busyTimeoutMs = 2000;
};

class SqliteStorage final : public Storage {
  public:
    // Opens (creating the file and its folder when missing) and migrates; null with `error` set.
    static std::unique_ptr<SqliteStorage> open(const std::string& path, std::string& error,
                                               const SqliteOptions& options = {});
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;

    // The schema version the file is at after open.
    int schemaVersion();

    std::optional<Account> accountByLoginId(std::string_view loginId) override;
    std::optional<Account> accountByNickname(std::string_view nickname) override;
    std::optional<Account> accountById(std::int64_t id) override;
    std::optional<std::int64_t> accountIdByNickname(std::string_view nickname) override;
    bool loginIdExists(std::string_view loginId) override;
    bool nicknameExists(std::string_view nickname) override;
    StoreStatus insertAccount(Account& account) override;
    StoreStatus updateAccount(const Account& account) override;
    StoreStatus updateProgress(const Account& account) override;
    StoreStatus updateAutoLoginDigest(std::int64_t accountId, std::string_view digest) override;
    std::vector<StageResult> stageResults(std::int64_t accountId) override;
    std::optional<StageResult> stageResult(std::int64_t accountId, int stage) override;
    StoreStatus saveStageClear(const Account& account, const StageResult& result) override;
    StoreStatus saveStageResult(std::int64_t accountId, const StageResult& result) override;
    StoreStatus resetProgress(const Account& account) override;
    void forEachRankedRow(const std::function<void(const RankedRow&)>& visit) override;
    void forEachRankedAccount(const std::function<void(const Account&)>& visit) override;
    std::int64_t maxReachedSeq() override;
    StoreStatus insertSession(const StoredSession& session) override;
    StoreStatus touchSession(std::string_view digest, std::int64_t lastUsed) override;
    StoreStatus deleteSession(std::string_view digest) override;
    void forEachSession(const std::function<void(const StoredSession&)>& visit) override;
    void forEachTicket(const std::function<void(const StoredTicket&)>& visit) override;
    StoreStatus saveTicket(const StoredTicket& ticket) override;
    StoreStatus deleteAllTickets() override;
    bool begin() override;
    bool commit() override;
    bool healthy() override;
    std::int64_t writeCount() override;

    // Bytes the write-ahead log holds now (as its frames count them).
    std::int64_t walBytes() const;

  private:
    class Statement;
    struct Statements;

    explicit SqliteStorage(sqlite3* db);
    bool prepareAll(std::string& error);
    bool exec(const char* sql);
    std::int64_t pragmaValue(const char* sql);
    bool migrate(std::string& error);
    std::optional<Account> oneAccount(Statement& statement);
    StoreStatus writeAccount(const Account& account);
    StoreStatus writeProgress(const Account& account);
    void rollback();
    StoreStatus inUnit(const std::function<bool()>& writes);
    void checkpointIfLarge();
    static int onWalCommit(void* self, sqlite3* db, const char* name, int frames);

    class Checkpointer;

    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> statements_;
    std::unique_ptr<Checkpointer> checkpointer_;
    SqliteOptions options_;
    std::int64_t pageSize_ = 1024;
    int walFrames_ = 0;
    // After a checkpoint that could not finish (a reader held it), the next try waits a while.
    std::int64_t nextCheckpointTry_ = 0;
};

}  // namespace quibo::server
