/*
 * Checks a whole ranking row before building anything: a string, then three numbers. Values past
 * the fourth are ignored, and a row that fails gives null, not a half-filled entry.
 */
#include "worldmap/rank_data.hpp"

#include "net/reply_json.hpp"

namespace quibo {

namespace {

constexpr std::size_t kRowValues = 4;

}  // namespace

kite::Ptr<RankData> RankData::fromReply(const nlohmann::json& row) {
    if (!row.is_array() || row.size() < kRowValues || !row[0].is_string()) {
        return nullptr;
    }
    for (std::size_t i = 1; i < kRowValues; ++i) {
        if (!row[i].is_number()) {
            return nullptr;
        }
    }
    auto rank = kite::make<RankData>();
    rank->name = row[0].get<std::string>();
    rank->place = intValue(row[1]);
    rank->score = intValue(row[2]);
    rank->avatar = intValue(row[3]);
    return rank;
}

}  // namespace quibo
