#pragma once
// Failed log-ins per account: the first few are free, then every further attempt must wait a
// delay that doubles with each failure up to a ceiling. A success clears the account's record;
// nothing ever locks an account for good.

#include <cstdint>
#include <unordered_map>

namespace quibo::server {

class LoginLimiter {
  public:
    LoginLimiter(int freeAttempts, int baseDelaySeconds, int maxDelaySeconds);

    // Seconds the account must still wait before its password is checked again (0: now).
    std::int64_t waitSeconds(std::int64_t accountId, std::int64_t now) const;
    void failed(std::int64_t accountId, std::int64_t now);
    void succeeded(std::int64_t accountId);

  private:
    struct Record {
        int failures = 0;
        std::int64_t blockedUntil = 0;
    };
    void prune(std::int64_t now);

    int freeAttempts_;
    std::int64_t baseDelay_;
    std::int64_t maxDelay_;
    std::unordered_map<std::int64_t, Record> records_;
};

}  // namespace quibo::server
