#pragma once
// Pieces every group of request handlers shares: the protocol's limits and the reply shapes.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "game_service.hpp"
#include "records.hpp"

namespace quibo::server::replies {

using nlohmann::json;

constexpr std::size_t kMemberMin = 4;  // the client's rules for IDs, passwords, nicknames
constexpr std::size_t kMemberMax = 8;
constexpr std::size_t kLookupMax = 64;  // IDs and nicknames only looked up (guests' are longer)
constexpr std::int64_t kMaxAvatar = 99;
constexpr std::size_t kGuestIdLength = 16;
constexpr std::size_t kGuestNicknameLength = 8;
constexpr std::array<std::string_view, kItemKinds> kItemKeys{"item_arrow", "item_clock",
                                                             "item_glasses", "item_bomb"};
constexpr std::array<const char*, kItemKinds> kCountMembers{"ARROW_COUNT", "CLOCK_COUNT",
                                                            "GLASSES_COUNT", "BOMB_COUNT"};

inline json reply(std::string_view type, bool success) {
    return json{{"TYPE", type}, {"SUCCESS", success}};
}

inline Reply failure(std::string_view type, unsigned status, const std::string& problem) {
    json body = reply(type, false);
    body["ERROR"] = problem;
    return {status, std::move(body)};
}

// Too many password hashes waiting: a moment later there is room again, and the reply says
// when (the game tries again then instead of ending on a server error).
inline Reply busy(std::string_view type) {
    constexpr int kRetrySeconds = 1;
    Reply refused = failure(type, 503, "too many log-ins at once, try again");
    refused.body["RETRY_AFTER"] = kRetrySeconds;
    refused.headers.emplace_back("Retry-After", std::to_string(kRetrySeconds));
    return refused;
}

inline json itemCounts(const Account& a) {
    return json(a.items);
}

}  // namespace quibo::server::replies
