/*
 * Hangs a looping lightning animation on a block's sprite and fades the sprite's own picture in
 * the same half second. The node is kept in the block's specialNode. If the animation does not
 * load, the fade still runs; a block without a sprite is left unchanged.
 */
#include "stage/resting_lightning.hpp"

#include "kite/core/actions_interval.hpp"
#include "kite/scenes/scene_reader.hpp"

namespace quibo {

void showRestingLightning(PuzzleBlock& block) {
    if (!block.sprite) {
        return;
    }
    kite::SceneReader::Loaded rest = kite::SceneReader::loadWithTimeline(
        "images/game/block_special/lightning/block_lightning_nor.csb");
    if (rest.root) {
        rest.root->setAnchorPoint({0.5F, 0.5F});
        rest.root->setPosition(60.0F, 60.0F);
        rest.root->setScale(2.0F);
        block.sprite->addChild(rest.root);
        if (rest.timeline) {
            rest.timeline->play(0, true);
        }
        rest.root->runAction(kite::ScaleTo::create(0.5, 1.0F));
        block.specialNode = rest.root;
    }
    // The colour picture goes; the lightning on it must stay in sight.
    block.sprite->setCascadeOpacityEnabled(false);
    block.sprite->runAction(kite::FadeOut::create(0.5));
    block.sprite->setLocalZOrder(20);
}

}  // namespace quibo
