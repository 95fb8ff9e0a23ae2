// Removing the matched cells: score labels, matching pictures, particles, the flight of a
// collected block to its mission icon, the sound and the score.

#include <algorithm>

#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "kite/base/random.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/fx/particle_system.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

namespace {

// The fade takes no time, so the node disappears at once when the wait is over; only its opacity
// changes and it stays in the tree.
kite::Ptr<kite::Action> hideAfter(double wait) {
    return kite::Sequence::create(kite::DelayTime::create(wait), kite::FadeOut::create(0.0));
}

// A block's score is read over its own cell. Two digits fit at the usual scale; three would
// run into the neighbours' labels and read as one long number, so they are drawn smaller.
constexpr float kScoreLabelScale = 0.7F;
constexpr float kScoreLabelRoom = kCellSize - 10.0F;

// Digits are 78 wide in drawBlockScore: two take 156 * 0.7 = 109.2, three would take 234 * 0.7 =
// 163.8. A label that is too wide gets the scale that makes it exactly kScoreLabelRoom wide.
float scoreLabelScale(float width) {
    return width * kScoreLabelScale <= kScoreLabelRoom ? kScoreLabelScale : kScoreLabelRoom / width;
}

}  // namespace

// Runs before removeAddedBlocks, which empties matchList and the block types read here. The sum is
// left in turnScore for countScore to multiply and book.
void GameScene::drawBlockScore() {
    turnScore = 0;
    for (int index : matchList) {
        // A cell index is column + 8 * row, so 19 is column 3, row 2.
        const PuzzleBlock* block = blockAt(index % 8, index / 8);
        // Types above 19 score the same at every combo level. The others use comboLevel as an
        // index, which runRemove holds between 0 and 4.
        const int score = block->type > 19 ? specialBlockScore
                                           : blockScores[static_cast<std::size_t>(comboLevel)];
        turnScore += score;
        auto label = kite::LabelAtlas::create(formatText("%d", score), "images/game/score_num.png",
                                              78, 84, '+');
        label->setAnchorPoint({0.5F, 0.5F});
        label->setScale(scoreLabelScale(label->getContentSize().width));
        const kite::Vec2 at =
            block->sprite ? block->sprite->getPosition() : cellPosition(index % 8, index / 8);
        label->setPosition(at + kite::Vec2{0.0F, 60.0F});
        addChild(label, 12);
        label->runAction(kite::Sequence::create(kite::MoveBy::create(0.5, {0.0F, 50.0F}),
                                                kite::FadeOut::create(0.3),
                                                kite::RemoveSelf::create()));
        if (bombing) {
            // The bomb takes the cell now; the usual removal with its flights never runs.
            blockAt(index % 8, index / 8)->type = BLOCK_EMPTY;
        }
    }
}

// Takes every matched cell off the board in one pass, then plays one sound and books the score for
// the whole group. The sprites only become transparent here; what marks a cell as free is its
// type.
void GameScene::removeAddedBlocks() {
    for (int index : matchList) {
        const int column = index % 8;
        const int row = index / 8;
        findNearLightning(column, row);
        findNearPantryol(column, row);
        PuzzleBlock* block = blockAt(column, row);
        if (block->sprite && block->matchSprite) {
            // Half the height difference, cut to a whole number: a matching picture 130 high over
            // a block 120 high sits 5 lower. With centred anchors this lines up the top edges.
            const float drop =
                static_cast<float>(static_cast<int>((block->matchSprite->getContentSize().height -
                                                     block->sprite->getContentSize().height) /
                                                    2.0F));
            block->matchSprite->setAnchorPoint(block->sprite->getAnchorPoint());
            block->matchSprite->setPosition(block->sprite->getPosition() - kite::Vec2{0.0F, drop});
            block->matchSprite->setVisible(true);
            // The fade of 0.1 and the wait of 0.2 end together with the block's own wait of 0.3
            // below, so both pictures vanish at the same moment.
            block->matchSprite->runAction(
                kite::Sequence::create(kite::FadeIn::create(0.1), hideAfter(0.2)));
        }
        if (block->sprite) {
            block->sprite->runAction(hideAfter(0.3));
        }
        if (block->isColor() && block->sprite) {
            const std::string effect =
                comboLevel > 0 ? formatText("images/game/block_combo_%d.plist", comboLevel)
                               : std::string("images/game/block_normal.plist");
            if (auto particle = makeEffect(effect)) {
                const kite::Size size = block->sprite->getContentSize();
                // The particle becomes a child of the sprite, so half the sprite's size is its
                // centre.
                particle->setPosition(size.width * 0.5F, size.height * 0.5F);
                particle->setAutoRemoveOnFinish(true);
                block->sprite->addChild(particle);
            }
        }
        if (block->rainbowChanged) {
            drawSpecial(BLOCK_RAINBOW_KIND, "pop", column, row);
        }
        if (missionType == MISSION_COLLECT) {
            for (std::size_t j = 0; j < goalBlockKinds.size() && j < missionIcons.size(); ++j) {
                // A goal of -1 is an unused slot. The loop stops at the first goal that fits, so
                // one block counts for one goal only.
                if (goalBlockKinds[j] != -1 && goalBlockKinds[j] == block->type) {
                    const int icon = static_cast<int>(j);
                    flyCopy(*block, *missionIcons[j],
                            [this, icon](kite::Node* copy) { countNeedBlock(copy, icon); });
                    break;
                }
            }
        }
        // This has to come last: the colour test and the goal test above still need the old type.
        block->type = BLOCK_EMPTY;
    }
    if (comboLevel > 0) {
        globals->playEffect(formatText("sound/fx_combo_%d.mp3", comboLevel));
    } else if (!gluePopping) {
        globals->playEffect("sound/fx_block_matching.mp3");
    }
    countScore();
    matchList.clear();
    if (missionType == MISSION_COMBO) {
        countNeedCombo(1);
    }
    drawSkillGauge();
}

// Sends a copy of the block's picture to the target while the block itself is removed
// independently. The callback runs once, on landing, when the copy has already left the scene.
kite::Ptr<kite::Sprite> GameScene::flyCopy(const PuzzleBlock& block, kite::Node& target,
                                           std::function<void(kite::Node*)> arrived) {
    auto copy = frameSprite(block.frameName);
    const kite::Vec2 from = block.sprite ? block.sprite->getPosition() : kite::Vec2{};
    copy->setPosition(from);
    addChild(copy, 11);
    // The control point wanders up to a cell away, so copies from one line spread out.
    const auto wander = []() {
        return static_cast<float>((kite::randomSource().nextUnit() * 2.0 - 1.0) * 120.0);
    };
    const float wx = wander();
    const float wy = wander();
    const kite::Vec2 control = from + kite::Vec2{wx, wy};
    // The target may hang under another parent, so its anchor point goes through world space into
    // this scene's space, where the copy moves.
    const kite::Vec2 end = convertToNodeSpace(target.convertToWorldSpaceAR({0.0F, 0.0F}));
    // Fits a picture 120 wide to the width of the target: an icon 60 wide gives a scale of 0.5.
    const float scale = target.getContentSize().width / 120.0F;
    copy->runAction(kite::Sequence::create(
        kite::Spawn::create(kite::BezierTo::create(0.75, {control, control, end}),
                            kite::ScaleTo::create(0.75, scale)),
        kite::CallFuncN::create([arrived = std::move(arrived)](kite::Node* node) {
            // Leaving the parent can drop the last reference to the copy; this one keeps it alive
            // until the callback has returned.
            kite::Ptr<kite::Node> keep(node);
            node->removeFromParent();
            arrived(node);
        })));
    return copy;
}

// The stage score takes the gain at once, while pendingScore holds what the label has yet to show.
void GameScene::countScore() {
    const int gain = turnScore * scoreMultiplier;
    pendingScore += gain;
    gameData->stageScore += gain;
}

void GameScene::scoreRollSchedule(float /*dt*/) {
    if (pendingScore <= 0) {
        return;
    }
    // Steps of 10, and the rest at the end: a gain that is not a multiple of 10 must not
    // roll past zero for ever.
    const int step = std::min(10, pendingScore);
    pendingScore -= step;
    shownScore += step;
    if (scoreLabel) {
        scoreLabel->setString(formatText("%d", shownScore));
    }
}

void GameScene::drawBigCombo() {
    const kite::Size win = globals->winSize;
    auto banner = frameSprite("big_combo.png");
    // The banner hangs down from just above the middle and the number stands up from just below
    // it, so the two overlap by 20.
    banner->setAnchorPoint({0.5F, 1.0F});
    banner->setPosition(win.width * 0.5F, win.height * 0.5F + 10.0F);
    banner->setScale(1.5F);
    banner->setName("bigCombo");
    addChild(banner, 13);
    // The number is chainCount, which keeps growing after comboLevel has stopped at 4.
    auto number = kite::LabelAtlas::create(formatText("%d", chainCount),
                                           "images/game/combo_num.png", 147, 150, '0');
    number->setAnchorPoint({0.5F, 0.0F});
    number->setPosition(win.width * 0.5F, win.height * 0.5F - 10.0F);
    number->setScale(1.5F);
    number->setName("bigComboNumber");
    addChild(number, 13);
    for (kite::Node* node :
         {static_cast<kite::Node*>(banner.get()), static_cast<kite::Node*>(number.get())}) {
        node->runAction(kite::Sequence::create(kite::ScaleTo::create(0.2, 1.0F),
                                               kite::DelayTime::create(0.2),
                                               kite::RemoveSelf::create()));
    }
}

}  // namespace quibo
