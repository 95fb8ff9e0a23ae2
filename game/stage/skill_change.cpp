// The change skill (land 2): for three turns the player marks any two colour or rainbow
// blocks, wherever they are, and they change places without costing a move.

#include "app/globals.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "stage/skill_steps.hpp"

namespace quibo {

namespace {

// Lets the player tap two cells and hands the pair to the swap state. startChange resets the picks
// and the counter; a tap then goes through touchChangeMode, which refuses unfit cells or takes
// back the first pick, to drawChangeBox, which places a mark and stores the cell. The second pick
// also moves the counter pictures on and sets STATE_SWAP. Cells are numbered column + 8 * row, and
// -1 means nothing is picked.
constexpr int kChanges = 3;
constexpr const char* kMarkFile = "images/game/skill/change_box.csb";

kite::Ptr<kite::Node> makeMark() {
    kite::SceneReader::Loaded loaded = kite::SceneReader::loadWithTimeline(kMarkFile);
    if (!loaded.root) {
        // The exchange works without its picture; the mark only shows which block is chosen.
        kite::log("change mark %s is missing; marking without it", kMarkFile);
        // The empty node still takes the tag, position and fade-in, so drawChangeBox needs no null
        // check.
        return kite::Node::create();
    }
    if (loaded.timeline) {
        loaded.timeline->play(0, true);
    }
    return loaded.root;
}

kite::Node* changeSprite(const GameScene& scene, int number) {
    if (number < 0 || number >= static_cast<int>(scene.changeSprites.size())) {
        return nullptr;
    }
    return scene.changeSprites[static_cast<std::size_t>(number)].get();
}

}  // namespace

namespace skill {

void startChange(GameScene& scene) {
    scene.changeCount = kChanges;
    scene.changeTurns = 0;
    scene.changeFirst = -1;
    scene.changeSecond = -1;
    scene.changeMode = true;
    // Needs changeCount at its full 3, the value by which the call knows the start of a use and
    // plays the burst.
    scene.drawSkillChangeCount();
    popUp(putAtCentre(scene, "change_2.png"));
    scene.setInputEnabled(true);
}

}  // namespace skill

void GameScene::touchChangeMode(int column, int row) {
    const PuzzleBlock* block = blockAt(column, row);
    if (!onVisibleBoard(column, row) || block == nullptr ||
        !(block->isColor() || block->type == BLOCK_RAINBOW)) {
        return;
    }
    const int index = column + 8 * row;
    // Tapping the first pick again cancels it; otherwise the block would be paired with itself.
    if (index == changeFirst) {
        removeChildByTag(skill::kFirstMarkTag);
        changeFirst = -1;
        return;
    }
    drawChangeBox(index);
}

void GameScene::drawChangeBox(int index) {
    const int column = index % 8;
    const int row = index / 8;
    // The sign is tested apart because -1 / 8 gives row 0, which looks like a real row.
    if (index < 0 || !onVisibleBoard(column, row)) {
        kite::log("change mark outside the board ignored");
        return;
    }
    const kite::Vec2 at = cellPosition(column, row) + kite::Vec2{0.0F, 60.0F};
    kite::Ptr<kite::Node> mark = makeMark();
    mark->setAnchorPoint({0.5F, 0.5F});
    mark->setPosition(at);
    mark->setOpacity(0);
    addChild(mark, skill::kPictureZ);
    mark->runAction(kite::FadeIn::create(0.3));
    if (changeFirst == -1) {
        mark->setTag(skill::kFirstMarkTag);
        changeFirst = index;
        touchStart = at;
    } else {
        mark->setTag(skill::kSecondMarkTag);
        changeSecond = index;
        touchEnd = at;
        drawSkillChangeCount();
    }
    if (changeFirst == -1 || changeSecond == -1) {
        return;
    }
    setInputEnabled(false);
    // Clearing the picks makes the next tap a first pick again; the pair stays in touchStart and
    // touchEnd.
    changeFirst = -1;
    changeSecond = -1;
    stateElapsed = 0.0F;
    stateDelay = 0.5F;
    gameState = STATE_SWAP;
}

// Runs at the start and once per finished pair. At 3 it shows picture 2 and leaves the count at 2;
// at 2 it retires picture 2 and shows picture 1; at 0 it retires picture 0 and shows nothing more.
void GameScene::drawSkillChangeCount() {
    const bool first = changeCount == kChanges;
    if (changeCount < kChanges) {
        if (kite::Node* spent = changeSprite(*this, changeCount)) {
            // The instant fade-in after hiding restores the opacity, so setVisible alone can bring
            // the picture back in a later use.
            spent->runAction(kite::Sequence::create(
                kite::Spawn::create(kite::ScaleTo::create(0.3, 1.0F), kite::FadeOut::create(0.3)),
                kite::Hide::create(), kite::FadeIn::create(0.0)));
        }
    }
    if (changeCount != 0) {
        if (kite::Node* left = changeSprite(*this, changeCount - 1)) {
            left->setVisible(true);
            left->runAction(kite::ScaleTo::create(0.3, 0.6F));
        }
        changeCount -= 1;
    }
    if (first) {
        if (auto burst = makeEffect("images/game/skill_ui.plist")) {
            burst->setAutoRemoveOnFinish(true);
            skill::burstAtButton(*this, burst);
        }
    }
}

}  // namespace quibo
