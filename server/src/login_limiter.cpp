/*
 * Throttles log-ins with two maps: one counts failures per address and ID pair, the other per
 * address in a time window. A caller asks waitSeconds first, then reports the outcome to failed or
 * succeeded. Times are whatever `now` the caller passes, so every call must use the same clock in
 * seconds.
 */
#include "login_limiter.hpp"

#include <algorithm>

namespace quibo::server {

LoginLimiter::LoginLimiter(int freeAttempts, int baseDelaySeconds, int maxDelaySeconds,
                           int addressFailures)
    : freeAttempts_(freeAttempts),
      baseDelay_(baseDelaySeconds),
      maxDelay_(maxDelaySeconds),
      addressFailures_(addressFailures) {}

std::string LoginLimiter::key(std::string_view loginId, std::string_view address) {
    std::string joined(address);
    joined += '\n';  // never part of an address, nor of an ID (no control characters)
    joined += loginId;
    return joined;
}

std::int64_t LoginLimiter::waitSeconds(std::string_view loginId, std::string_view address,
                                       std::int64_t now) const {
    std::int64_t wait = 0;
    if (const auto found = records_.find(key(loginId, address)); found != records_.end()) {
        wait = found->second.blockedUntil - now;
    }
    // The longer wait wins: a spent window begun at 1000 gives 300 seconds at 1600.
    if (const auto budget = budgets_.find(std::string(address)); budget != budgets_.end()) {
        const Budget& b = budget->second;
        if (b.failures >= addressFailures_) {
            wait = std::max(wait, b.windowStart + kAddressWindowSeconds - now);
        }
    }
    return std::max<std::int64_t>(0, wait);
}

void LoginLimiter::failed(std::string_view loginId, std::string_view address, std::int64_t now) {
    if (records_.size() + budgets_.size() > 100'000) {
        prune(now);
    }
    Record& record = records_[key(loginId, address)];
    ++record.failures;
    const int over = record.failures - freeAttempts_;
    if (over >= 0) {
        // With 3 free attempts and a base of 2, the third failure waits 2 seconds, the fourth 4,
        // the fifth 8. Capping the shift at 30 keeps the 64-bit value from overflowing.
        const std::int64_t delay = baseDelay_ << std::min(over, 30);
        record.blockedUntil = now + std::min(delay, maxDelay_);
    }
    Budget& budget = budgets_[std::string(address)];
    // A window starts at its first failure and doesn't slide with later ones.
    if (budget.windowStart + kAddressWindowSeconds <= now) {
        budget = Budget{0, now};
    }
    ++budget.failures;
}

void LoginLimiter::succeeded(std::string_view loginId, std::string_view address) {
    // The address budget stays, so one success can't reset guessing at other IDs.
    records_.erase(key(loginId, address));
}

// Records whose last delay ran out long ago, and spent windows, hold nothing to keep.
void LoginLimiter::prune(std::int64_t now) {
    std::erase_if(records_,
                  [&](const auto& entry) { return entry.second.blockedUntil + maxDelay_ < now; });
    std::erase_if(budgets_, [&](const auto& entry) {
        return entry.second.windowStart + kAddressWindowSeconds <= now;
    });
}

}  // namespace quibo::server
