// Bulbs, items and the shop: what the player holds, spent and gained by the server's own
// clock and shop table; and the operational routes (health, the tests' clock).

#include <algorithm>

#include "game_replies.hpp"
#include "game_service.hpp"
#include "server_log.hpp"

namespace quibo::server {

using namespace replies;

void GameService::useBulb(const Query& q, Respond& respond) {
    auto account = accountFor(q, "id", "USE_BULB", respond);
    if (!account) {
        return;
    }
    const bool regenerated = regenerateBulbs(*account, clock_.now(), bulbRules_);
    const bool spent = spendBulb(*account, clock_.now(), bulbRules_);
    account->isPlayed = account->isPlayed || spent;
    if ((spent || regenerated) && !save(*account, "USE_BULB", respond)) {
        return;
    }
    if (spent) {
        tickets_.open(account->id);  // the play this bulb pays for
    }
    json body = reply("USE_BULB", spent);
    addBulbMembers(body, *account);
    respond({200, std::move(body)});
}

void GameService::plusBulb(const Query& q, Respond& respond) {
    auto account = accountFor(q, "id", "PLUS_BULB", respond);
    if (!account) {
        return;
    }
    // Only what the clock says is due; the client's word adds nothing.
    if (regenerateBulbs(*account, clock_.now(), bulbRules_) &&
        !save(*account, "PLUS_BULB", respond)) {
        return;
    }
    json body = reply("PLUS_BULB", true);
    addBulbMembers(body, *account);
    respond({200, std::move(body)});
}

void GameService::useItem(const Query& q, Respond& respond) {
    std::string problem;
    const auto item = q.text("item", 1, kLookupMax, problem);
    if (!item) {
        respond(badRequest("USE_ITEM", problem));
        return;
    }
    const auto key = std::find(kItemKeys.begin(), kItemKeys.end(), *item);
    if (key == kItemKeys.end()) {
        respond(badRequest("USE_ITEM", "parameter 'item' names no item"));
        return;
    }
    auto account = accountFor(q, "id", "USE_ITEM", respond);
    if (!account) {
        return;
    }
    const auto index = static_cast<int>(key - kItemKeys.begin());
    int& count = account->items[static_cast<std::size_t>(index)];
    const bool spent = count > 0;
    if (spent) {
        --count;
        if (!save(*account, "USE_ITEM", respond)) {
            return;
        }
        tickets_.usedItem(account->id, index);
    }
    json body = reply("USE_ITEM", spent);
    body["ITEM_COUNT"] = itemCounts(*account);
    respond({200, std::move(body)});
}

void GameService::plusItem(const Query& q, Respond& respond) {
    std::string problem;
    const auto name = q.text("item", 1, kLookupMax, problem);
    if (!name) {
        respond(badRequest("PLUS_ITEM", problem));
        return;
    }
    const auto item = tables_.itemByName(*name);
    if (!item) {
        respond(badRequest("PLUS_ITEM", "parameter 'item' names no item"));
        return;
    }
    auto account = accountFor(q, "id", "PLUS_ITEM", respond);
    if (!account) {
        return;
    }
    // The card game's prize: one per cleared play.
    if (!settings_.trustedNetwork && !tickets_.takePrize(account->id)) {
        Reply refused = failure("PLUS_ITEM", 200, "no prize is due");
        refused.body["ITEM_COUNT"] = itemCounts(*account);
        respond(std::move(refused));
        return;
    }
    int& count = account->items[static_cast<std::size_t>(*item)];
    const bool added = count < kCountCap;
    if (added) {
        ++count;
        if (!save(*account, "PLUS_ITEM", respond)) {
            return;
        }
    }
    json body = reply("PLUS_ITEM", added);
    body["ITEM_COUNT"] = itemCounts(*account);
    respond({200, std::move(body)});
}

void GameService::buyItem(const Query& q, Respond& respond) {
    std::string problem;
    // The counts the client sends are checked for form only: the shop table decides.
    constexpr std::int64_t kAnyInt = 2147483647;
    bool formed = true;
    for (const char* param : {"item_arrow", "item_clock", "item_glasses", "item_bomb", "bulb"}) {
        formed = formed && q.integer(param, -kAnyInt - 1, kAnyInt, problem).has_value();
    }
    const auto product = formed ? q.text("product_id", 1, kLookupMax, problem) : std::nullopt;
    const auto price = product ? q.decimal("price", 1e9, problem) : std::nullopt;
    const auto device = price ? q.text("device", 1, kLookupMax, problem) : std::nullopt;
    if (!device) {
        respond(badRequest("BUY_ITEM", problem));
        return;
    }
    auto account = accountFor(q, "id", "BUY_ITEM", respond);
    if (!account) {
        return;
    }
    // Products are bought with nothing. Selling for real money, a store's purchase check goes
    // here, before anything is granted (docs/server.md, Shop).
    const auto contents = shop_.find(*product);
    if (contents) {
        for (std::size_t i = 0; i < kItemKinds; ++i) {
            account->items[i] = std::min(kCountCap, account->items[i] + (*contents)[i]);
        }
        addBulbs(*account, (*contents)[4], clock_.now(), bulbRules_);
        if (!save(*account, "BUY_ITEM", respond)) {
            return;
        }
        serverLog("purchase: account %lld bought %s", static_cast<long long>(account->id),
                  product->c_str());
    }
    regenerateBulbs(*account, clock_.now(), bulbRules_);
    json body = reply("BUY_ITEM", contents.has_value());
    for (std::size_t i = 0; i < kItemKinds; ++i) {
        body[kCountMembers[i]] = account->items[i];
    }
    addBulbMembers(body, *account);
    respond({200, std::move(body)});
}

// The settings' pack, else the shop table's; on offer only from its start date to its end
// date by the server's clock.
void GameService::special(const Query& /*q*/, Respond& respond) {
    const std::optional<SpecialPack>& pack =
        settings_.specialPack ? settings_.specialPack : shop_.specialPack();
    if (!pack || !packOffered(*pack, clock_.now())) {
        respond({200, reply("SPECIAL_PACK", false)});
        return;
    }
    json body = reply("SPECIAL_PACK", true);
    body["CODE"] = pack->code;
    body["START_DATE"] = pack->startDate;
    body["END_DATE"] = pack->endDate;
    respond({200, std::move(body)});
}

// From what the loop already knows: polling it costs no database work.
void GameService::health(const Query& /*q*/, Respond& respond) {
    const bool ok = writable_;
    json body = reply("HEALTH", ok);
    body["STATUS"] = ok ? "ok" : "database not writable";
    respond({ok ? 200U : 503U, std::move(body)});
}

void GameService::advanceClock(const Query& q, Respond& respond) {
    std::string problem;
    const auto seconds = q.integer("seconds", 0, 10LL * 365 * 86400, problem);
    if (!seconds) {
        respond(badRequest("ADVANCE_CLOCK", problem));
        return;
    }
    clock_.advance(*seconds);
    json body = reply("ADVANCE_CLOCK", true);
    body["NOW"] = clock_.now();
    respond({200, std::move(body)});
}

}  // namespace quibo::server
