#pragma once
// The one narrow door to persistent storage. Request handlers speak only this interface, so
// another backend (PostgreSQL for several servers at once) slots in without touching them.
// Nothing from a request reaches a backend as query text: every value is a bound parameter.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records.hpp"

namespace quibo::server {

enum class StoreStatus {
    Ok,
    Conflict,  // a unique ID or nickname is already taken
    Failed,    // the backend failed; logged by the backend
};

struct RankedRow {
    int stage = 0;
    std::int64_t accountId = 0;
    std::int64_t score = 0;
    std::int64_t reachedSeq = 0;
};

// A log-in session as stored: the digest of its token, never the token itself.
struct StoredSession {
    std::string digest;
    std::int64_t accountId = 0;
    std::int64_t lastUsed = 0;  // server-clock second
};

// A play the server can vouch for: a spent bulb opens it, its clear closes it and makes the
// card game's prize due, the prize ends it.
struct StoredTicket {
    std::int64_t accountId = 0;
    bool open = false;
    bool prizeDue = false;
    std::array<int, kItemKinds> itemsUsed{};  // while it was open
    std::int64_t since = 0;                   // server-clock second it was opened or cleared
};

class Storage {
  public:
    virtual ~Storage() = default;

    virtual std::optional<Account> accountByLoginId(std::string_view loginId) = 0;
    virtual std::optional<Account> accountByNickname(std::string_view nickname) = 0;
    virtual std::optional<Account> accountById(std::int64_t id) = 0;
    // Just the id: answered from the nickname index alone.
    virtual std::optional<std::int64_t> accountIdByNickname(std::string_view nickname) = 0;
    virtual bool loginIdExists(std::string_view loginId) = 0;
    virtual bool nicknameExists(std::string_view nickname) = 0;

    // Inserts and fills `account.id`.
    virtual StoreStatus insertAccount(Account& account) = 0;
    // Writes every field but the id (a guest becoming a member changes its ID and nickname).
    virtual StoreStatus updateAccount(const Account& account) = 0;
    // Writes only the counts and flags (bulbs, items, progress), never the identity (login ID,
    // nickname, avatar, guest flag, password hash): the cheap write of the frequent requests,
    // as the unique indexes on the identity stay untouched.
    virtual StoreStatus updateProgress(const Account& account) = 0;
    // Replaces the account's auto-login token digest (a log-in issued a new token).
    virtual StoreStatus updateAutoLoginDigest(std::int64_t accountId, std::string_view digest) = 0;

    virtual std::vector<StageResult> stageResults(std::int64_t accountId) = 0;
    virtual std::optional<StageResult> stageResult(std::int64_t accountId, int stage) = 0;
    // The account and its stage result in one transaction: both or neither.
    virtual StoreStatus saveStageClear(const Account& account, const StageResult& result) = 0;
    virtual StoreStatus saveStageResult(std::int64_t accountId, const StageResult& result) = 0;
    // The account's new state and the removal of all its stage results, in one transaction.
    virtual StoreStatus resetProgress(const Account& account) = 0;

    // Every stage result, for building the in-memory ranking at start.
    virtual void forEachRankedRow(const std::function<void(const RankedRow&)>& visit) = 0;
    // Display data (nickname, avatar) of every account that holds a stage result.
    virtual void forEachRankedAccount(const std::function<void(const Account&)>& visit) = 0;
    virtual std::int64_t maxReachedSeq() = 0;

    virtual StoreStatus insertSession(const StoredSession& session) = 0;
    virtual StoreStatus touchSession(std::string_view digest, std::int64_t lastUsed) = 0;
    virtual StoreStatus deleteSession(std::string_view digest) = 0;
    // Every stored session, for the in-memory table at start.
    virtual void forEachSession(const std::function<void(const StoredSession&)>& visit) = 0;

    // Play tickets, stored only across a graceful stop: every stored one, for the start.
    virtual void forEachTicket(const std::function<void(const StoredTicket&)>& visit) = 0;
    // Inserts or replaces the account's one ticket.
    virtual StoreStatus saveTicket(const StoredTicket& ticket) = 0;
    virtual StoreStatus deleteAllTickets() = 0;

    // A batch: every write until commit() lands in one transaction (group commit); each of the
    // calls above stays atomic inside it. A failed commit() leaves none of the batch.
    virtual bool begin() = 0;
    virtual bool commit() = 0;

    // True when a write can be made now (it tries a tiny one); never inside a batch.
    virtual bool healthy() = 0;
    // Rows written so far, rolled back or not: a request whose handling moved it wrote.
    virtual std::int64_t writeCount() = 0;
};

}  // namespace quibo::server
