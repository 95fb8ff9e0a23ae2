#pragma once
// One cell of the board. Every cell, the hidden spawn row included, keeps its record for the
// whole stage; what the cell holds is told by `type` alone, so the fall logic can move empty
// placeholders around like blocks.

#include <string>
#include <vector>

#include "kite/base/ref.hpp"
#include "kite/core/action.hpp"
#include "kite/core/node.hpp"
#include "kite/fx/particle_system.hpp"
#include "kite/gfx/sprite.hpp"

namespace quibo {

// The numbers are fixed: stage data and the special-block schedule use them.
enum BLOCK_TYPE {
    BLOCK_HOLE = -2,
    BLOCK_EMPTY = -1,
    BLOCK_COLOR_0 = 0,
    BLOCK_COLOR_1 = 1,
    BLOCK_COLOR_2 = 2,
    BLOCK_COLOR_3 = 3,
    BLOCK_COLOR_4 = 4,
    BLOCK_PIECE_0 = 10,
    BLOCK_PIECE_9 = 19,
    BLOCK_TOGGLE = 21,
    BLOCK_GLUE = 22,
    BLOCK_RAINBOW_KIND = 23,
    BLOCK_PANTRYOL = 24,
    BLOCK_LIGHTNING = 25,
    BLOCK_RAINBOW = 110,
};

inline constexpr int kColorCount = 5;

class PuzzleBlock : public kite::Ref {
  public:
    PuzzleBlock() = default;
    ~PuzzleBlock() override;

    kite::Ptr<kite::Node> specialNode;
    kite::Ptr<kite::Sprite> sprite;
    kite::Ptr<kite::Sprite> matchSprite;
    std::string frameName;
    int type = BLOCK_EMPTY;
    int lastFromCol = -1;
    int lastFromRow = -1;
    std::vector<kite::Ptr<kite::Action>> fallActions;
    int growCountdown = -1;
    // Plain back-references between records of the same grid, which outlives them all.
    PuzzleBlock* growTarget = nullptr;
    PuzzleBlock* growSource = nullptr;
    kite::Ptr<kite::ParticleSystem> leftBolt;
    kite::Ptr<kite::ParticleSystem> rightBolt;
    bool rainbowChanged = false;
    int touchCol = 0;
    int touchRow = 0;
    bool isToggle = false;

    bool isColor() const { return type >= BLOCK_COLOR_0 && type <= BLOCK_COLOR_4; }
    bool isPiece() const { return type >= BLOCK_PIECE_0 && type <= BLOCK_PIECE_9; }
};

// The same-kind rule of all matching: equal, or more than 100 apart, which makes the rainbow
// (110) the same as every colour and leaves pieces and specials to themselves.
bool checkSameType(int a, int b);

}  // namespace quibo
