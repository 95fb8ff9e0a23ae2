/*
 * Refills a bucket only when its address asks again, from the time passed since its last update,
 * so no timer runs; past 100,000 buckets, full ones are dropped first.
 */
#include "rate_limiter.hpp"

#include <algorithm>
#include <cmath>

namespace quibo::server {

RateLimiter::RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}

bool RateLimiter::allow(std::string_view address, std::int64_t now, std::int64_t& retryAfter) {
    if (buckets_.size() > 100'000) {
        prune(now);
    }
    auto [found, added] = buckets_.try_emplace(std::string(address), Bucket{burst_, now});
    Bucket& bucket = found->second;
    // A clock that steps back adds no tokens, and the update time stays put, so no second is
    // credited twice.
    const auto elapsed = static_cast<double>(std::max<std::int64_t>(0, now - bucket.updated));
    bucket.tokens = std::min(burst_, bucket.tokens + elapsed * perSecond_);
    bucket.updated = std::max(bucket.updated, now);
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return true;
    }
    // With 0.25 tokens left at 0.5 per second, 0.75 / 0.5 = 1.5 rounds up to 2 seconds.
    retryAfter = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil((1.0 - bucket.tokens) / perSecond_)));
    return false;
}

// A bucket that has filled up again is the same as none.
void RateLimiter::prune(std::int64_t now) {
    std::erase_if(buckets_, [&](const auto& entry) {
        const auto elapsed = static_cast<double>(now - entry.second.updated);
        return entry.second.tokens + elapsed * perSecond_ >= burst_;
    });
}

}  // namespace quibo::server
