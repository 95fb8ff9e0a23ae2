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
#include "hash_pool.hpp"
#include "login_limiter.hpp"
#include "query.hpp"
#include "ranking_index.hpp"
#include "settings.hpp"
#include "shop_catalog.hpp"
#include "storage.hpp"

namespace quibo::server {

struct Reply {
    unsigned status = 200;
    nlohmann::json body;
};

using Respond = std::function<void(Reply)>;
// Hands a job back to the game loop. Opened when work leaves the loop, so the loop keeps
// running (even while stopping) until every handoff has come back.
using Handoff = std::function<void(std::function<void()>)>;
using OpenHandoff = std::function<Handoff()>;

class GameService {
  public:
    GameService(const Settings& settings, Storage& storage, ShopCatalog shop, HashPool& hashes,
                OpenHandoff openHandoff);

    // Fills the in-memory rankings from storage; call once before serving.
    void loadRankings();

    // The TYPE served at `path` ("" when no route matches).
    static std::string_view typeOfPath(std::string_view path);
    // Answers one request of a known path; `respond` is called exactly once, maybe later.
    void handle(std::string_view path, const Query& query, Respond respond);

    static Reply badRequest(std::string_view type, const std::string& problem);

  private:
    using Handler = void (GameService::*)(const Query&, Respond&);
    struct Route {
        std::string_view path;
        std::string_view type;
        Handler handler;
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

    void finishSignUp(Account account, std::optional<std::string> hash, Respond respond);
    void finishLogin(std::int64_t accountId, bool matches, Respond respond);
    void respondWithNewToken(std::string_view type, Account& account, Respond& respond);
    void finishGuestJoin(Account joined, std::optional<std::string> hash, Respond respond);
    // Hands work to the hash pool; a full queue answers 503 at once.
    bool startHash(std::string password, std::function<void(std::optional<std::string>)> then,
                   std::string_view type, Respond& respond);

    nlohmann::json userRecord(std::string_view type, Account& account);
    void addBulbMembers(nlohmann::json& body, const Account& account);
    nlohmann::json rankRow(const RankRow& row) const;
    std::optional<Account> accountFor(const Query& q, std::string_view param, std::string_view type,
                                      Respond& respond);
    // Writes the account's counts and flags (never its identity); a 500 reply when that fails.
    bool save(const Account& account, std::string_view type, Respond& respond);
    std::optional<int> itemByName(std::string_view name) const;
    std::string randomName(std::string_view prefix, std::size_t length) const;
    void remember(const Account& account);

    const Settings& settings_;
    Storage& storage_;
    ShopCatalog shop_;
    HashPool& hashes_;
    OpenHandoff openHandoff_;
    GameClock clock_;
    BulbRules bulbRules_;
    LoginLimiter limiter_;
    RankingIndex rankings_;
    std::unordered_map<std::int64_t, Display> displays_;
    std::unordered_set<std::int64_t> loginsInFlight_;
    std::int64_t lastSeq_ = 0;
    // Group commit: the requests queued on the game loop share a transaction, and their replies
    // wait until it is committed, so nothing is acknowledged that a crash could take back.
    bool batchOpen_ = false;
    std::vector<std::pair<Respond, Reply>> held_;
};

}  // namespace quibo::server
