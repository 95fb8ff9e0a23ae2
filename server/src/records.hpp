#pragma once
// The player's record as the server keeps it, and the fixed sizes of the game.

#include <array>
#include <cstdint>
#include <string>

namespace quibo::server {

inline constexpr int kStageCount = 100;  // stages are numbered 1..100 on the wire
inline constexpr int kItemKinds = 4;     // arrow, clock, glasses, bomb
inline constexpr int kCountCap = 99;     // no item or bulb count ever exceeds this
inline constexpr int kMaxStars = 3;
inline constexpr std::int64_t kMaxScore = 1'000'000'000;

struct Account {
    std::int64_t id = 0;
    std::string loginId;
    std::string nickname;
    int avatar = 0;
    bool isGuest = false;
    std::string passwordHash;  // argon2id string; empty for a guest
    // Hex SHA-256 of the account's current auto-login token; empty until one is issued.
    std::string autoLoginDigest;
    int bulbCount = 5;
    // Server-clock second at which the bulb now charging started (meaningful below the cap).
    std::int64_t bulbSince = 0;
    std::array<int, kItemKinds> items{};
    int stagesCleared = 0;
    int inventionCount = 0;
    bool isPlayed = false;
    bool isCleared = false;
};

struct StageResult {
    int stage = 0;  // 1..100
    std::int64_t bestScore = 0;
    int stars = 0;
    // When the best score was first reached, in clear order: breaks ties in the ranking.
    std::int64_t reachedSeq = 0;
};

}  // namespace quibo::server
