#pragma once
// Requests per address: a bucket of `burst` requests that refills at `perSecond`, so a player
// never notices it and a script guessing names or making accounts slows to the refill rate.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quibo::server {

class RateLimiter {
  public:
    RateLimiter(double perSecond, double burst);

    // True when the address may make one more request now (and counts it); otherwise false
    // with the seconds until it may.
    bool allow(std::string_view address, std::int64_t now, std::int64_t& retryAfter);

  private:
    struct Bucket {
        double tokens = 0;
        std::int64_t updated = 0;
    };
    void prune(std::int64_t now);

    double perSecond_;
    double burst_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace quibo::server
