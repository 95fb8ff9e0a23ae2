// The card game's end: the success or failure display, the three boxes and the item one of
// them gives (kept locally and reported to the server), giving up, and handing the map back.

#include <cstdint>
#include <string>

#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/base/random.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "minigames/pairing_game_scene.hpp"
#include "net/plumo_network.hpp"
#include "worldmap/world_map_scene.hpp"

namespace quibo {

namespace {

constexpr const char* kCloseThisKey = "closeThis";
constexpr float kResultSeconds = 1.5F;
constexpr float kBoxFadeSeconds = 0.3F;
constexpr float kPrizeSoundSeconds = 1.0F;
constexpr float kBoxOpenSeconds = 2.0F;
constexpr int kItemCountCap = 99;

// Running the action attaches the timeline to the node, and play then loops it from frame 0. A
// missing node or file only costs the animation.
void playLooped(kite::Node* node, const char* file) {
    if (node == nullptr) {
        return;
    }
    if (kite::Ptr<kite::Timeline> timeline = kite::SceneReader::loadTimeline(file)) {
        node->runAction(timeline);
        timeline->play(0, true);
    }
}

}  // namespace

// Blocks further touches on the cards. After a success this lasts only until drawClearBonus opens
// the box phase 1.5 seconds later; after a failure the layer closes instead.
void PairingGameScene::drawResult(bool success) {
    over = true;
    if (giveUpButton != nullptr) {
        giveUpButton->setEnabled(false);
    }
    if (!success) {
        if (failSprite != nullptr) {
            failSprite->setVisible(true);
        }
        globals->playEffect("sound/fx_mission_fail.mp3");
        scheduleOnce([this](float dt) { closeThis(dt); }, kResultSeconds, kCloseThisKey);
        return;
    }
    playLooped(successNode, "images/minigame/text_success.csb");
    if (successNode != nullptr) {
        successNode->setVisible(true);
    }
    globals->playEffect("sound/fx_mission_complete.mp3");
    runAction(kite::Sequence::create(
        kite::DelayTime::create(kResultSeconds),
        kite::CallFuncN::create([this](kite::Node* n) { drawClearBonus(n, true); })));
}

void PairingGameScene::drawClearBonus(kite::Node* /*node*/, bool show) {
    if (!show) {
        if (successNode != nullptr) {
            successNode->setVisible(false);
        }
        hideBoxPhase();
        return;
    }
    boxMode = true;
    // onTouchBegan refuses everything while the game is over, so the flag is lifted again for the
    // choice of a box.
    over = false;
    for (const kite::Ptr<kite::Node>& node : boxPhaseNodes) {
        node->runAction(kite::FadeIn::create(kBoxFadeSeconds));
    }
    enableTouches(true);
    playLooped(bonusNode, "images/minigame/clearbonus_text.csb");
}

void PairingGameScene::drawBoxOpenAni() {
    // One box opens, and only once.
    over = true;
    boxMode = false;
    drawClearBonus(nullptr, false);
    kite::SceneReader::Loaded box = kite::SceneReader::loadWithTimeline(kPairingBoxOpenFile);
    // If the scene file cannot be loaded, an empty node takes its place, so the prize is still
    // given and the layer still closes.
    boxOpenNode = box.root ? box.root : kite::Node::create();
    const kite::Size size = root->getContentSize();
    boxOpenNode->setPosition(size.width * 0.5F, size.height * 0.5F);
    root->addChild(boxOpenNode);

    // The two lowest bits give an item from 0 to 3; a random 14, for example, gives 14 & 3 = 2 and
    // the picture item_2.png.
    const int item = static_cast<int>(kite::randomU32() & 3U);
    prizeItem = item;
    if (kite::Node* holder = boxOpenNode->findDescendantByName("nodeItem")) {
        holder->addChild(
            kite::Sprite::create("images/minigame/item_" + std::to_string(item) + ".png"));
    }
    auto& counts = gameData->itemCounts;
    // A count of 99 stays as it is and nothing is reported, though the item's picture is still
    // shown. An item without a slot in the list is skipped too.
    if (static_cast<std::size_t>(item) < counts.size() &&
        counts[static_cast<std::size_t>(item)] != kItemCountCap) {
        ++counts[static_cast<std::size_t>(item)];
        doPlusItem(item);
    }
    if (box.timeline) {
        box.timeline->play(0, false);
    }
    runAction(kite::Sequence::create(
        kite::DelayTime::create(kPrizeSoundSeconds),
        kite::CallFunc::create([this]() { globals->playEffect("sound/fx_minigame_get.mp3"); })));
    scheduleOnce([this](float dt) { closeThis(dt); }, kBoxOpenSeconds, kCloseThisKey);
}

// Reports the item by its text, looked up under a key such as ITEM_NAME_2. If sending fails, the
// local count keeps the item and the failure is only logged.
void PairingGameScene::doPlusItem(int item) {
    const std::string name = gameData->text("ITEM_NAME_" + std::to_string(item));
    if (!PlumoNetwork::getInstance()->sendData("PLUS_ITEM", {gameData->userId, name})) {
        kite::log("card pairing game: the prize could not be reported");
    }
}

// Acts only when the touch is released on the button, and not once the layer has closed.
void PairingGameScene::selectGiveUp(kite::Widget* /*sender*/, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || closed) {
        return;
    }
    globals->playEffect("sound/fx_cancel.mp3");
    closeThis(0.0F);
}

// Every way out ends here: a lost game, an opened box and giving up. The closed flag lets just the
// first call through, for example when the player gives up while a timed close is still pending.
void PairingGameScene::closeThis(float /*elapsed*/) {
    if (closed) {
        return;
    }
    closed = true;
    over = true;
    // The event dispatcher is shared with the map, so touches left off here would stay off after
    // the game is gone.
    enableTouches(true);
    giveBackMap();
    // Removal may drop the last reference to this layer. The local pointer keeps it alive until
    // the function returns. The map is given back before that, because giveBackMap finds it
    // through getParent.
    kite::Ptr<PairingGameScene> keep(this);
    removeFromParent();
}

// Under a parent that is not the world map there is nothing to give back.
void PairingGameScene::giveBackMap() {
    if (auto* map = dynamic_cast<WorldMapScene*>(getParent())) {
        map->enableButton(true);
    }
}

}  // namespace quibo
