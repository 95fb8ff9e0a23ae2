#pragma once
// Per-stage rankings kept in memory beside the database: an order-statistic tree per stage
// answers a player's place, the top rows and a player's neighbours in O(log n), however many
// players there are. Order: higher score first; equal scores by who reached theirs first.
// Places follow standard competition ranking (1, 2, 2, 4).

#include <array>
#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "records.hpp"

namespace quibo::server {

struct RankRow {
    std::int64_t accountId = 0;
    int place = 0;
    std::int64_t score = 0;
};

struct RankEntry {
    std::int64_t score = 0;
    std::int64_t reachedSeq = 0;
};

class RankingIndex {
  public:
    // The account's entry on a stage, if it has one.
    std::optional<RankEntry> entry(int stage, std::int64_t accountId) const;
    // Sets (or raises, or lowers on reset) the account's entry on a stage (1..100).
    void put(int stage, std::int64_t accountId, std::int64_t score, std::int64_t reachedSeq);
    void remove(int stage, std::int64_t accountId);
    void removeAccount(std::int64_t accountId);
    void clear();

    std::size_t size(int stage) const;
    std::vector<RankRow> top(int stage, std::size_t count) const;
    // The account's row with up to `around` rows above and below it; empty when it has none.
    std::vector<RankRow> near(int stage, std::int64_t accountId, std::size_t around) const;
    std::optional<int> place(int stage, std::int64_t accountId) const;

  private:
    // (negated score, reached sequence, account): ascending order is the ranking's order.
    using Key = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
    using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<>, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;
    struct Stage {
        Tree tree;
        std::unordered_map<std::int64_t, Key> keys;
    };

    const Stage* stageAt(int stage) const;
    RankRow rowAt(const Stage& stage, std::size_t index) const;

    std::array<Stage, kStageCount> stages_;
};

}  // namespace quibo::server
