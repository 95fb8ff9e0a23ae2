// The rainbow shows on every block of its line before the line goes; a tapped toggle block
// steps to the next colour.

#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/gfx/sprite_frame_cache.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

namespace {

// A null sprite or a frame name that is not in the cache leaves the old picture in place.
void showFrame(kite::Sprite* sprite, const std::string& name) {
    if (sprite != nullptr && kite::SpriteFrameCache::instance().hasSpriteFrame(name)) {
        sprite->setSpriteFrame(name);
    }
}

}  // namespace

void GameScene::changeRainbow() {
    // The list is copied and emptied first. runFindMatches picks STATE_RAINBOW whenever
    // rainbowList has entries, so cells left here would bring the rainbow back on a later match.
    const std::vector<kite::Vec2> cells = rainbowList;
    rainbowList.clear();
    for (const kite::Vec2& cell : cells) {
        const int column = static_cast<int>(cell.x);
        const int row = static_cast<int>(cell.y);
        // removeAddedBlocks reads this flag when the line goes and then plays the rainbow's "pop".
        blockAt(column, row)->rainbowChanged = true;
        drawSpecial(BLOCK_RAINBOW_KIND, "touch", column, row);
    }
}

void GameScene::changeSwitch() {
    PuzzleBlock* block = toggleBlock;
    if (block == nullptr || !block->isToggle) {
        // This is set even without a usable block: the sequencer goes on to STATE_FIND_MATCHES
        // either way, and with no match this flag leads back to idle instead of to a swap back.
        toggleTurn = true;
        return;
    }
    drawSpecial(BLOCK_TOGGLE, "touch", block->touchCol, block->touchRow);
    toggleTurn = true;
    setInputEnabled(false);
    if (!block->sprite) {
        return;
    }
    block->sprite->runAction(kite::Sequence::create(
        kite::FadeOut::create(0.15), kite::CallFunc::create([this, block]() {
            if (!block->isToggle || !block->isColor()) {
                return;
            }
            // The colours run in a ring: BLOCK_COLOR_4 goes to BLOCK_COLOR_0, any other colour to
            // the next number.
            block->type = block->type == BLOCK_COLOR_4 ? BLOCK_COLOR_0 : block->type + 1;
            block->frameName = formatText("block_%d_%d.png", land, block->type);
            showFrame(block->sprite.get(), block->frameName);
            showFrame(block->matchSprite.get(),
                      formatText("block_%d_%d_matching.png", land, block->type));
        }),
        kite::FadeIn::create(0.15)));
}

}  // namespace quibo
