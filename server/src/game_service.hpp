#pragma once
// The rules the server decides, one handler per request TYPE of the protocol. Runs on the
// server's one game thread (HTTP threads queue requests to it); only password hashing leaves
// it (for the hash pool) and comes back through a `Handoff`. Every reply is a JSON object whose
// "TYPE" is the request's.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bulbs.hpp"
#include "game_clock.hpp"
#include "game_tables.hpp"
#include "hash_pool.hpp"
#include "http_server.hpp"
#include "login_limiter.hpp"
#include "play_tickets.hpp"
#include "query.hpp"
#include "ranking_index.hpp"
#include "rate_limiter.hpp"
#include "session_table.hpp"
#include "settings.hpp"
#include "shop_catalog.hpp"
#include "storage.hpp"

namespace quibo::server {

struct Reply {
    Reply() = default;
    Reply(unsigned replyStatus, nlohmann::json replyBody)
        : status(replyStatus), body(std::move(replyBody)) {}

    unsigned status = 200;
    nlohmann::json body;
    std::vector<std::pair<std::string, std::string>> headers;  // beside the usual ones
};

using Respond = std::function<void(Reply)>;
// Hands a job back to the game loop. Opened when work leaves the loop, so the loop keeps
// running (even while stopping) until every handoff has come back.
using Handoff = std::function<void(std::function<void()>)>;
using OpenHandoff = std::function<Handoff()>;

class GameService {
  public:
    GameService(const Settings& settings, Storage& storage, ShopCatalog shop, GameTables tables,
                HashPool& hashes, OpenHandoff openHandoff);

    // Fills the in-memory rankings and sessions from storage; call once before serving.
    void loadRankings();
    // After the last request of a graceful stop: the plays in progress for the next start.
    void keepOpenPlays();

    // The TYPE served at `path` ("" when no route matches).
    static std::string_view typeOfPath(std::string_view path);
    // Answers one request of a known path; `respond` is called exactly once, maybe later.
    void handle(std::string_view path, const Query& query, const HttpCaller& caller,
                Respond respond);

    static Reply badRequest(std::string_view type, const std::string& problem);

  private:
    using Handler = void (GameService::*)(const Query&, Respond&);
    // What a request needs before its handler runs.
    enum class Access {
        Open,        // names no account (or creates one)
        Limited,     // open, but each address may send only so many
        NewAccount,  // creates an account: limited per address more strictly
        Session,     // reads or changes the account it names: that account's session
    };
    struct Route {
        std::string_view path;
        std::string_view type;
        Handler handler;
        Access access = Access::Open;
    };
    // A log-in of one ID from one address, while its password is being checked.
    struct LoginAttempt {
        std::string loginId;
        std::string address;
        std::string key() const { return address + '\n' + loginId; }
    };
    struct Display {
        std::string nickname;
        int avatar = 0;
    };
    static const Route* findRoute(std::string_view path);
    static const Route kRoutes[];

    void idCheck(const Query& q, Respond& respond);
    void nicknameCheck(const Query& q, Respond& respond);
    void signUp(const Query& q, Respond& respond);
    void login(const Query& q, Respond& respond);
    void guestLogin(const Query& q, Respond& respond);
    void guestJoin(const Query& q, Respond& respond);
    void reset(const Query& q, Respond& respond);
    void stageClear(const Query& q, Respond& respond);
    void ranking(const Query& q, Respond& respond);
    void useBulb(const Query& q, Respond& respond);
    void plusBulb(const Query& q, Respond& respond);
    void useItem(const Query& q, Respond& respond);
    void plusItem(const Query& q, Respond& respond);
    void buyItem(const Query& q, Respond& respond);
    void setCleared(const Query& q, Respond& respond);
    void special(const Query& q, Respond& respond);
    void health(const Query& q, Respond& respond);
    void advanceClock(const Query& q, Respond& respond);

    void openBatch();
    void deliver(const Respond& respond, Reply reply);
    void flush();
    // Ranking and display changes, journaled while a batch is open so that a batch that fails
    // to commit takes back exactly its own.
    void putRanking(int stage, std::int64_t accountId, std::int64_t score, std::int64_t seq);
    void removeRankings(std::int64_t accountId);
    void setDisplay(const Account& account, bool replace);
    void undoBatch();
    // Whether the database takes writes: checked at start, lost with a failed commit, found
    // again by the next commit that wrote or by a probe at most once a second.
    void updateWritable(bool committed, bool wrote);

    void finishSignUp(Account account, std::optional<std::string> hash, Respond respond);
    bool admit(const Route& route, const HttpCaller& caller, Respond& respond);
    void checkPassword(const Account* account, std::string password, LoginAttempt attempt,
                       Respond& respond);
    void finishLogin(const LoginAttempt& attempt, std::int64_t accountId, bool matches,
                     Respond respond);
    void respondWithNewToken(std::string_view type, Account& account, Respond& respond);
    // Opens a session of the account and puts its token into the reply; false (with a 500
    // answered) when it cannot be stored.
    bool addSession(nlohmann::json& body, std::int64_t accountId, std::string_view type,
                    Respond& respond);
    void finishGuestJoin(Account joined, std::optional<std::string> hash, Respond respond);
    // Hands work to the hash pool; a full queue answers 503 at once.
    bool startHash(std::string password, std::function<void(std::optional<std::string>)> then,
                   std::string_view type, Respond& respond);

    nlohmann::json userRecord(std::string_view type, Account& account);
    void addBulbMembers(nlohmann::json& body, const Account& account);
    nlohmann::json rankRow(const RankRow& row) const;
    std::optional<Account> accountFor(const Query& q, std::string_view param, std::string_view type,
                                      Respond& respond);
    // True when the request's session may act for the account; answers 401 otherwise.
    std::string playProblem(std::int64_t accountId, int stage, std::int64_t score, int stars,
                            bool invention) const;
    bool mayActFor(std::optional<std::int64_t> accountId, std::string_view type, Respond& respond);
    // Writes the account's counts and flags (never its identity); a 500 reply when that fails.
    bool save(const Account& account, std::string_view type, Respond& respond);
    std::string randomName(std::string_view prefix, std::size_t length) const;
    void remember(const Account& account);

    const Settings& settings_;
    Storage& storage_;
    ShopCatalog shop_;
    GameTables tables_;
    HashPool& hashes_;
    OpenHandoff openHandoff_;
    GameClock clock_;
    BulbRules bulbRules_;
    LoginLimiter limiter_;
    RateLimiter checkLimiter_;
    RateLimiter accountLimiter_;
    SessionTable sessions_;
    PlayTickets tickets_;
    // Checked in place of a password hash for an unknown ID or a guest, so every failed
    // log-in costs the same time.
    std::string dummyHash_;
    // The session of the request being handled (handlers run one at a time on this thread).
    std::optional<std::int64_t> sessionAccount_;
    std::string callerAddress_;
    RankingIndex rankings_;
    std::unordered_map<std::int64_t, Display> displays_;
    // Log-ins of one ID from one address run one at a time; the next waits its turn.
    std::unordered_map<std::string, std::vector<std::function<void()>>> loginsInFlight_;
    std::int64_t lastSeq_ = 0;
    // Group commit: the requests queued on the game loop share a transaction, and their replies
    // wait until it is committed, so nothing is acknowledged that a crash could take back.
    bool batchOpen_ = false;
    struct Held {
        Respond respond;
        Reply reply;
        bool wrote = false;  // a failed commit turns only these into 500
    };
    std::vector<Held> held_;
    // Rows written before the reply being prepared: what moved since belongs to it.
    std::int64_t writeMark_ = 0;
    struct RankUndo {
        int stage = 0;
        std::int64_t accountId = 0;
        std::optional<RankEntry> before;
    };
    std::vector<RankUndo> rankUndo_;
    std::vector<std::pair<std::int64_t, std::optional<Display>>> displayUndo_;
    bool writable_ = true;
    std::int64_t nextProbe_ = 0;  // steady milliseconds
};

}  // namespace quibo::server
