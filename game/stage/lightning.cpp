// Lightning and pantryol blocks go off beside a removed line; a lightning then sends a bolt to
// each end of its row that clears what it passes.

#include <algorithm>
#include <vector>

#include "app/globals.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

namespace {

bool listed(const std::vector<kite::Vec2>& list, kite::Vec2 cell) {
    return std::find(list.begin(), list.end(), cell) != list.end();
}

// The list keeps its old entries and takes a cell only once, so a block beside two removed cells
// is queued for one blast.
void queueNear(const GameScene& scene, int column, int row, int type,
               std::vector<kite::Vec2>& list) {
    const int near[4][2] = {
        {column - 1, row}, {column + 1, row}, {column, row + 1}, {column, row - 1}};
    // Each flag guards the neighbour at the same place in near, and the loop tests it before
    // typeAt, so no cell off the edge is looked up. For column 0, row 7 only column 1 and row 6
    // are read.
    const bool inside[4] = {column >= 1, column <= 6, row <= 6, row >= 1};
    for (int i = 0; i < 4; ++i) {
        const kite::Vec2 cell{static_cast<float>(near[i][0]), static_cast<float>(near[i][1])};
        if (inside[i] && scene.typeAt(near[i][0], near[i][1]) == type && !listed(list, cell)) {
            list.push_back(cell);
        }
    }
}

int col(kite::Vec2 cell) {
    return static_cast<int>(cell.x);
}
int rowOf(kite::Vec2 cell) {
    return static_cast<int>(cell.y);
}

}  // namespace

void GameScene::findNearLightning(int column, int row) {
    queueNear(*this, column, row, BLOCK_LIGHTNING, lightningList);
}

void GameScene::findNearPantryol(int column, int row) {
    queueNear(*this, column, row, BLOCK_PANTRYOL, pantryolList);
}

// Only the pop is drawn here. The list stays filled, unlike in removePantryol, because
// makeMovingLightning takes its starting cells from it.
void GameScene::removeLightning() {
    // A listed block that has already gone off (a bolt reached it first) does not go off twice.
    const std::vector<kite::Vec2> cells = lightningList;
    for (const kite::Vec2& cell : cells) {
        if (typeAt(col(cell), rowOf(cell)) == BLOCK_LIGHTNING) {
            drawSpecial(BLOCK_LIGHTNING, "pop", col(cell), rowOf(cell));
        }
    }
}

void GameScene::removePantryol() {
    const std::vector<kite::Vec2> cells = pantryolList;
    // Emptied before the drawing starts, so the loop works on the copy and the next search begins
    // with nothing queued.
    pantryolList.clear();
    for (const kite::Vec2& cell : cells) {
        if (typeAt(col(cell), rowOf(cell)) == BLOCK_PANTRYOL) {
            drawSpecial(BLOCK_PANTRYOL, "pop", col(cell), rowOf(cell));
        }
    }
}

// Sends the bolts from every queued lightning. The queue is copied and cleared first, which leaves
// it free to collect the lightnings that these bolts hit on their way; those fire at the next
// call.
void GameScene::makeMovingLightning() {
    const std::vector<kite::Vec2> cells = lightningList;
    lightningList.clear();
    for (const kite::Vec2& cell : cells) {
        const int column = col(cell);
        const int row = rowOf(cell);
        PuzzleBlock& block = *blockAt(column, row);
        const kite::Vec2 from = block.sprite ? block.sprite->getPosition() + kite::Vec2{0.0F, 60.0F}
                                             : cellCentre(column, row);
        const kite::Vec2 anchor =
            block.sprite ? block.sprite->getAnchorPoint() : kite::Vec2{0.5F, 0.0F};
        for (const int step : {-1, 1}) {
            // From column 0 there is nothing to the left. A right bolt from the last column is
            // still made, but its flight holds no step and it is just removed.
            if (step < 0 && column == 0) {
                continue;
            }
            kite::Ptr<kite::ParticleSystem> effect =
                makeEffect("images/game/block_special/lightning/block_lightning_pop_1.plist");
            // Without its picture the bolt still flies, as a bare node, and still clears.
            kite::Ptr<kite::Node> bolt =
                effect ? kite::Ptr<kite::Node>(effect) : kite::make<kite::Node>();
            (step < 0 ? block.leftBolt : block.rightBolt) = effect;
            bolt->setAnchorPoint(anchor);
            bolt->setPosition(from);
            bolt->setTag(kLightningTag);
            addChild(bolt, 9);
            std::vector<kite::Ptr<kite::Action>> flight;
            kite::Node* boltNode = bolt.get();
            // Each step is a move followed by its callback, so a cell is cleared when the bolt
            // arrives there and not before. From column 3 the left bolt reaches columns 2, 1 and 0
            // after 0.05, 0.10 and 0.15 seconds.
            for (int n = column + step; n >= 0 && n < kBoardColumns; n += step) {
                const kite::Vec2 reached{static_cast<float>(n), static_cast<float>(row)};
                flight.push_back(
                    kite::MoveBy::create(0.05, {120.0F * static_cast<float>(step), 0.0F}));
                flight.push_back(kite::CallFunc::create(
                    [this, boltNode, reached]() { lightningMovingPosition(boltNode, reached); }));
            }
            // Has to come last: the steps before it run on the bolt itself.
            flight.push_back(kite::RemoveSelf::create());
            bolt->runAction(kite::Sequence::create(std::move(flight)));
        }
    }
}

// Clears one cell as a bolt reaches it. Colours and glue are emptied and scored, a lightning is
// popped and queued, and other types are passed over unchanged.
void GameScene::lightningMovingPosition(kite::Node* /*bolt*/, kite::Vec2 cell) {
    const int column = col(cell);
    const int row = rowOf(cell);
    if (!onVisibleBoard(column, row)) {
        return;
    }
    PuzzleBlock& block = *blockAt(column, row);
    if (block.isColor()) {
        turnScore = blockScores[static_cast<std::size_t>(comboLevel)];
        if (block.sprite) {
            block.sprite->runAction(
                kite::Sequence::create(kite::DelayTime::create(0.3), kite::Hide::create()));
        }
        globals->playEffect("sound/fx_block_matching.mp3");
        // The place counts as empty at once, though its picture stays for another 0.3 seconds.
        block.type = BLOCK_EMPTY;
        block.isToggle = false;
        drawSpecialScore(block, column, row);
    } else if (block.type == BLOCK_GLUE) {
        drawSpecial(BLOCK_GLUE, "pop", column, row);
        // The same numbering as in the line search: column 3, row 2 gives 19.
        const int index = column + 8 * row;
        const auto found = std::find(matchList.rbegin(), matchList.rend(), index);
        if (found != matchList.rend()) {
            // A reverse iterator's base() lies one element further on, hence the std::next. Only
            // the last entry for this cell goes: from 19, 4, 19, 7 it leaves 19, 4, 7.
            matchList.erase(std::next(found).base());
        }
        block.type = BLOCK_EMPTY;
        turnScore = specialBlockScore;
        // Glue hit by a bolt sets off the lightnings beside it. They must be queued first, since
        // removeLightning works from the list.
        findNearLightning(column, row);
        removeLightning();
        // Set again so that drawSpecialScore runs with this value, whatever the calls in between
        // left in turnScore.
        turnScore = specialBlockScore;
        drawSpecialScore(block, column, row);
    } else if (block.type == BLOCK_LIGHTNING) {
        if (!listed(lightningList, cell)) {
            lightningList.push_back(cell);
        }
        drawSpecial(BLOCK_LIGHTNING, "pop", column, row);
    }
}

}  // namespace quibo
