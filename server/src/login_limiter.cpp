#include "login_limiter.hpp"

#include <algorithm>

namespace quibo::server {

LoginLimiter::LoginLimiter(int freeAttempts, int baseDelaySeconds, int maxDelaySeconds)
    : freeAttempts_(freeAttempts), baseDelay_(baseDelaySeconds), maxDelay_(maxDelaySeconds) {}

std::int64_t LoginLimiter::waitSeconds(std::int64_t accountId, std::int64_t now) const {
    const auto found = records_.find(accountId);
    if (found == records_.end()) {
        return 0;
    }
    return std::max<std::int64_t>(0, found->second.blockedUntil - now);
}

void LoginLimiter::failed(std::int64_t accountId, std::int64_t now) {
    if (records_.size() > 100'000) {
        prune(now);
    }
    Record& record = records_[accountId];
    ++record.failures;
    const int over = record.failures - freeAttempts_;
    if (over >= 0) {
        const std::int64_t delay = baseDelay_ << std::min(over, 30);
        record.blockedUntil = now + std::min(delay, maxDelay_);
    }
}

void LoginLimiter::succeeded(std::int64_t accountId) {
    records_.erase(accountId);
}

// Records whose last delay ran out long ago hold nothing an attacker could use.
void LoginLimiter::prune(std::int64_t now) {
    std::erase_if(records_,
                  [&](const auto& entry) { return entry.second.blockedUntil + maxDelay_ < now; });
}

}  // namespace quibo::server
