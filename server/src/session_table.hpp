#pragma once
// Log-in sessions: a random token handed to the game at each log-in, sent back in an
// `Authorization: Bearer` header with every request for the account. The server keeps only
// the token's digest, the account and when it was last used; a session unused for its
// lifetime ends. Kept in memory (the game thread alone touches it) in step with storage, so a
// request costs a hash-table lookup, not a query.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "storage.hpp"

namespace quibo::server {

class SessionTable {
  public:
    SessionTable(Storage& storage, std::int64_t lifetimeSeconds);

    // Reads the stored sessions (expired ones are dropped); call once before serving.
    void load(std::int64_t now);
    // A new session of the account: its token, or nullopt when it could not be stored.
    std::optional<std::string> open(std::int64_t accountId, std::int64_t now);
    // The account of a live session for `token`, which counts as a use; nullopt otherwise.
    std::optional<std::int64_t> accountOf(std::string_view token, std::int64_t now);

    // Sessions one account may hold at once (each log-in adds one); the one used least
    // recently ends when a new one would pass it.
    static constexpr std::size_t kPerAccount = 8;

  private:
    struct Entry {
        std::int64_t accountId = 0;
        std::int64_t lastUsed = 0;
        std::int64_t storedLastUsed = 0;
        std::uint64_t useOrder = 0;  // which was used last, finer than the clock's seconds
    };
    void add(std::string digest, Entry entry);
    void end(const std::string& digest);

    Storage& storage_;
    std::int64_t lifetime_;
    std::unordered_map<std::string, Entry> sessions_;
    std::unordered_map<std::int64_t, std::deque<std::string>> byAccount_;
    std::uint64_t uses_ = 0;
};

}  // namespace quibo::server
