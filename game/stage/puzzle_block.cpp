/*
 * Decides which block types match, and clears a block's fall actions on destruction.
 */
#include "stage/puzzle_block.hpp"

#include <cstdlib>

namespace quibo {

PuzzleBlock::~PuzzleBlock() {
    fallActions.clear();
}

bool checkSameType(int a, int b) {
    return a == b || std::abs(a - b) > 100;
}

}  // namespace quibo
