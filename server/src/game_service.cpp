// The routes, the group commit and the pieces the handlers share.

#include "game_service.hpp"

#include <sodium.h>

#include <algorithm>
#include <chrono>

#include "game_replies.hpp"
#include "server_log.hpp"

namespace quibo::server {

using namespace replies;

// Paths are stored without a trailing slash, as findRoute compares them after removing one. The
// access value decides what admit demands before the handler runs, so a handler that relies on a
// session needs Access::Session here.
const GameService::Route GameService::kRoutes[] = {
    {"/id_check", "ID_CHECK", &GameService::idCheck, Access::Limited},
    {"/nickname_check", "NICKNAME_CHECK", &GameService::nicknameCheck, Access::Limited},
    {"/signup", "SIGNUP", &GameService::signUp, Access::NewAccount},
    {"/login", "LOGIN", &GameService::login, Access::Open},
    {"/guest_login", "GUEST_LOGIN", &GameService::guestLogin, Access::NewAccount},
    {"/guest_join", "GUEST_JOIN", &GameService::guestJoin, Access::Session},
    {"/user_reset", "RESET", &GameService::reset, Access::Session},
    {"/stage_clear", "STAGE_CLEAR", &GameService::stageClear, Access::Session},
    {"/ranking", "RANKING", &GameService::ranking, Access::Session},
    {"/use_bulb", "USE_BULB", &GameService::useBulb, Access::Session},
    {"/plus_bulb", "PLUS_BULB", &GameService::plusBulb, Access::Session},
    {"/use_item", "USE_ITEM", &GameService::useItem, Access::Session},
    {"/plus_item", "PLUS_ITEM", &GameService::plusItem, Access::Session},
    {"/buy_item", "BUY_ITEM", &GameService::buyItem, Access::Session},
    {"/set_cleared", "SET_CLEAR", &GameService::setCleared, Access::Session},
    {"/get_special", "SPECIAL_PACK", &GameService::special, Access::Open},
    {"/health", "HEALTH", &GameService::health, Access::Open},
    {"/test/advance_clock", "ADVANCE_CLOCK", &GameService::advanceClock, Access::Open},
};

// Settings, storage and the hash pool are kept as references and must outlive the service.
// Dividing by 60.0 and 3600.0 keeps fractions: 30 checks a minute become 0.5 a second, where
// integer division would give 0. The session days are widened to 64 bits before being multiplied
// into seconds, so 30 days give 2592000.
GameService::GameService(const Settings& settings, Storage& storage, ShopCatalog shop,
                         GameTables tables, HashPool& hashes, OpenHandoff openHandoff)
    : settings_(settings),
      storage_(storage),
      shop_(std::move(shop)),
      tables_(std::move(tables)),
      hashes_(hashes),
      openHandoff_(std::move(openHandoff)),
      clock_(settings.testClock),
      bulbRules_{settings.bulbChargeSeconds, settings.bulbRegenerationCap},
      limiter_(settings.loginFreeAttempts, settings.loginBaseDelaySeconds,
               settings.loginMaxDelaySeconds, settings.loginAddressFailures),
      checkLimiter_(settings.checksPerMinute / 60.0, settings.checksPerMinute),
      accountLimiter_(settings.newAccountsPerHour / 3600.0, settings.newAccountsPerHour),
      sessions_(storage, std::int64_t{settings.sessionDays} * 86400),
      tickets_(clock_),
      dummyHash_(hashes.hashNow(randomName("", 16))) {}

void GameService::loadRankings() {
    writable_ = storage_.healthy();
    if (!writable_) {
        serverLog("warning: the database cannot be written; /health answers 503");
    }
    sessions_.load(clock_.now());
    tickets_.load(storage_);
    storage_.forEachRankedAccount([this](const Account& account) { remember(account); });
    std::size_t rows = 0;
    storage_.forEachRankedRow([&](const RankedRow& row) {
        rankings_.put(row.stage, row.accountId, row.score, row.reachedSeq);
        ++rows;
    });
    // New best scores are numbered from here, so they rank behind equal scores stored in earlier
    // runs.
    lastSeq_ = storage_.maxReachedSeq();
    serverLog("rankings loaded: %zu results of %zu players", rows, displays_.size());
}

// A failure is only logged, so it does not hold up the stop.
void GameService::keepOpenPlays() {
    if (!tickets_.keep(storage_)) {
        serverLog("warning: the plays in progress could not be stored; they end with this run");
    }
}

// Overwrites without journaling, which suits loading at start. Changes made by a request go
// through setDisplay so that a failed batch can take them back.
void GameService::remember(const Account& account) {
    displays_[account.id] = Display{account.nickname, account.avatar};
}

// Removes a single trailing slash: "/login/" matches, "/login//" does not, and "/" alone is left
// as it is.
const GameService::Route* GameService::findRoute(std::string_view path) {
    if (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);  // the catalogue's URLs end in '/', both forms are served
    }
    for (const Route& route : kRoutes) {
        if (route.path == path) {
            return &route;
        }
    }
    return nullptr;
}

std::string_view GameService::typeOfPath(std::string_view path) {
    const Route* route = findRoute(path);
    return route != nullptr ? route->type : std::string_view{};
}

// Finds the route, joins or opens the batch, and runs the handler if admit lets it through.
// Handlers get a wrapped respond that goes through deliver, so their replies wait for the commit
// without their knowing of it.
void GameService::handle(std::string_view path, const Query& query, const HttpCaller& caller,
                         Respond respond) {
    const Route* route = findRoute(path);
    // The clock route answers like an unknown path unless the clock is manual.
    if (route == nullptr || (route->handler == &GameService::advanceClock && !clock_.manual())) {
        respond(failure("ERROR", 404, "no such route"));
        return;
    }
    openBatch();
    // Taken before admit and the handler, so that the writes of this request are the ones counted
    // for its reply.
    writeMark_ = storage_.writeCount();
    Respond held = [this, respond = std::move(respond)](Reply reply) {
        deliver(respond, std::move(reply));
    };
    if (admit(*route, caller, held)) {
        (this->*(route->handler))(query, held);
    }
}

// Sets the caller's address and session for the handler, then applies the rate limit and the
// session rule. When it returns false the refusal has already been sent.
bool GameService::admit(const Route& route, const HttpCaller& caller, Respond& respond) {
    callerAddress_ = caller.address;
    // A session is looked up whenever one is sent: in a trusted network too, a request that
    // carries another account's session is refused.
    sessionAccount_ = sessions_.accountOf(caller.bearer, clock_.now());
    std::int64_t retryAfter = 0;
    const bool limited = route.access == Access::Limited || route.access == Access::NewAccount;
    // For open and session routes this binds to accountLimiter_, but the test of limited below
    // comes first, so they use up none of its allowance.
    RateLimiter& limiter = route.access == Access::Limited ? checkLimiter_ : accountLimiter_;
    if (limited && !limiter.allow(caller.address, clock_.now(), retryAfter)) {
        Reply refused = failure(route.type, 429, "too many requests, wait");
        refused.body["RETRY_AFTER"] = retryAfter;
        refused.headers.emplace_back("Retry-After", std::to_string(retryAfter));
        respond(std::move(refused));
        return false;
    }
    if (route.access == Access::Session && !sessionAccount_ && !settings_.trustedNetwork) {
        respond(failure(route.type, 401,
                        caller.bearer.empty() ? "log in first" : "the session has ended"));
        return false;
    }
    return true;
}

// Without a session on a trusted network any existing account will do; otherwise the account must
// be the session's. A false result means the reply is already sent.
bool GameService::mayActFor(std::optional<std::int64_t> accountId, std::string_view type,
                            Respond& respond) {
    const bool trusted = settings_.trustedNetwork && !sessionAccount_;
    // The test that accountId holds a value is needed: two empty optionals compare equal, so an
    // unknown player and a missing session would otherwise match.
    if (trusted ? accountId.has_value() : (accountId && accountId == sessionAccount_)) {
        return true;
    }
    if (trusted) {
        respond(failure(type, 200, "no such player"));
    } else {
        // The same answer for an account that exists and one that does not.
        respond(failure(type, 401, "the session is not this player's"));
    }
    return false;
}

// Called for every routed request, but only the first one after a flush begins a transaction and
// schedules the next flush; the others join it.
void GameService::openBatch() {
    if (batchOpen_ || !storage_.begin()) {
        return;  // without a batch every write commits on its own
    }
    batchOpen_ = true;
    // Runs after the requests already waiting in the loop: under load, many share one commit.
    openHandoff_()([this] { flush(); });
}

// Compares the storage's write count with the mark to learn whether this reply stands for written
// rows: a mark of 10 and a count of 12 mean it does. The mark then moves to 12, so the next reply
// is not charged with the same rows.
void GameService::deliver(const Respond& respond, Reply reply) {
    const std::int64_t written = storage_.writeCount();
    const bool wrote = written != writeMark_;
    writeMark_ = written;
    if (batchOpen_) {
        held_.push_back(Held{respond, std::move(reply), wrote});
    } else {
        respond(std::move(reply));
    }
}

// Ends the batch: commits, takes back the in-memory changes if that failed, and only then releases
// the replies in the order they were held.
void GameService::flush() {
    batchOpen_ = false;
    const bool committed = storage_.commit();
    // The replies are moved out first, so a respond that leads to a new delivery cannot change the
    // list being walked.
    auto held = std::move(held_);
    held_.clear();
    const bool wrote = std::ranges::any_of(held, [](const Held& h) { return h.wrote; });
    std::size_t failed = 0;
    if (!committed) {
        undoBatch();
    }
    // The journals are emptied after a success too; otherwise a later failed batch would undo
    // changes that are already committed.
    rankUndo_.clear();
    displayUndo_.clear();
    for (Held& h : held) {
        // Replies that wrote nothing keep their answer, since the lost transaction held nothing of
        // theirs.
        if (!committed && h.wrote) {
            // The TYPE is read from the old body before the whole reply, headers included, is
            // replaced.
            h.reply = failure(h.reply.body.value("TYPE", "ERROR"), 500, "storage failed");
            ++failed;
        }
        h.respond(std::move(h.reply));
    }
    if (!committed) {
        serverLog("error: a batch failed to commit: %zu of %zu requests answered 500", failed,
                  held.size());
    }
    updateWritable(committed, wrote);
}

// Uses the steady clock, so neither changes to the system time nor a manual game clock affect the
// probe interval.
void GameService::updateWritable(bool committed, bool wrote) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    if (!committed) {
        writable_ = false;
        nextProbe_ = now + 1000;
    } else if (wrote) {
        writable_ = true;
    } else if (!writable_ && now >= nextProbe_) {
        // Between batches, so the probe's own small transaction is free to run.
        writable_ = storage_.healthy();
        nextProbe_ = now + 1000;
    }
}

// The entry is journaled before the put, while the old score can still be read; an empty one tells
// undoBatch to remove the row.
void GameService::putRanking(int stage, std::int64_t accountId, std::int64_t score,
                             std::int64_t seq) {
    if (batchOpen_) {
        rankUndo_.push_back({stage, accountId, rankings_.entry(stage, accountId)});
    }
    rankings_.put(stage, accountId, score, seq);
}

void GameService::removeRankings(std::int64_t accountId) {
    // Without an open batch the loop ends at once, as there is nothing to undo later. Stages
    // without a row are skipped because removing the account does not change them.
    for (int stage = 1; batchOpen_ && stage <= kStageCount; ++stage) {
        if (auto before = rankings_.entry(stage, accountId)) {
            rankUndo_.push_back({stage, accountId, before});
        }
    }
    rankings_.removeAccount(accountId);
}

// With replace false an existing display is kept and nothing is journaled, which makes the call
// cheap on each stage clear. Pass true when the nickname or avatar has changed.
void GameService::setDisplay(const Account& account, bool replace) {
    const auto found = displays_.find(account.id);
    if (found != displays_.end() && !replace) {
        return;
    }
    if (batchOpen_) {
        displayUndo_.emplace_back(
            account.id, found != displays_.end() ? std::optional(found->second) : std::nullopt);
    }
    remember(account);
}

// Newest first, so an entry changed twice in the batch ends as it was before the first.
void GameService::undoBatch() {
    // If a score went from 500 to 700 to 900 in the batch, this puts back 700 and then 500.
    for (auto it = rankUndo_.rbegin(); it != rankUndo_.rend(); ++it) {
        if (it->before) {
            rankings_.put(it->stage, it->accountId, it->before->score, it->before->reachedSeq);
        } else {
            rankings_.remove(it->stage, it->accountId);
        }
    }
    for (auto it = displayUndo_.rbegin(); it != displayUndo_.rend(); ++it) {
        if (it->second) {
            displays_[it->first] = *it->second;
        } else {
            displays_.erase(it->first);
        }
    }
}

Reply GameService::badRequest(std::string_view type, const std::string& problem) {
    return failure(type, 400, problem);
}

// The count is sent as it stands in the account, so bulbs must be regenerated beforehand, as
// userRecord does.
void GameService::addBulbMembers(json& body, const Account& account) {
    body["BULB_COUNT"] = account.bulbCount;
    body["BULB_TIME"] = bulbTime(account, clock_.now(), bulbRules_);
    body["BULB_CHARGE_SECOND"] = bulbRules_.chargeSeconds;
}

// Builds the full player record. Bulbs are regenerated in the caller's account and not saved here,
// so a caller that wants the new count kept must store it.
json GameService::userRecord(std::string_view type, Account& account) {
    regenerateBulbs(account, clock_.now(), bulbRules_);
    std::vector<int> stars(kStageCount, 0);
    for (const StageResult& result : storage_.stageResults(account.id)) {
        // Stage 1 goes to slot 0. Stages without a result keep 0, so the list has kStageCount
        // entries whatever the player has cleared.
        stars[static_cast<std::size_t>(result.stage - 1)] = result.stars;
    }
    json body = reply(type, true);
    body["ITEM_COUNT"] = itemCounts(account);
    body["AVATAR"] = account.avatar;
    body["NICKNAME"] = account.nickname;
    body["ID"] = account.loginId;
    body["STAGE_CLEAR"] = account.stagesCleared;
    body["INVENTION_COUNT"] = account.inventionCount;
    body["IS_PLAYED"] = account.isPlayed;
    body["IS_CLEARED"] = account.isCleared;
    body["IS_GUEST"] = account.isGuest;
    body["STAR"] = stars;
    addBulbMembers(body, account);
    return body;
}

// The values are told apart by position, so their order is part of the protocol. An account
// without a display gets an empty nickname and avatar 0 instead of dropping out of the list.
json GameService::rankRow(const RankRow& row) const {
    const auto found = displays_.find(row.accountId);
    const Display empty;
    const Display& display = found != displays_.end() ? found->second : empty;
    return json::array({display.nickname, row.place, row.score, display.avatar});
}

// Reads, looks up and authorises the account in one step. An empty result means a reply has been
// sent and the handler must just return. Any param other than "nickname" is looked up as a log-in
// ID.
std::optional<Account> GameService::accountFor(const Query& q, std::string_view param,
                                               std::string_view type, Respond& respond) {
    std::string problem;
    const auto id = q.text(param, 1, kLookupMax, problem);
    if (!id) {
        respond(badRequest(type, problem));
        return std::nullopt;
    }
    auto account =
        param == "nickname" ? storage_.accountByNickname(*id) : storage_.accountByLoginId(*id);
    if (!mayActFor(account ? std::optional(account->id) : std::nullopt, type, respond)) {
        return std::nullopt;
    }
    return account;
}

// On success the reply is left to the caller; on failure it has been sent, and a second one would
// break the rule of one reply per request.
bool GameService::save(const Account& account, std::string_view type, Respond& respond) {
    if (storage_.updateProgress(account) != StoreStatus::Ok) {
        respond(failure(type, 500, "storage failed"));
        return false;
    }
    return true;
}

// The length includes the prefix: a prefix of 2 and a length of 8 add 6 random characters, and a
// prefix already that long comes back unchanged. The alphabet leaves out l, I, O, 0 and 1, which
// are easily confused. Nothing here checks that the name is unused.
std::string GameService::randomName(std::string_view prefix, std::size_t length) const {
    static constexpr std::string_view kAlphabet =
        "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string name(prefix);
    while (name.size() < length) {
        name += kAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kAlphabet.size()))];
    }
    return name;
}

// Changes body only once the session is open, so call it before sending that body and return at
// once when it gives false.
bool GameService::addSession(json& body, std::int64_t accountId, std::string_view type,
                             Respond& respond) {
    const auto token = sessions_.open(accountId, clock_.now());
    if (!token) {
        respond(failure(type, 500, "storage failed"));
        return false;
    }
    body["SESSION_TOKEN"] = *token;
    return true;
}

// The continuation runs later on the game loop, after other requests may have been handled. It
// must therefore carry its own data and not read sessionAccount_ or callerAddress_, which then
// belong to another request.
bool GameService::startHash(std::string password,
                            std::function<void(std::optional<std::string>)> then,
                            std::string_view type, Respond& respond) {
    // The handoff is opened before the job is queued, so the loop stays alive until the hash is
    // back. The pool's callback only passes the result on, which keeps the service's state on the
    // game thread.
    auto onDone = [handoff = openHandoff_(),
                   then = std::move(then)](std::optional<std::string> hash) mutable {
        handoff(
            [then = std::move(then), hash = std::move(hash)]() mutable { then(std::move(hash)); });
    };
    // When the queue is full, then is not called and the busy reply is the answer.
    if (!hashes_.hash(std::move(password), std::move(onDone))) {
        respond(busy(type));
        return false;
    }
    return true;
}

}  // namespace quibo::server
