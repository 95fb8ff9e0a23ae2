#pragma once
// Where a falling block may step, over the cells' types alone: the stage's fall asks it for
// every step, and a board shape can be judged by it without a running stage.

#include <array>

#include "stage/game_scene.hpp"
#include "stage/puzzle_block.hpp"

namespace quibo {

// The steps in the order a block tries them: straight down, then diagonally down, then level.
inline constexpr std::array<std::array<int, 2>, 5> kFallSteps = {
    {{0, -1}, {-1, -1}, {1, -1}, {-1, 0}, {1, 0}}};

// True when a block at (column, row) may step by (dx, dy) with dy <= 0: the target is on the
// board and empty, and a step sideways goes only past a hole beside the block or into a place
// that holes shade from above. `typeAt(column, row)` gives a cell's block type.
template <class TypeAt>
bool fallStepAllowed(const TypeAt& typeAt, int column, int row, int dx, int dy) {
    const int tc = column + dx;
    const int tr = row + dy;
    if (tr < 0 || tc < 0 || tc >= kBoardColumns) {
        return false;
    }
    if (dx != 0) {
        const int side = typeAt(tc, row);
        // Above the hidden row is open sky, not a hole.
        const auto holeAbove = [&typeAt](int c, int r) {
            return r + 1 < kBoardRows && typeAt(c, r + 1) == BLOCK_HOLE;
        };
        const bool shaded = side == BLOCK_EMPTY && holeAbove(tc, row) && holeAbove(column, row) &&
                            column != 0 && column != kBoardColumns - 1;
        if (side != BLOCK_HOLE && !shaded) {
            return false;
        }
    }
    return typeAt(tc, tr) == BLOCK_EMPTY;
}

}  // namespace quibo
