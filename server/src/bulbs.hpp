#pragma once
// Bulbs by the server's clock. Below the regeneration cap one bulb comes back every charge
// period, counted from `bulbSince`; bought bulbs may lift the count above the cap (to 99),
// and then nothing regenerates until it falls below again.

#include <cstdint>
#include <string>

#include "records.hpp"

namespace quibo::server {

struct BulbRules {
    int chargeSeconds = 300;
    int cap = 5;
};

// Adds the bulbs due by `now`; true when the account changed.
bool regenerateBulbs(Account& account, std::int64_t now, const BulbRules& rules);
// Spends one after regenerating; false (nothing spent) when none is left.
bool spendBulb(Account& account, std::int64_t now, const BulbRules& rules);
// Adds bought bulbs, never beyond 99.
void addBulbs(Account& account, int count, std::int64_t now, const BulbRules& rules);
// "m:ss" until the next bulb, or "-1" when at or above the cap.
std::string bulbTime(const Account& account, std::int64_t now, const BulbRules& rules);

}  // namespace quibo::server
