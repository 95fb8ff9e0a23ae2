#pragma once

#include "stage/puzzle_block.hpp"

namespace quibo {

// A block shown turning into a resting lightning: the lightning shrinks onto it from twice its
// size while the colour picture under it fades (the fever's and the lightning skill's look).
void showRestingLightning(PuzzleBlock& block);

}  // namespace quibo
