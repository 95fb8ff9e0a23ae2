// How special blocks are made and how each kind's named animations look and act.

#include <string>

#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

namespace {

std::string specialFolder(const std::string& name) {
    return "images/game/block_special/" + name + "/block_" + name;
}

// Kinds without a case get an empty path; drawSpecial asks for a burst only for the four kinds
// listed.
std::string popEffectFile(int kind) {
    switch (kind) {
        case BLOCK_GLUE:
            return "images/game/block_special/glue/block_glue_pop.plist";
        case BLOCK_RAINBOW_KIND:
            return "images/game/block_special/rainbow/block_rainbow_pop.plist";
        case BLOCK_PANTRYOL:
            return "images/game/block_special/pantryol/block_pantryol_pop.plist";
        case BLOCK_LIGHTNING:
            return "images/game/block_special/lightning/block_lightning_pop_0.plist";
        default:
            return {};
    }
}

// A toggle keeps its colour type, so isColor alone would take it for a plain block; a
// growCountdown other than -1 also counts as special.
bool isSpecialAlready(const PuzzleBlock& block) {
    return !block.isColor() || block.growCountdown != -1 || block.isToggle;
}

}  // namespace

// A toggle needs frameName filled in beforehand, because its sprite is the ordinary colour picture
// made smaller. The new sprite gets no parent or position here; that is left to the caller.
void GameScene::makeSpecialBlock(PuzzleBlock& block, int /*column*/, int /*row*/, int kind) {
    if (kind == BLOCK_TOGGLE) {
        block.isToggle = true;
        block.sprite = frameSprite(block.frameName);
        block.sprite->setScale(0.8F);
    } else {
        // For the rainbow the kind, which picks the files, and the type stored in the block are
        // different constants.
        block.type = kind == BLOCK_RAINBOW_KIND ? BLOCK_RAINBOW : kind;
        block.sprite = kite::Sprite::create();
    }
    block.sprite->setAnchorPoint({0.5F, 0.0F});
    const std::string& name = specialKindNames[static_cast<std::size_t>(kind - BLOCK_TOGGLE)];
    kite::SceneReader::Loaded rest =
        kite::SceneReader::loadWithTimeline(specialFolder(name) + "_nor.csb");
    // This is null when the picture could not be loaded; the block still works, and later code
    // tests for it.
    block.specialNode = rest.root;
    if (rest.root) {
        rest.root->setAnchorPoint({0.5F, 0.5F});
        rest.root->setPosition(kind == BLOCK_TOGGLE ? 60.0F : 0.0F, 60.0F);
        block.sprite->addChild(rest.root);
        if (rest.timeline) {
            rest.timeline->play(0, true);
        }
    }
    // A new block is its own source, which lets the glue pop in drawSpecial tell it from a block
    // linked to another.
    block.growSource = &block;
    block.growTarget = nullptr;
    block.growCountdown = -1;
    if (kind == BLOCK_LIGHTNING) {
        kite::log("번개 만들었다 %d", blockSerial);
    } else if (kind == BLOCK_GLUE) {
        // Has to come after the reset to -1 above, which would otherwise wipe out the countdown.
        block.growCountdown = 1;
        kite::log("끈적이 만들었다 %d", blockSerial);
    }
}

// Swaps the block's picture for the named animation and returns the new node, or null when it did
// not load. The running time comes back through seconds.
kite::Ptr<kite::Node> GameScene::showSpecialAnimation(PuzzleBlock& block, int kind,
                                                      const std::string& animation,
                                                      float& seconds) {
    kite::Vec2 at{0.0F, 60.0F};
    kite::Vec2 anchor{0.5F, 0.5F};
    if (isSpecialAlready(block)) {
        if (block.specialNode) {
            // The new picture takes over the old one's place, so a toggle keeps its sideways
            // offset of 60 through each change.
            at = block.specialNode->getPosition();
            anchor = block.specialNode->getAnchorPoint();
            block.specialNode->stopAllActions();
            block.specialNode->removeFromParent();
        }
    } else {
        // A plain colour block (a rainbow line) trades its pictures for empty ones that carry
        // the animation, so that the colour no longer shows under it.
        const kite::Vec2 position = block.sprite->getPosition();
        const kite::Vec2 spriteAnchor = block.sprite->getAnchorPoint();
        // The old sprites must leave the scene before their pointers are replaced, or they would
        // stay visible with nothing in the block referring to them.
        block.sprite->removeFromParent();
        if (block.matchSprite) {
            block.matchSprite->removeFromParent();
        }
        block.sprite = kite::Sprite::create();
        block.sprite->setAnchorPoint(spriteAnchor);
        block.sprite->setPosition(position);
        addChild(block.sprite, 9);
        block.matchSprite = kite::Sprite::create();
        addChild(block.matchSprite, 9);
    }
    const std::string& name = specialKindNames[static_cast<std::size_t>(kind - BLOCK_TOGGLE)];
    kite::SceneReader::Loaded shown =
        kite::SceneReader::loadWithTimeline(specialFolder(name) + "_" + animation + ".csb");
    block.specialNode = shown.root;
    seconds = 0.0F;
    if (shown.root) {
        shown.root->setAnchorPoint(anchor);
        shown.root->setPosition(at);
        block.sprite->addChild(shown.root);
        if (shown.timeline) {
            // Only the resting picture loops; the others play once.
            shown.timeline->play(0, animation == "nor");
            // Frames are counted at 60 a second, so 45 frames give 0.75. Without a picture or
            // timeline seconds stays 0.
            seconds = static_cast<float>(shown.timeline->getDurationInFrames()) / 60.0F;
        }
    }
    return shown.root;
}

// Reads turnScore, so the caller sets it first. The label shows the score before the multiplier:
// with turnScore 100 and scoreMultiplier 2 it reads 100 while 200 is added.
void GameScene::drawSpecialScore(const PuzzleBlock& block, int column, int row) {
    auto label = kite::LabelAtlas::create(formatText("%d", turnScore), "images/game/score_num.png",
                                          78, 84, '+');
    label->setAnchorPoint({0.5F, 0.5F});
    label->setScale(0.7F);
    // The sprite's own position is preferred, as a block in motion may be away from its cell.
    const kite::Vec2 at = block.sprite ? block.sprite->getPosition() : cellPosition(column, row);
    label->setPosition(at + kite::Vec2{0.0F, 60.0F});
    addChild(label, 12);
    label->runAction(kite::Sequence::create(kite::MoveBy::create(0.5, {0.0F, 50.0F}),
                                            kite::FadeOut::create(0.3),
                                            kite::RemoveSelf::create()));
    const int gain = turnScore * scoreMultiplier;
    // Both totals take the same gain and must be raised together.
    pendingScore += gain;
    gameData->stageScore += gain;
}

void GameScene::drawSpecial(int kind, const std::string& animation, int column, int row) {
    // The range of kinds also guards the index into specialKindNames.
    if (!onVisibleBoard(column, row) || kind < BLOCK_TOGGLE || kind > BLOCK_LIGHTNING) {
        return;
    }
    PuzzleBlock& block = *blockAt(column, row);
    if (!block.sprite) {
        return;
    }
    float seconds = 0.0F;
    kite::Ptr<kite::Node> shown = showSpecialAnimation(block, kind, animation, seconds);
    // With no picture the burst falls back to the same default place and anchor that
    // showSpecialAnimation uses.
    const kite::Vec2 at = shown ? shown->getPosition() : kite::Vec2{0.0F, 60.0F};
    const kite::Vec2 anchor = shown ? shown->getAnchorPoint() : kite::Vec2{0.5F, 0.5F};
    const auto addPop = [&]() {
        if (auto particle = makeEffect(popEffectFile(kind))) {
            particle->setAnchorPoint(anchor);
            particle->setPosition(at);
            particle->setAutoRemoveOnFinish(true);
            block.sprite->addChild(particle);
        }
    };
    // The resting picture comes back unless a newer animation has taken the block meanwhile.
    const auto backToRest = [&]() {
        // Copied into plain pointers because the callback runs after this call has returned, when
        // references to its locals would be dead.
        const PuzzleBlock* target = &block;
        const kite::Node* playing = block.specialNode.get();
        // The scene runs the wait, not the block's node, so replacing the picture does not cut it
        // short.
        runAction(kite::Sequence::create(kite::DelayTime::create(seconds),
                                         kite::CallFunc::create([this, target, playing, kind]() {
                                             for (int c = 0; c < kBoardColumns; ++c) {
                                                 for (int r = 0; r < kVisibleRows; ++r) {
                                                     // The block may have moved or left the board, so it
                                                     // is looked up by address. That test comes first:
                                                     // target is read only once the board is known to
                                                     // hold it.
                                                     if (blockAt(c, r) == target &&
                                                         target->specialNode.get() == playing &&
                                                         target->type != BLOCK_EMPTY) {
                                                         drawSpecial(kind, "nor", c, r);
                                                         return;
                                                     }
                                                 }
                                             }
                                         })));
    };
    const bool glue = kind == BLOCK_GLUE;
    if (glue && animation == "hit") {
        // With no taps left the glue stays in its hit picture and the glue pop state takes over;
        // otherwise it settles back to rest.
        if (glueTapsLeft == 0) {
            setInputEnabled(false);
            gameState = STATE_GLUE_POP;
        } else {
            globals->playEffect("sound/fx_glue_hit.mp3");
            backToRest();
        }
    } else if (glue && animation == "pop") {
        skipGrow = true;
        addPop();
        globals->playEffect("sound/fx_block_matching.mp3");
        matchList.push_back(column + 8 * row);
        setNeedDelayTime(seconds);
        // Popping a glue must not break the chain of growth. If B, grown from A, has already grown
        // into C, its countdown is -1 and C gets A as its source. If B is the end of the chain,
        // its countdown is 0 and A, if still glue, takes over as the end.
        if (block.growCountdown == -1) {
            if (block.growTarget != nullptr) {
                block.growTarget->growSource = block.growSource;
            }
        } else if (block.growCountdown == 0 && block.growSource != nullptr &&
                   block.growSource != &block && block.growSource->type == BLOCK_GLUE) {
            block.growSource->growCountdown = 0;
        }
    } else if (glue && (animation == "grow_0" || animation == "grow_1")) {
        globals->playEffect("sound/fx_glue_grow.mp3");
        if (animation == "grow_0") {
            // The block that grew gives up its turn, and the one grown into takes it with 0.
            block.growCountdown = -1;
        } else {
            block.growCountdown = 0;
            // Changed only after the picture was swapped, since isSpecialAlready had to judge the
            // cell by what it was before.
            block.type = BLOCK_GLUE;
            block.isToggle = false;
        }
        backToRest();
    } else if (glue && animation == "nor") {
        // Only the growth step waits for this; a tapped glue settling back must not move a turn.
        if (block.growCountdown == 0 && gameState == STATE_GROW) {
            // After a growth the source also settles back to rest, but its countdown of -1 keeps
            // it from making this call too.
            checkGlueCount();
        }
    } else if (animation == "pop" && kind == BLOCK_RAINBOW_KIND) {
        // A rainbow pop is picture only: type, score and state are left alone here.
        addPop();
    } else if (animation == "pop" && (kind == BLOCK_PANTRYOL || kind == BLOCK_LIGHTNING)) {
        addPop();
        if (kind == BLOCK_LIGHTNING) {
            globals->playEffect("sound/fx_lightning.mp3");
            gameState = STATE_LIGHTNING;
        }
        // Marking the block empty also stops an earlier animation's pending return to rest. The
        // sprite stays, so the score can still be placed by it.
        block.type = BLOCK_EMPTY;
        // Must be set before drawSpecialScore, which shows and adds this value.
        turnScore = specialBlockScore;
        drawSpecialScore(block, column, row);
    } else if (kind == BLOCK_TOGGLE && animation == "touch") {
        backToRest();
    }
}

}  // namespace quibo
