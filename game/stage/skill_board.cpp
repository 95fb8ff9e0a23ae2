// The two skills that work on ten random blocks: they become lightning and go off (land 7),
// or they take new colours (land 8).

#include <algorithm>

#include "kite/base/log.hpp"
#include "kite/base/random.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/gfx/sprite_frame_cache.hpp"
#include "stage/resting_lightning.hpp"
#include "stage/skill_steps.hpp"

namespace quibo {

namespace {

constexpr int kSkillBlocks = 10;

// Limits the draw in drawColorCells, so it must not count colour blocks outside the 8 by 8 cells
// drawn there; otherwise that loop could wait for a block it can never reach.
int countColorCells(const GameScene& scene) {
    int n = 0;
    for (int column = 0; column < kBoardColumns; ++column) {
        for (int row = 0; row < kVisibleRows; ++row) {
            n += scene.blockAt(column, row)->isColor() ? 1 : 0;
        }
    }
    return n;
}

PuzzleBlock& blockOf(const GameScene& scene, kite::Vec2 cell) {
    return *scene.blockAt(static_cast<int>(cell.x), static_cast<int>(cell.y));
}

void showFrame(kite::Sprite* sprite, const std::string& name) {
    if (sprite != nullptr && kite::SpriteFrameCache::instance().hasSpriteFrame(name)) {
        sprite->setSpriteFrame(name);
    }
}

}  // namespace

namespace skill {

// Draws random cells and throws away those without a colour or already taken, so the result has no
// duplicates. With 3 colour blocks and 10 wanted it returns 3; with none it returns an empty list.
std::vector<int> drawColorCells(const GameScene& scene, int wanted) {
    // Drawing stops once every colour block is taken: a sparse board cannot give ten.
    const int target = std::min(wanted, countColorCells(scene));
    std::vector<int> chosen;
    while (static_cast<int>(chosen.size()) < target) {
        const int column = static_cast<int>(kite::randomU32() % 8);
        const int row = static_cast<int>(kite::randomU32() % 8);
        const int index = column + 8 * row;
        if (scene.blockAt(column, row)->isColor() &&
            std::find(chosen.begin(), chosen.end(), index) == chosen.end()) {
            chosen.push_back(index);
        }
    }
    return chosen;
}

}  // namespace skill

// First half of the lightning skill. The cells are all drawn before the loop changes a type, so
// the changes cannot affect the choice.
void GameScene::findSkillLightning() {
    for (int index : skill::drawColorCells(*this, kSkillBlocks)) {
        const int column = index % 8;
        const int row = index / 8;
        kite::log("x, y = %d, %d", column, row);
        lightningList.emplace_back(static_cast<float>(column), static_cast<float>(row));
        PuzzleBlock& block = *blockAt(column, row);
        // The type changes now, while the block still shows its colour; drawSkillLightning changes
        // the look after the sequencer's pause.
        block.type = BLOCK_LIGHTNING;
        skill::placeMatchSprite(block);
        if (block.matchSprite) {
            block.matchSprite->runAction(kite::FadeIn::create(0.1));
        }
    }
}

// The list is left filled, because the removal that follows sets off the lightning from it.
void GameScene::drawSkillLightning() {
    for (const kite::Vec2& cell : lightningList) {
        PuzzleBlock& block = blockOf(*this, cell);
        if (block.matchSprite) {
            block.matchSprite->runAction(kite::FadeOut::create(0.5));
        }
        showRestingLightning(block);
    }
}

// Borrows lightningList to carry the chosen cells to drawSkillRecycle. The types stay as they are,
// and the matching picture covers for the block until the new colour is set.
void GameScene::findSkillRecycle() {
    for (int index : skill::drawColorCells(*this, kSkillBlocks)) {
        const int column = index % 8;
        const int row = index / 8;
        lightningList.emplace_back(static_cast<float>(column), static_cast<float>(row));
        PuzzleBlock& block = *blockAt(column, row);
        skill::placeMatchSprite(block);
        if (block.matchSprite) {
            block.matchSprite->runAction(kite::FadeIn::create(0.1));
        }
        if (block.sprite) {
            block.sprite->runAction(kite::FadeOut::create(0.1));
        }
    }
}

void GameScene::drawSkillRecycle() {
    for (const kite::Vec2& cell : lightningList) {
        PuzzleBlock& block = blockOf(*this, cell);
        // Only blocks that still have a colour at this point get a new one.
        if (!block.isColor()) {
            continue;
        }
        const int old = block.type;
        int colour = old;
        // Repeats until the colour differs, so every block visibly changes; this needs kColorCount
        // to be above 1.
        while (colour == old) {
            colour = static_cast<int>(kite::randomU32() % kColorCount);
        }
        block.type = colour;
        block.frameName = formatText("block_%d_%d.png", land, colour);
        // The pictures are swapped before the fades start, so the block comes back in its new
        // colour as the matching picture goes.
        showFrame(block.sprite.get(), block.frameName);
        showFrame(block.matchSprite.get(), formatText("block_%d_%d_matching.png", land, colour));
        if (block.sprite) {
            block.sprite->runAction(kite::FadeIn::create(0.1));
        }
        if (block.matchSprite) {
            block.matchSprite->runAction(kite::FadeOut::create(0.1));
        }
    }
    // These cells were never lightning. Left in the list, they would make the next runRemove call
    // removeLightning on them.
    lightningList.clear();
}

}  // namespace quibo
