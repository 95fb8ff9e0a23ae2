// New blocks and the settling of the board: straight falls, diagonal slides into the places
// that holes shade, and refills from the hidden row.

#include <algorithm>

#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/base/random.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "stage/fall_rule.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

namespace {

// No path on an 8 x 9 board needs more steps; the cap only guards against a shape file that
// would let a block wander for ever.
constexpr int kMaxStepsPerFall = 64;

bool scheduleHas(const std::vector<int>& list, int serial) {
    return std::find(list.begin(), list.end(), serial) != list.end();
}

}  // namespace

// Fills the record already standing in the cell instead of making a new one, so fields left over
// from its last use are reset first. The kind is chosen in a fixed order: due mission piece,
// scheduled special, chance lightning, plain colour.
void GameScene::makeBlock(int column, int row, bool counting) {
    PuzzleBlock& b = *blockAt(column, row);
    b.rainbowChanged = false;
    b.isToggle = false;
    // No cell has the column -1, so the step-back test in shiftBlock cannot refuse the first step
    // of a new block.
    b.lastFromCol = -1;
    b.lastFromRow = -1;
    b.specialNode.reset();
    // Queued colours are used up first, from the front; after that a colour from 0 to 4 is drawn
    // at random.
    if (queuedColors.empty()) {
        b.type = static_cast<int>(kite::randomU32() % 5);
    } else {
        b.type = queuedColors.front();
        queuedColors.pop_front();
    }
    b.frameName = formatText("block_%d_%d.png", land, b.type);
    std::string matchName = formatText("block_%d_%d_matching.png", land, b.type);
    bool piece = false;
    // The test is "at least", not "equal", so a piece that could not be made at its exact number
    // comes with the next block. With a schedule of 10 and 25 and one piece made, the first block
    // numbered 25 or higher becomes piece 1.
    if (missionType == MISSION_PIECE && piecesMade < pieceGoal &&
        piecesMade < static_cast<int>(stage->pieceSchedule.size()) &&
        blockSerial >= stage->pieceSchedule[static_cast<std::size_t>(piecesMade)]) {
        kite::log("조각 만들었다 %d", blockSerial);
        b.type = BLOCK_PIECE_0 + piecesMade;
        b.frameName = formatText("piece_%d_0.png", piecesMade);
        matchName = b.frameName;
        ++piecesMade;
        piece = true;
    }
    bool special = false;
    if (!piece) {
        // The index of a list is also the offset of its block type, so the lists must keep the
        // order of the type numbers: list 2 makes BLOCK_TOGGLE + 2. The first list holding the
        // serial wins.
        for (std::size_t k = 0; k < specialSchedule.size() && !special; ++k) {
            if (scheduleHas(specialSchedule[k], blockSerial)) {
                makeSpecialBlock(b, column, row, BLOCK_TOGGLE + static_cast<int>(k));
                special = true;
            }
        }
    }
    if (!special) {
        // A percentage: with a chance of 5, the rolls 0 to 4 out of 0 to 99 give lightning. Pieces
        // and scheduled specials never roll.
        if (!piece && lightningChance > 0 &&
            static_cast<int>(kite::randomU32() % 100) < lightningChance) {
            makeSpecialBlock(b, column, row, BLOCK_LIGHTNING);
            special = true;
        } else {
            b.sprite = frameSprite(b.frameName);
            b.growCountdown = -1;
        }
    }
    // Anchored at the middle of the lower edge, so the squash and stretch at landing scale the
    // block from its foot.
    b.sprite->setAnchorPoint({0.5F, 0.0F});
    b.sprite->setPosition(cellPosition(column, row));
    if (piece) {
        // Centres the piece on a height of 120, cut to whole units: a picture 145 high is lowered
        // by 12.
        const float height = b.sprite->getContentSize().height;
        b.sprite->setPositionY(b.sprite->getPositionY() -
                               static_cast<float>(static_cast<int>((height - 120.0F) / 2.0F)));
        auto glow = frameSprite(formatText("piece_%d_1.png", b.type - BLOCK_PIECE_0));
        glow->setPosition(75.0F, 75.0F);
        glow->runAction(kite::Repeat::create(
            kite::Sequence::create(kite::FadeOut::create(1.0), kite::FadeIn::create(1.0)),
            9999999));
        b.sprite->addChild(glow);
    }
    if (special) {
        addChild(b.sprite, 9);
        if (b.isToggle) {
            b.matchSprite = frameSprite(matchName);
            b.matchSprite->setScale(0.8F);
        } else {
            // An empty hidden sprite stands in, because the lines below use matchSprite without
            // testing it.
            b.matchSprite = kite::Sprite::create();
            b.matchSprite->setVisible(false);
        }
    } else {
        addChild(b.sprite, 8);
        b.matchSprite = frameSprite(matchName);
    }
    b.matchSprite->setOpacity(0);
    addChild(b.matchSprite, 9);
    // Blocks wait unseen in the hidden row; shiftBlock queues the Show that reveals them.
    if (row == kHiddenRow) {
        b.sprite->setVisible(false);
    }
    if (counting) {
        ++blockSerial;
    }
}

// Tries one step. On success column and row are moved on to the new cell, so the caller can go on
// from there; on refusal nothing has changed.
bool GameScene::shiftBlock(int dx, int dy, int& column, int& row, bool /*straight*/) {
    const auto types = [this](int c, int r) { return typeAt(c, r); };
    if (!fallStepAllowed(types, column, row, dx, dy)) {
        return false;
    }
    const int tc = column + dx;
    const int tr = row + dy;
    PuzzleBlock* block = blockAt(column, row);
    PuzzleBlock* target = blockAt(tc, tr);
    // Level steps are open in both directions, so without this a block could swing between two
    // cells: after sliding from (3, 4) to (2, 4) it may not step straight back. The memory lasts
    // beyond one fall, until makeBlock resets it.
    if (tc == block->lastFromCol && tr == block->lastFromRow) {
        return false;
    }
    block->lastFromCol = column;
    block->lastFromRow = row;
    block->fallActions.push_back(kite::MoveBy::create(
        0.05, {kCellSize * static_cast<float>(dx), kCellSize * static_cast<float>(dy)}));
    // The empty record takes over the vacated cell, and its leftover sprite has to follow it
    // there.
    if (target->sprite) {
        target->sprite->setPosition(cellPosition(column, row));
    }
    // Only the owners in the grid change places; the records stay where they are in memory, so
    // pointers to them remain good.
    std::swap(blocks[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)],
              blocks[static_cast<std::size_t>(tc)][static_cast<std::size_t>(tr)]);
    // Queued after the move, so a new block shows up when its first step out of the hidden row is
    // done.
    if (row == kHiddenRow) {
        block->fallActions.push_back(kite::Show::create());
    }
    column = tc;
    row = tr;
    return true;
}

void GameScene::fallBlock(bool straightOnly) {
    slid = false;
    // Left to right, then back from the right (column 0 is not visited twice): blocks that
    // slid sideways in the first pass get their chance to fall on in the second.
    for (int column = 0; column < kBoardColumns; ++column) {
        fallColumn(column, straightOnly);
    }
    for (int column = kBoardColumns - 1; column >= 1; --column) {
        fallColumn(column, straightOnly);
    }
    // Only a level slide sets this flag. It may have opened a way for blocks in columns already
    // visited, so the whole board is gone over again until a pass has no such slide.
    if (slid) {
        fallBlock(straightOnly);
    }
}

// Works from the bottom up, so a lower block has made room before the one above it is tried. Row 0
// is left out, as nothing can fall below it.
void GameScene::fallColumn(int column, bool straightOnly) {
    int started = 0;
    for (int row = 1; row < kBoardRows; ++row) {
        if (typeAt(column, row) >= 0) {
            moveFallingBlock(column, row, straightOnly, started);
        }
    }
    // A block stepping out of the hidden row swaps an empty record up into it, which keeps the
    // loop making blocks. The old sprites must leave the scene before makeBlock overwrites their
    // pointers.
    while (typeAt(column, kHiddenRow) == BLOCK_EMPTY) {
        PuzzleBlock* old = blockAt(column, kHiddenRow);
        if (old->sprite) {
            old->sprite->removeAllChildren();
            old->sprite->removeFromParent();
        }
        if (old->matchSprite) {
            old->matchSprite->removeFromParent();
        }
        makeBlock(column, kHiddenRow, true);
        ++started;
        const int before = started;
        moveFallingBlock(column, kHiddenRow, straightOnly, started);
        if (started == before) {
            break;  // the new block has nowhere to go yet
        }
    }
}

// Takes one block as far as it can go and queues every step, then starts them as one animation.
// Straight down is tried again after each side step. The block pointer is taken once and follows
// the block through the swaps.
void GameScene::moveFallingBlock(int column, int row, bool straightOnly, int& started) {
    const auto& down = kFallSteps.front();
    PuzzleBlock* block = blockAt(column, row);
    int c = column;
    int r = row;
    for (int guard = 0; guard < kMaxStepsPerFall; ++guard) {
        if (shiftBlock(down[0], down[1], c, r, true)) {
            continue;
        }
        if (straightOnly) {
            break;
        }
        bool moved = false;
        for (auto step = kFallSteps.begin() + 1; step != kFallSteps.end(); ++step) {
            if (shiftBlock((*step)[0], (*step)[1], c, r, false)) {
                moved = true;
                if ((*step)[1] == 0) {
                    slid = true;
                }
                break;
            }
        }
        if (!moved) {
            break;
        }
    }
    startFall(*block, started);
}

void GameScene::startFall(PuzzleBlock& block, int& started) {
    if (block.fallActions.empty() || !block.sprite) {
        return;
    }
    // Each block started earlier in this column's turn adds 0.05 seconds of waiting, so the column
    // falls one after another: with started at 3 the wait is 0.15 seconds.
    block.fallActions.insert(block.fallActions.begin(),
                             kite::DelayTime::create(static_cast<double>(started) * 0.05));
    setBlockFallingAnimation(block);
    auto sequence = kite::Sequence::create(block.fallActions);
    sequence->setTag(kFallTag);
    block.sprite->runAction(sequence);
    // Emptied once the sequence is built, otherwise the next fall would play these steps again.
    block.fallActions.clear();
    ++started;
}

// The stretch goes in at the very front, ahead of the delay startFall has already inserted, and
// the three landing bounces go at the end. Toggle blocks come to rest at 0.8, the others at full
// size.
void GameScene::setBlockFallingAnimation(PuzzleBlock& block) {
    const float settle = block.isToggle ? 0.8F : 1.0F;
    block.fallActions.insert(block.fallActions.begin(), kite::ScaleTo::create(0.0, 0.94F, 1.26F));
    block.fallActions.push_back(kite::ScaleTo::create(0.05, 1.27F, 0.7F));
    block.fallActions.push_back(kite::ScaleTo::create(0.05, 0.9F, 1.25F));
    block.fallActions.push_back(kite::ScaleTo::create(0.05, settle, settle));
}

}  // namespace quibo
