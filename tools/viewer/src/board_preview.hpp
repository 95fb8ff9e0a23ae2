#pragma once
// What the stage puts around its scene file, for pictures of a whole stage: the land's
// backdrop under it and a board of the land's blocks over it, at the stage's own geometry
// (cells of 120 units, the board centred and lowered by 60). The blocks are a seeded layout
// without lines of three, not a game.

#include <string>

#include "board_shape.hpp"
#include "kite/base/math.hpp"
#include "kite/base/ref.hpp"

namespace kite {
class Node;
}

namespace quibo::viewer {

struct StageLook {
    int land = 0;
    int seed = 1;
};

// The backdrop of play_bg, play_object and top_cloud, added to `layer` first.
void addStageBackdrop(kite::Node& layer, const StageLook& look, kite::Size screen,
                      kite::Vec2 origin);
// Loads the land's block sheet; the board's tiles and blocks go onto `layer` at the stage's
// z orders. False with a reason when the sheet cannot be used.
bool addStageBoard(kite::Node& layer, const StageLook& look, const BoardShape& shape,
                   kite::Size screen, std::string& error);

}  // namespace quibo::viewer
