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

// The lengths must match before sodium_memcmp, which reads a.size() bytes from both strings.
bool sameSecret(const std::string& a, const std::string& b) {
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

constexpr const char* kTokenMember = "AUTOLOGIN_TOKEN";

}  // namespace

void GameService::idCheck(const Query& q, Respond& respond) {
    std::string problem;
    const auto id = q.name("id", kMemberMin, kMemberMax, problem);
    if (!id) {
        respond(badRequest("ID_CHECK", problem));
        return;
    }
    // True means the ID is free at this moment. Nothing is reserved, so signUp looks again.
    respond({200, reply("ID_CHECK", !storage_.loginIdExists(*id))});
}

void GameService::nicknameCheck(const Query& q, Respond& respond) {
    std::string problem;
    const auto nickname = q.name("nickname", kMemberMin, kMemberMax, problem);
    if (!nickname) {
        respond(badRequest("NICKNAME_CHECK", problem));
        return;
    }
    respond({200, reply("NICKNAME_CHECK", !storage_.nicknameExists(*nickname))});
}

void GameService::signUp(const Query& q, Respond& respond) {
    std::string problem;
    // Each field is read only if the one before it passed, so problem describes the first bad
    // field and testing avatar alone covers all four.
    const auto id = q.name("id", kMemberMin, kMemberMax, problem);
    auto password = id ? q.text("passwd", kMemberMin, kMemberMax, problem) : std::nullopt;
    const auto nickname =
        password ? q.name("nickname", kMemberMin, kMemberMax, problem) : std::nullopt;
    const auto avatar = nickname ? q.integer("avatar", 0, kMaxAvatar, problem) : std::nullopt;
    if (!avatar) {
        respond(badRequest("SIGNUP", problem));
        return;
    }
    // This early look spares the hashing work for a name already in use; the insert in
    // finishSignUp has the final word.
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
    // The account is stored only once the hash is there. The callback keeps its own copies of
    // account and respond, so it does not depend on this call's locals.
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
    // Storage gets the digest and the reply gets the text, so this reply is the one chance to hand
    // the token over.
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
    // The session comes after the insert, so a refused sign-up opens none. When addSession returns
    // false, nothing more is sent from here.
    if (addSession(body, account.id, "SIGNUP", respond)) {
        respond({200, std::move(body)});
    }
}

// Tries the account's token first, then queues behind a running check, applies the delay, tries
// the shared code and last of all the password hash. An unknown ID is not refused early; it
// travels the same path to checkPassword.
void GameService::login(const Query& q, Respond& respond) {
    std::string problem;
    const auto id = q.text("id", 1, kLookupMax, problem);
    // This field may hold a password, an auto-login token or the shared code, which are told apart
    // below by trying each.
    auto password = id ? q.text("passwd", 1, kLookupMax, problem) : std::nullopt;
    if (!password) {
        respond(badRequest("LOGIN", problem));
        return;
    }
    auto account = storage_.accountByLoginId(*id);
    // The account's own token: unguessable, so no delay applies to it (a stranger's failed
    // guesses at the password cannot lock the player's device out). It stays valid and goes
    // back as it came, so a reply lost on the way never strands a guest, who has no password.
    if (account && autoLoginTokenMatches(*password, account->autoLoginDigest)) {
        limiter_.succeeded(*id, callerAddress_);
        json body = userRecord("LOGIN", *account);
        body[kTokenMember] = std::move(*password);
        if (addSession(body, account->id, "LOGIN", respond)) {
            respond({200, std::move(body)});
        }
        return;
    }
    LoginAttempt attempt{*id, callerAddress_};
    // One password check per ID and address at a time; the next one waits for it, so parallel
    // guesses cannot outrun the delays and a second tap of the owner is not refused.
    const auto inFlight = loginsInFlight_.find(attempt.key());
    if (inFlight != loginsInFlight_.end()) {
        // An entry with an empty list means one check is running and nobody waits. Four more may
        // queue behind it; a fifth is told the server is busy.
        if (inFlight->second.size() >= 4) {
            respond(busy("LOGIN"));
            return;
        }
        // callerAddress_ is shared by the requests, so the address is saved here and put back
        // before the retry. The retry runs login from the start, with the account read afresh and
        // the delay worked out again.
        inFlight->second.push_back([this, q, respond, address = attempt.address]() mutable {
            callerAddress_ = address;
            login(q, respond);
        });
        return;
    }
    // Asked after the queue, so a log-in that waited sees the failure just recorded by the one
    // ahead of it.
    const std::int64_t wait = limiter_.waitSeconds(attempt.loginId, attempt.address, clock_.now());
    if (wait > 0) {
        Reply refused = failure("LOGIN", 200, "too many failed log-ins, wait");
        refused.body["RETRY_AFTER"] = wait;
        respond(std::move(refused));
        return;
    }
    const std::string& code = settings_.autoLoginCode;
    // An empty code turns this way in off. Unlike the token, the code is tried only after the
    // delay has been served.
    if (account && !code.empty() && sameSecret(*password, code)) {
        limiter_.succeeded(attempt.loginId, attempt.address);
        respondWithNewToken("LOGIN", *account, respond);
        return;
    }
    checkPassword(account ? &*account : nullptr, std::move(*password), std::move(attempt), respond);
}

// An unknown ID and a guest (who has no password) are checked against a hash of nothing
// anyone knows: the same work and the same answer as a wrong password of a member.
void GameService::checkPassword(const Account* account, std::string password, LoginAttempt attempt,
                                Respond& respond) {
    // Without a real hash accountId stays 0, which finishLogin takes as no account, so even a
    // match with dummyHash_ could not log in.
    const bool real = account != nullptr && !account->passwordHash.empty();
    const std::int64_t accountId = real ? account->id : 0;
    // Taken now because attempt is moved into the callback below, while the key is still needed at
    // the end.
    const std::string key = attempt.key();
    // The callback carries only the account's number, not the pointer, which belongs to the
    // caller's local and is gone by the time the check ends. The result goes through the handoff
    // to finishLogin.
    auto onDone = [this, handoff = openHandoff_(), accountId, attempt = std::move(attempt),
                   respond](bool matches) mutable {
        handoff([this, accountId, matches, attempt = std::move(attempt),
                 respond = std::move(respond)]() mutable {
            finishLogin(attempt, accountId, matches, std::move(respond));
        });
    };
    // When verify declines the work, no entry is made in loginsInFlight_; otherwise later log-ins
    // would queue behind a check that never finishes.
    if (!hashes_.verify(real ? account->passwordHash : dummyHash_, std::move(password),
                        std::move(onDone))) {
        respond(busy("LOGIN"));
        return;
    }
    // Marks the check as running. finishLogin must come after this line, since it is what removes
    // the entry.
    loginsInFlight_.try_emplace(key);
}

void GameService::finishLogin(const LoginAttempt& attempt, std::int64_t accountId, bool matches,
                              Respond respond) {
    // The waiting list is taken out and the entry erased before any retry runs; with the entry
    // still there, each retry would just queue again.
    auto waiting = std::move(loginsInFlight_[attempt.key()]);
    loginsInFlight_.erase(attempt.key());
    // Loaded again because the account may have changed or gone while the hash was being checked.
    auto account = accountId != 0 ? storage_.accountById(accountId) : std::nullopt;
    if (!matches || !account) {
        // Recorded before the waiting log-ins are run, so the delay already counts for them.
        limiter_.failed(attempt.loginId, attempt.address, clock_.now());
        respond(failure("LOGIN", 200, "wrong ID or password"));
    } else {
        limiter_.succeeded(attempt.loginId, attempt.address);
        respondWithNewToken("LOGIN", *account, respond);
    }
    // The next log-in of the same ID and address runs now; the rest wait behind it again.
    for (auto& next : waiting) {
        // With three waiting, the first may start a check and create a new entry, which the other
        // two then join. If it is refused for the delay instead, it leaves no entry and the next
        // one is judged in turn.
        next();
    }
}

// A log-in with a password (or the pass code) starts a new token: the one given out before
// stops working.
void GameService::respondWithNewToken(std::string_view type, Account& account, Respond& respond) {
    const AutoLoginToken token = newAutoLoginToken();
    // The new digest is stored before the text goes out, so the game is not given a token the
    // server failed to keep.
    if (storage_.updateAutoLoginDigest(account.id, token.digest) != StoreStatus::Ok) {
        respond(failure(type, 500, "storage failed"));
        return;
    }
    account.autoLoginDigest = token.digest;
    json body = userRecord(type, account);
    body[kTokenMember] = token.text;
    if (addSession(body, account.id, type, respond)) {
        respond({200, std::move(body)});
    }
}

void GameService::guestLogin(const Query& /*q*/, Respond& respond) {
    Account account;
    account.isGuest = true;
    account.bulbCount = bulbRules_.cap;
    account.bulbSince = clock_.now();
    const AutoLoginToken token = newAutoLoginToken();
    account.autoLoginDigest = token.digest;
    // A name clash draws new names and tries again, up to eight times, with the same token
    // throughout. A storage failure ends the loop at once, and both ways out lead to the error
    // reply below.
    for (int attempt = 0; attempt < 8; ++attempt) {
        account.loginId = randomName("G", kGuestIdLength);
        account.nickname = randomName("G", kGuestNicknameLength);
        const StoreStatus status = storage_.insertAccount(account);
        if (status == StoreStatus::Ok) {
            json body = userRecord("GUEST_LOGIN", account);
            body[kTokenMember] = token.text;
            if (addSession(body, account.id, "GUEST_LOGIN", respond)) {
                respond({200, std::move(body)});
            }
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
    const auto id = guestId ? q.name("id", kMemberMin, kMemberMax, problem) : std::nullopt;
    auto password = id ? q.text("passwd", kMemberMin, kMemberMax, problem) : std::nullopt;
    const auto nickname =
        password ? q.name("nickname", kMemberMin, kMemberMax, problem) : std::nullopt;
    const auto avatar = nickname ? q.integer("avatar", 0, kMaxAvatar, problem) : std::nullopt;
    if (!avatar) {
        respond(badRequest("GUEST_JOIN", problem));
        return;
    }
    auto guest = storage_.accountByLoginId(*guestId);
    // A missing guest is passed on as nullopt, and the code below dereferences guest, so mayActFor
    // has to return false in that case.
    if (!mayActFor(guest ? std::optional(guest->id) : std::nullopt, "GUEST_JOIN", respond)) {
        return;
    }
    if (!guest->isGuest) {
        respond(failure("GUEST_JOIN", 200, "no such guest"));
        return;
    }
    // A guest may keep the present nickname; without the first test it would be found in storage
    // and count as taken.
    const bool nicknameTaken = *nickname != guest->nickname && storage_.nicknameExists(*nickname);
    if (storage_.loginIdExists(*id) || nicknameTaken) {
        // The refusal carries the guest's present identity, which has not changed.
        Reply refused = failure("GUEST_JOIN", 200, "ID or nickname taken");
        refused.body["ID"] = guest->loginId;
        refused.body["NICKNAME"] = guest->nickname;
        refused.body["AVATAR"] = guest->avatar;
        respond(std::move(refused));
        return;
    }
    // A copy that carries the wished-for identity through the hashing; finishGuestJoin takes only
    // the id, the names and the avatar from it.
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
    // isGuest is tested again because two joins of one guest may be hashing at once: the first to
    // finish makes a member, and the second is refused here.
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
        // A conflict means the names were taken while hashing and is answered with 200; other
        // storage failures give 500.
        respond(failure("GUEST_JOIN", status == StoreStatus::Conflict ? 200 : 500,
                        "ID or nickname taken"));
        return;
    }
    // Refreshes an entry that is already in displays_ with the new identity, but does not add one
    // for an account that has none.
    if (displays_.contains(member.id)) {
        setDisplay(member, true);
    }
    json body = reply("GUEST_JOIN", true);
    body["ID"] = member.loginId;
    body["NICKNAME"] = member.nickname;
    body["AVATAR"] = member.avatar;
    body[kTokenMember] = token.text;
    if (addSession(body, member.id, "GUEST_JOIN", respond)) {
        respond({200, std::move(body)});
    }
}

void GameService::reset(const Query& q, Respond& respond) {
    // accountFor is given respond, so an empty result ends the request with no further reply from
    // here.
    auto account = accountFor(q, "id", "RESET", respond);
    if (!account) {
        return;
    }
    account->stagesCleared = 0;
    account->inventionCount = 0;
    account->isPlayed = false;
    account->isCleared = false;
    // Rankings are removed only after the cleared progress is stored, so a storage failure leaves
    // them in place.
    if (storage_.resetProgress(*account) != StoreStatus::Ok) {
        respond(failure("RESET", 500, "storage failed"));
        return;
    }
    removeRankings(account->id);
    respond({200, userRecord("RESET", *account)});
}

}  // namespace quibo::server
