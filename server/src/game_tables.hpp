#pragma once
// What the server reads from the game's own baked data, so its checks follow the content
// instead of copies kept by hand: each stage's star scores, the highest score a play of it
// can reach and whether its story gives an invention (from the stage table and the story
// files), and every name the game shows for an item (from the texts of both languages).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records.hpp"

namespace quibo::server {

struct StageRule {
    std::vector<std::int64_t> starScores;  // as the table lists them
    int moveLimit = -1;                    // -1: no limit of moves
    int timeLimit = -1;                    // seconds; -1: no limit of time
    bool givesInvention = false;
};

// The items used during one play, which add turns or score the bound must allow for.
struct PlayItems {
    int arrows = 0;   // double score for five moves
    int clocks = 0;   // 3 more moves, or 10 more seconds
    int glasses = 0;  // a full skill gauge: one more use of the land's skill
    int bombs = 0;    // the whole board at once
};

class GameTables {
  public:
    // Reads `dataDir` ("data" of a baked tree). What is missing is logged; a missing stage
    // table leaves no stage to clear, missing texts leave only the item keys and `extraNames`.
    static GameTables load(const std::string& dataDir,
                           const std::array<std::vector<std::string>, kItemKinds>& extraNames);

    // Stage `number` as the protocol counts (1..100); null when the table has no such row.
    const StageRule* stage(int number) const;
    std::size_t stageCount() const { return stages_.size(); }

    // The turns a play of the stage can have: its moves (a time stage: as many moves as the
    // fastest play makes in its time), with what the items used add.
    static std::int64_t turnAllowance(const StageRule& rule, const PlayItems& items);
    // The highest score a play of the stage is allowed: a generous score for every turn (the
    // fever at the end turns left moves into score, so it counts as turns too), and never less
    // than a few times the top star score. Real plays stay far below it (see docs/server.md:
    // the best measured play reaches under a quarter of it); a forged top score does not.
    static std::int64_t scoreBound(const StageRule& rule, const PlayItems& items);
    // The stars a score earns: one per star score reached.
    static int starsFor(const StageRule& rule, std::int64_t score);

    // The item a PLUS_ITEM name stands for: a key ("item_arrow"...) or any of its names.
    std::optional<int> itemByName(std::string_view name) const;

  private:
    std::map<int, StageRule> stages_;
    std::array<std::vector<std::string>, kItemKinds> itemNames_;
};

}  // namespace quibo::server
