#pragma once
// One row of a stage's ranking as the server answers it.

#include <nlohmann/json.hpp>
#include <string>

#include "kite/base/ref.hpp"

namespace quibo {

class RankData : public kite::Ref {
  public:
    std::string name;
    int place = 0;
    int score = 0;
    int avatar = 0;

    // A row is an array [nickname, place, score, avatar]; null for anything else, so one odd
    // row cannot put a nameless player on the board.
    static kite::Ptr<RankData> fromReply(const nlohmann::json& row);
};

}  // namespace quibo
