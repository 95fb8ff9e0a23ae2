/*
 * Works out bulbs lazily from a count and a start time, with no timer: spending and adding first
 * bring the account up to date, then change the count. bulbTime only reads, so it shows what the
 * last update left.
 */
#include "bulbs.hpp"

#include <algorithm>
#include <cstdio>

namespace quibo::server {

bool regenerateBulbs(Account& account, std::int64_t now, const BulbRules& rules) {
    if (account.bulbCount >= rules.cap) {
        return false;
    }
    if (account.bulbSince > now) {
        account.bulbSince = now;  // the clock went back: restart the period rather than wait
        return true;
    }
    const std::int64_t due = (now - account.bulbSince) / rules.chargeSeconds;
    if (due <= 0) {
        return false;
    }
    const std::int64_t count = std::min<std::int64_t>(rules.cap, account.bulbCount + due);
    account.bulbCount = static_cast<int>(count);
    // Only whole periods are taken off, so a part-charged bulb keeps its progress. With 2 bulbs, a
    // cap of 5, 300 seconds and 700 passed, two are added and bulbSince moves by 600, leaving 100
    // towards the next.
    account.bulbSince = count >= rules.cap ? now : account.bulbSince + due * rules.chargeSeconds;
    return true;
}

bool spendBulb(Account& account, std::int64_t now, const BulbRules& rules) {
    regenerateBulbs(account, now, rules);
    if (account.bulbCount <= 0) {
        return false;
    }
    const bool wasFull = account.bulbCount >= rules.cap;
    --account.bulbCount;
    if (wasFull && account.bulbCount < rules.cap) {
        account.bulbSince = now;  // the first bulb below the cap starts charging now
    }
    return true;
}

void addBulbs(Account& account, int count, std::int64_t now, const BulbRules& rules) {
    regenerateBulbs(account, now, rules);
    account.bulbCount = std::min(kCountCap, account.bulbCount + std::max(0, count));
}

std::string bulbTime(const Account& account, std::int64_t now, const BulbRules& rules) {
    if (account.bulbCount >= rules.cap) {
        return "-1";
    }
    // The clamp shows 0:00 for a bulb that is due but not yet added, and a full period when
    // bulbSince lies ahead of now.
    const std::int64_t left = std::clamp<std::int64_t>(
        account.bulbSince + rules.chargeSeconds - now, 0, rules.chargeSeconds);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(left / 60),
                  static_cast<long long>(left % 60));
    return text;
}

}  // namespace quibo::server
