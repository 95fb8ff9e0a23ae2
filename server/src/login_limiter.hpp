#pragma once
// Failed log-ins, counted per login ID and address together: the first few are free, then the
// next attempt of that pair waits a delay that doubles with each failure up to a ceiling. A
// stranger's wrong guesses therefore slow only the stranger: the owner, from an address with
// no failures of its own, is never delayed. Each address also has a budget of failures across
// all IDs in a quarter of an hour, so guessing many accounts from one place slows down too.
// An unknown ID counts exactly as a known one, so the answers tell nothing about which exist.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quibo::server {

class LoginLimiter {
  public:
    LoginLimiter(int freeAttempts, int baseDelaySeconds, int maxDelaySeconds, int addressFailures);

    // Seconds before a password for `loginId` from `address` is checked again (0: now).
    std::int64_t waitSeconds(std::string_view loginId, std::string_view address,
                             std::int64_t now) const;
    void failed(std::string_view loginId, std::string_view address, std::int64_t now);
    void succeeded(std::string_view loginId, std::string_view address);

    static constexpr std::int64_t kAddressWindowSeconds = 900;

  private:
    struct Record {
        int failures = 0;
        std::int64_t blockedUntil = 0;
    };
    struct Budget {
        int failures = 0;
        std::int64_t windowStart = 0;
    };
    static std::string key(std::string_view loginId, std::string_view address);
    void prune(std::int64_t now);

    int freeAttempts_;
    std::int64_t baseDelay_;
    std::int64_t maxDelay_;
    int addressFailures_;
    std::unordered_map<std::string, Record> records_;
    std::unordered_map<std::string, Budget> budgets_;
};

}  // namespace quibo::server
