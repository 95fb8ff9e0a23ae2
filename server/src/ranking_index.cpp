/*
 * Keeps two containers per stage in step: a tree sorted by key, which turns a key into a position
 * and back, and a hash map from account to the key it holds in that tree. Questions about one
 * account look up its key in the map, then ask the tree for that key's position, and rowAt turns
 * positions into rows. Changes touch both containers, so an account has at most one key per stage.
 * A stage number out of range gives an empty answer or changes nothing.
 */
#include "ranking_index.hpp"

#include <algorithm>
#include <limits>

namespace quibo::server {

const RankingIndex::Stage* RankingIndex::stageAt(int stage) const {
    if (stage < 1 || stage > kStageCount) {
        return nullptr;
    }
    return &stages_[static_cast<std::size_t>(stage - 1)];
}

std::optional<RankEntry> RankingIndex::entry(int stage, std::int64_t accountId) const {
    const Stage* s = stageAt(stage);
    if (s == nullptr) {
        return std::nullopt;
    }
    const auto found = s->keys.find(accountId);
    if (found == s->keys.end()) {
        return std::nullopt;
    }
    return RankEntry{-std::get<0>(found->second), std::get<1>(found->second)};
}

void RankingIndex::put(int stage, std::int64_t accountId, std::int64_t score,
                       std::int64_t reachedSeq) {
    if (stageAt(stage) == nullptr) {
        return;
    }
    // The score is part of the key, so inserting a new key would not replace the old one: without
    // this the account would stand in the tree twice.
    remove(stage, accountId);
    Stage& s = stages_[static_cast<std::size_t>(stage - 1)];
    const Key key{-score, reachedSeq, accountId};
    s.tree.insert(key);
    s.keys[accountId] = key;
}

void RankingIndex::remove(int stage, std::int64_t accountId) {
    if (stageAt(stage) == nullptr) {
        return;
    }
    Stage& s = stages_[static_cast<std::size_t>(stage - 1)];
    const auto found = s.keys.find(accountId);
    if (found != s.keys.end()) {
        // Tree first: the key to erase is read from the map entry that the next line destroys.
        s.tree.erase(found->second);
        s.keys.erase(found);
    }
}

void RankingIndex::removeAccount(std::int64_t accountId) {
    for (int stage = 1; stage <= kStageCount; ++stage) {
        remove(stage, accountId);
    }
}

void RankingIndex::clear() {
    for (Stage& stage : stages_) {
        stage.tree.clear();
        stage.keys.clear();
    }
}

std::size_t RankingIndex::size(int stage) const {
    const Stage* s = stageAt(stage);
    return s != nullptr ? s->tree.size() : 0;
}

RankRow RankingIndex::rowAt(const Stage& stage, std::size_t index) const {
    // The index must be below the tree's size: top and near bound it, and place takes it from a
    // stored key.
    const Key& key = *stage.tree.find_by_order(index);
    // Everyone with a strictly higher score sorts before the first key of this score.
    const Key firstOfScore{std::get<0>(key), std::numeric_limits<std::int64_t>::min(),
                           std::numeric_limits<std::int64_t>::min()};
    // With scores 900, 700, 700, 500, both 700 rows find one key before theirs and get place 2;
    // the 500 row finds three and gets 4.
    const auto higher = stage.tree.order_of_key(firstOfScore);
    return {std::get<2>(key), static_cast<int>(higher) + 1, -std::get<0>(key)};
}

std::vector<RankRow> RankingIndex::top(int stage, std::size_t count) const {
    std::vector<RankRow> rows;
    const Stage* s = stageAt(stage);
    if (s == nullptr) {
        return rows;
    }
    for (std::size_t i = 0; i < count && i < s->tree.size(); ++i) {
        rows.push_back(rowAt(*s, i));
    }
    return rows;
}

std::vector<RankRow> RankingIndex::near(int stage, std::int64_t accountId,
                                        std::size_t around) const {
    std::vector<RankRow> rows;
    const Stage* s = stageAt(stage);
    if (s == nullptr) {
        return rows;
    }
    const auto found = s->keys.find(accountId);
    if (found == s->keys.end()) {
        return rows;
    }
    const std::size_t index = s->tree.order_of_key(found->second);
    const std::size_t first = index >= around ? index - around : 0;
    // The account was found, so the tree is not empty and size() - 1 cannot wrap. Index 1 of 10
    // rows with around 3 gives rows 0 to 4.
    const std::size_t last = std::min(index + around, s->tree.size() - 1);
    for (std::size_t i = first; i <= last; ++i) {
        rows.push_back(rowAt(*s, i));
    }
    return rows;
}

std::optional<int> RankingIndex::place(int stage, std::int64_t accountId) const {
    const Stage* s = stageAt(stage);
    if (s == nullptr) {
        return std::nullopt;
    }
    const auto found = s->keys.find(accountId);
    if (found == s->keys.end()) {
        return std::nullopt;
    }
    return rowAt(*s, s->tree.order_of_key(found->second)).place;
}

}  // namespace quibo::server
