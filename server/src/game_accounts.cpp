// Accounts: ID and nickname checks, sign-up, log-in with its delays, the auto-login token (and
// the optional shared pass code), guests and their joining, and starting a player over.

#include <sodium.h>

#include <algorithm>

#include "autologin_token.hpp"
#include "game_replies.hpp"
#include "game_service.hpp"

namespace quibo::server {

using namespace replies;

namespace {

bool sameSecret(const std::string& a, const std::string& b) {
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

constexpr const char* kTokenMember = "AUTOLOGIN_TOKEN";

}  // namespace

void GameService::idCheck(const Query& q, Respond& respond) {
    std::string problem;
    const auto id = q.text("id", kMemberMin, kMemberMax, problem);
    if (!id) {
        respond(badRequest("ID_CHECK", problem));
        return;
    }
    respond({200, reply("ID_CHECK", !storage_.loginIdExists(*id))});
}

void GameService::nicknameCheck(const Query& q, Respond& respond) {
    std::string problem;
    const auto nickname = q.text("nickname", kMemberMin, kMemberMax, problem);
    if (!nickname) {
        respond(badRequest("NICKNAME_CHECK", problem));
        return;
    }
    respond({200, reply("NICKNAME_CHECK", !storage_.nicknameExists(*nickname))});
}

void GameService::signUp(const Query& q, Respond& respond) {
    std::string problem;
    const auto id = q.text("id", kMemberMin, kMemberMax, problem);
    auto password = id ? q.text("passwd", kMemberMin, kMemberMax, problem) : std::nullopt;
    const auto nickname =
        password ? q.text("nickname", kMemberMin, kMemberMax, problem) : std::nullopt;
    const auto avatar = nickname ? q.integer("avatar", 0, kMaxAvatar, problem) : std::nullopt;
    if (!avatar) {
        respond(badRequest("SIGNUP", problem));
        return;
    }
    if (storage_.loginIdExists(*id) || storage_.nicknameExists(*nickname)) {
        respond(failure("SIGNUP", 200, "ID or nickname taken"));
        return;
    }
    Account account;
    account.loginId = *id;
    account.nickname = *nickname;
    account.avatar = static_cast<int>(*avatar);
    account.bulbCount = bulbRules_.cap;
    account.bulbSince = clock_.now();
    startHash(
        std::move(*password),
        [this, account, respond](std::optional<std::string> hash) mutable {
            finishSignUp(std::move(account), std::move(hash), std::move(respond));
        },
        "SIGNUP", respond);
}

void GameService::finishSignUp(Account account, std::optional<std::string> hash, Respond respond) {
    if (!hash) {
        respond(failure("SIGNUP", 500, "password hashing failed"));
        return;
    }
    account.passwordHash = std::move(*hash);
    const AutoLoginToken token = newAutoLoginToken();
    account.autoLoginDigest = token.digest;
    const StoreStatus status = storage_.insertAccount(account);
    if (status == StoreStatus::Conflict) {
        respond(failure("SIGNUP", 200, "ID or nickname taken"));  // taken while hashing
        return;
    }
    if (status != StoreStatus::Ok) {
        respond(failure("SIGNUP", 500, "storage failed"));
        return;
    }
    json body = userRecord("SIGNUP", account);
    body[kTokenMember] = token.text;
    respond({200, std::move(body)});
}

void GameService::login(const Query& q, Respond& respond) {
    std::string problem;
    const auto id = q.text("id", 1, kLookupMax, problem);
    auto password = id ? q.text("passwd", 1, kLookupMax, problem) : std::nullopt;
    if (!password) {
        respond(badRequest("LOGIN", problem));
        return;
    }
    auto account = storage_.accountByLoginId(*id);
    if (!account) {
        respond(failure("LOGIN", 200, "wrong ID or password"));
        return;
    }
    // The account's own token: unguessable, so no delay applies to it (a stranger's failed
    // guesses at the password cannot lock the player's device out). It stays valid and goes
    // back as it came, so a reply lost on the way never strands a guest, who has no password.
    if (autoLoginTokenMatches(*password, account->autoLoginDigest)) {
        limiter_.succeeded(account->id);
        json body = userRecord("LOGIN", *account);
        body[kTokenMember] = std::move(*password);
        respond({200, std::move(body)});
        return;
    }
    const std::int64_t wait = limiter_.waitSeconds(account->id, clock_.now());
    if (wait > 0 || loginsInFlight_.contains(account->id)) {
        Reply refused = failure("LOGIN", 200, "too many failed log-ins, wait");
        refused.body["RETRY_AFTER"] = std::max<std::int64_t>(wait, 1);
        respond(std::move(refused));
        return;
    }
    const std::string& code = settings_.autoLoginCode;
    if (!code.empty() && sameSecret(*password, code)) {
        limiter_.succeeded(account->id);
        respondWithNewToken("LOGIN", *account, respond);
        return;
    }
    const std::int64_t accountId = account->id;
    auto onDone = [this, handoff = openHandoff_(), accountId, respond](bool matches) mutable {
        handoff([this, accountId, matches, respond = std::move(respond)]() mutable {
            finishLogin(accountId, matches, std::move(respond));
        });
    };
    // A guest has no password: only its token (or the pass code) lets it back in.
    if (!hashes_.verify(account->passwordHash, std::move(*password), std::move(onDone))) {
        respond(failure("LOGIN", 503, "too many log-ins at once, try again"));
        return;
    }
    loginsInFlight_.insert(accountId);
}

void GameService::finishLogin(std::int64_t accountId, bool matches, Respond respond) {
    loginsInFlight_.erase(accountId);
    auto account = storage_.accountById(accountId);
    if (!matches || !account) {
        limiter_.failed(accountId, clock_.now());
        respond(failure("LOGIN", 200, "wrong ID or password"));
        return;
    }
    limiter_.succeeded(accountId);
    respondWithNewToken("LOGIN", *account, respond);
}

// A log-in with a password (or the pass code) starts a new token: the one given out before
// stops working.
void GameService::respondWithNewToken(std::string_view type, Account& account, Respond& respond) {
    const AutoLoginToken token = newAutoLoginToken();
    if (storage_.updateAutoLoginDigest(account.id, token.digest) != StoreStatus::Ok) {
        respond(failure(type, 500, "storage failed"));
        return;
    }
    account.autoLoginDigest = token.digest;
    json body = userRecord(type, account);
    body[kTokenMember] = token.text;
    respond({200, std::move(body)});
}

void GameService::guestLogin(const Query& /*q*/, Respond& respond) {
    Account account;
    account.isGuest = true;
    account.bulbCount = bulbRules_.cap;
    account.bulbSince = clock_.now();
    const AutoLoginToken token = newAutoLoginToken();
    account.autoLoginDigest = token.digest;
    for (int attempt = 0; attempt < 8; ++attempt) {
        account.loginId = randomName("G", kGuestIdLength);
        account.nickname = randomName("G", kGuestNicknameLength);
        const StoreStatus status = storage_.insertAccount(account);
        if (status == StoreStatus::Ok) {
            json body = userRecord("GUEST_LOGIN", account);
            body[kTokenMember] = token.text;
            respond({200, std::move(body)});
            return;
        }
        if (status == StoreStatus::Failed) {
            break;
        }
    }
    respond(failure("GUEST_LOGIN", 500, "cannot create a guest account"));
}

void GameService::guestJoin(const Query& q, Respond& respond) {
    std::string problem;
    const auto guestId = q.text("guestid", 1, kLookupMax, problem);
    const auto id = guestId ? q.text("id", kMemberMin, kMemberMax, problem) : std::nullopt;
    auto password = id ? q.text("passwd", kMemberMin, kMemberMax, problem) : std::nullopt;
    const auto nickname =
        password ? q.text("nickname", kMemberMin, kMemberMax, problem) : std::nullopt;
    const auto avatar = nickname ? q.integer("avatar", 0, kMaxAvatar, problem) : std::nullopt;
    if (!avatar) {
        respond(badRequest("GUEST_JOIN", problem));
        return;
    }
    auto guest = storage_.accountByLoginId(*guestId);
    if (!guest || !guest->isGuest) {
        respond(failure("GUEST_JOIN", 200, "no such guest"));
        return;
    }
    const bool nicknameTaken = *nickname != guest->nickname && storage_.nicknameExists(*nickname);
    if (storage_.loginIdExists(*id) || nicknameTaken) {
        Reply refused = failure("GUEST_JOIN", 200, "ID or nickname taken");
        refused.body["ID"] = guest->loginId;
        refused.body["NICKNAME"] = guest->nickname;
        refused.body["AVATAR"] = guest->avatar;
        respond(std::move(refused));
        return;
    }
    Account joined = *guest;
    joined.loginId = *id;
    joined.nickname = *nickname;
    joined.avatar = static_cast<int>(*avatar);
    startHash(
        std::move(*password),
        [this, joined, respond](std::optional<std::string> hash) mutable {
            finishGuestJoin(std::move(joined), std::move(hash), std::move(respond));
        },
        "GUEST_JOIN", respond);
}

void GameService::finishGuestJoin(Account joined, std::optional<std::string> hash,
                                  Respond respond) {
    auto current = storage_.accountById(joined.id);
    if (!hash || !current || !current->isGuest) {
        respond(failure("GUEST_JOIN", hash ? 200 : 500, "the guest cannot join"));
        return;
    }
    // Progress may have moved on while hashing; keep it and change only the identity.
    Account member = *current;
    member.loginId = joined.loginId;
    member.nickname = joined.nickname;
    member.avatar = joined.avatar;
    member.isGuest = false;
    member.passwordHash = std::move(*hash);
    // The game logs in with the new ID from now on, under a new token; the guest's stops.
    const AutoLoginToken token = newAutoLoginToken();
    member.autoLoginDigest = token.digest;
    const StoreStatus status = storage_.updateAccount(member);
    if (status != StoreStatus::Ok) {
        respond(failure("GUEST_JOIN", status == StoreStatus::Conflict ? 200 : 500,
                        "ID or nickname taken"));
        return;
    }
    if (displays_.contains(member.id)) {
        remember(member);
    }
    json body = reply("GUEST_JOIN", true);
    body["ID"] = member.loginId;
    body["NICKNAME"] = member.nickname;
    body["AVATAR"] = member.avatar;
    body[kTokenMember] = token.text;
    respond({200, std::move(body)});
}

void GameService::reset(const Query& q, Respond& respond) {
    auto account = accountFor(q, "id", "RESET", respond);
    if (!account) {
        return;
    }
    account->stagesCleared = 0;
    account->inventionCount = 0;
    account->isPlayed = false;
    account->isCleared = false;
    if (storage_.resetProgress(*account) != StoreStatus::Ok) {
        respond(failure("RESET", 500, "storage failed"));
        return;
    }
    rankings_.removeAccount(account->id);
    respond({200, userRecord("RESET", *account)});
}

}  // namespace quibo::server
