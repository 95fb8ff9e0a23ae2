#include "title/user_record.hpp"

#include <algorithm>
#include <cstddef>

#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "net/reply_json.hpp"

namespace quibo {

namespace {

using nlohmann::json;

constexpr int kLastStage = kStageCount - 1;

// Element i of the array into entry i; entries past the array keep their values, elements
// past the entries are ignored.
template <typename Entries>
void copyInts(const json& array, Entries& entries) {
    const std::size_t count = std::min(array.size(), std::size(entries));
    for (std::size_t i = 0; i < count; ++i) {
        entries[i] = intValue(array[i]);
    }
}

void applyItems(const json& record, GameData& data) {
    if (data.itemCounts.size() < static_cast<std::size_t>(kItemKinds)) {
        data.itemCounts.resize(kItemKinds, 0);
    }
    copyInts(arrayMember(record, "ITEM_COUNT"), data.itemCounts);
}

void applyIdentity(const json& record, GameData& data, Globals& globals) {
    data.nickname = stringMember(record, "NICKNAME");
    data.userId = stringMember(record, "ID");
    globals.saveID(data.userId);
}

void applyProgress(const json& record, GameData& data) {
    // A count off the board would send the map past its stages: keep it within them.
    const int cleared = std::clamp(intMember(record, "STAGE_CLEAR"), 0, kStageCount);
    data.clearedStages = cleared;
    // With every stage cleared there is no next one: the last stays the current.
    data.nowStage = std::min(cleared, kLastStage);
    data.inventionCount = intMember(record, "INVENTION_COUNT");
}

void applyFlags(const json& record, GameData& data, Globals& globals) {
    data.isPlayed = boolMember(record, "IS_PLAYED");
    data.isGuest = boolMember(record, "IS_GUEST");
    globals.saveIsGuest(data.isGuest);
}

void applyStars(const json& record, GameData& data) {
    data.stageStars.fill(0);
    copyInts(arrayMember(record, "STAR"), data.stageStars);
}

}  // namespace

void applyUserRecord(const std::string& replyText) {
    std::string error;
    const auto record = parseReply(replyText, &error);
    if (!record || !record->is_object()) {
        kite::log("applyUserRecord: the user record is not a JSON object (%s); nothing changed",
                  record ? "another JSON value" : error.c_str());
        return;
    }
    GameData& data = *GameData::getInstance();
    Globals& globals = *Globals::getInstance();
    applyItems(*record, data);
    data.bulbCount = intMember(*record, "BULB_COUNT");
    applyIdentity(*record, data, globals);
    applyProgress(*record, data);
    applyFlags(*record, data, globals);
    applyStars(*record, data);
    data.parseBulbTime(replyText);
}

}  // namespace quibo
