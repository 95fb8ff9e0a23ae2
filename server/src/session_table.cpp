#include "session_table.hpp"

#include <algorithm>
#include <vector>

#include "autologin_token.hpp"

namespace quibo::server {

SessionTable::SessionTable(Storage& storage, std::int64_t lifetimeSeconds)
    : storage_(storage), lifetime_(lifetimeSeconds) {}

void SessionTable::load(std::int64_t now) {
    std::vector<std::string> ended;
    storage_.forEachSession([&](const StoredSession& stored) {
        if (stored.lastUsed + lifetime_ > now) {
            add(stored.digest, Entry{stored.accountId, stored.lastUsed, stored.lastUsed});
        } else {
            ended.push_back(stored.digest);
        }
    });
    // Removed once the reading is done: a table is not changed while it is being read.
    for (const std::string& digest : ended) {
        storage_.deleteSession(digest);
    }
}

std::optional<std::string> SessionTable::open(std::int64_t accountId, std::int64_t now) {
    // The same generator as the auto-login token: 256 random bits from libsodium.
    AutoLoginToken token = newAutoLoginToken();
    if (storage_.insertSession({token.digest, accountId, now}) != StoreStatus::Ok) {
        return std::nullopt;
    }
    add(std::move(token.digest), Entry{accountId, now, now});
    // Past the limit the session used least recently ends (a device long put away).
    const auto& mine = byAccount_[accountId];
    if (mine.size() > kPerAccount) {
        const auto idle = std::min_element(
            mine.begin(), mine.end(), [this](const std::string& a, const std::string& b) {
                return sessions_.at(a).useOrder < sessions_.at(b).useOrder;
            });
        const std::string digest = *idle;
        end(digest);
    }
    return std::move(token.text);
}

std::optional<std::int64_t> SessionTable::accountOf(std::string_view token, std::int64_t now) {
    if (token.empty()) {
        return std::nullopt;
    }
    const std::string digest = autoLoginDigest(token);
    const auto found = sessions_.find(digest);
    if (found == sessions_.end()) {
        return std::nullopt;
    }
    Entry& entry = found->second;
    if (entry.lastUsed + lifetime_ <= now) {
        end(digest);
        return std::nullopt;
    }
    entry.lastUsed = std::max(entry.lastUsed, now);
    entry.useOrder = ++uses_;
    // The stored time only needs to be good to a small share of the lifetime: most requests
    // then write nothing.
    if (entry.lastUsed - entry.storedLastUsed > lifetime_ / 30 &&
        storage_.touchSession(digest, entry.lastUsed) == StoreStatus::Ok) {
        entry.storedLastUsed = entry.lastUsed;
    }
    return entry.accountId;
}

void SessionTable::add(std::string digest, Entry entry) {
    entry.useOrder = ++uses_;
    byAccount_[entry.accountId].push_back(digest);
    sessions_.insert_or_assign(std::move(digest), entry);
}

void SessionTable::end(const std::string& digest) {
    const auto found = sessions_.find(digest);
    if (found == sessions_.end()) {
        return;
    }
    auto mine = byAccount_.find(found->second.accountId);
    if (mine != byAccount_.end()) {
        std::erase(mine->second, digest);
        if (mine->second.empty()) {
            byAccount_.erase(mine);
        }
    }
    storage_.deleteSession(digest);
    sessions_.erase(found);
}

}  // namespace quibo::server
