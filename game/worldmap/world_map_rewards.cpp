// What the map gives: the bonus offer that now and then stands on a stage after a result and
// leads to the card pairing game, and the item or invention a story line hands over.

#include <string>

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/base/random.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "minigames/pairing_game_scene.hpp"
#include "story/dialog_data.hpp"
#include "story/dialog_layer.hpp"
#include "worldmap/world_map_scene.hpp"

namespace quibo {

namespace {

// Draws the map's rewards over the map layer. A winning roll places an offer on the current stage,
// inside the scroll view; tapping it removes the offer, switches the map off and starts the
// pairing game as a child of the map. Gifts take a separate path: a plain item removes itself on a
// timer, while an invention opens a popup on the dim layer and holds back the story's input until
// that popup is closed.
constexpr const char* kBonusFile = "images/worldmap/bonus.csb";
constexpr const char* kBonusSound = "sound/fx_bonus_open.mp3";
constexpr const char* kItemGetSound = "sound/fx_item_get.wav";
constexpr const char* kPlainItemFile = "images/resource/stuff.csb";
constexpr const char* kInventionGetFile = "images/resource/nodeitemget.csb";
constexpr const char* kInventionShineFile = "images/resource/stuff_2.csb";
constexpr int kBonusZ = 3;
constexpr int kPlainItemTag = 888;
constexpr int kPairingZ = 101;
constexpr std::uint32_t kBonusChance = 30;
constexpr float kFade = 0.3F;
constexpr float kPlainItemSeconds = 3.0F;

std::string resourcePicture(const std::string& name) {
    return "images/resource/" + name;
}

// Puts the gift's picture into the "node" child of a scene file's node, or into the node.
void putPicture(kite::Node* holder, const std::string& picture) {
    if (holder == nullptr) {
        return;
    }
    // Nothing already in the slot is cleared, so a second call on the same node would stack
    // pictures; both callers pass a freshly loaded one.
    kite::Node* slot = findNode(holder, "node");
    (slot != nullptr ? slot : holder)->addChild(kite::Sprite::create(resourcePicture(picture)));
}

}  // namespace

// Works on the remainder by 100, so 129 gives 29 and wins, while 130 gives 30 and loses.
bool WorldMapScene::bonusRollWins(std::uint32_t value) {
    return value % 100U < kBonusChance;
}

void WorldMapScene::rollBonus() {
    if (bonusRollWins(kite::randomU32())) {
        drawBonus();
    }
}

// Needs a current stage that the map holds. When the map file is unusable, init() leaves no stage
// nodes and no scroll view, and this returns before any flag is set.
void WorldMapScene::drawBonus() {
    const int now = gameData_->nowStage;
    if (now < 0 || static_cast<std::size_t>(now) >= stageNodes_.size() || scrollView_ == nullptr) {
        return;
    }
    if (bonusNode_) {
        bonusNode_->removeFromParent();
    }
    bonusShowing = true;
    bonusStage = now;
    // drawStageButton() fills stageButtons_ and stageNodes_ in step, so the range check on one
    // covers the other. The stage's own button is switched off while the offer lies over it.
    stageButtons_[static_cast<std::size_t>(now)]->setEnabled(false);
    kite::SceneReader::Loaded bonus = kite::SceneReader::loadWithTimeline(kBonusFile);
    // A scene file that fails to load gives an empty node, so the steps below need no null check
    // on it.
    bonusNode_ = bonus.root ? bonus.root : kite::Node::create();
    bonusNode_->setName("bonusOffer");
    bonusNode_->setOpacity(0);
    // Must come before the timeline and the fade are started below, or it would stop them too.
    bonusNode_->stopAllActions();
    bonusNode_->setPosition(mapPosition(stageNodes_[static_cast<std::size_t>(now)].get()));
    kite::Node* holder = bonusNode_->getChildByName("bonus");
    if (auto* button = dynamic_cast<kite::Widget*>(
            holder != nullptr ? holder->getChildByName("button") : nullptr)) {
        button->addTouchEventListener(
            [this](kite::Widget* s, kite::TouchEventType t) { selectBonus(s, t); });
    }
    // One step above the player marks, which drawMarks() adds to the same scroll view at 2.
    scrollView_->addChild(bonusNode_, kBonusZ);
    if (bonus.timeline) {
        bonusNode_->runAction(bonus.timeline);
        bonus.timeline->play(0, true);
    }
    bonusNode_->runAction(kite::FadeIn::create(kFade));
    globals_->playEffect(kBonusSound);
}

// Only a finished touch counts, and only while the offer stands and the map accepts input.
void WorldMapScene::selectBonus(kite::Widget* /*sender*/, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || !bonusShowing || !mapEnabled_) {
        return;
    }
    // Cleared before anything else, so a further touch event finds no offer and cannot start a
    // second game.
    bonusShowing = false;
    if (bonusNode_) {
        bonusNode_->removeFromParent();
        bonusNode_ = nullptr;
    }
    // Keeps the map's buttons from answering beneath the game; the failure branch has to switch
    // them on again, since no game is there to be left.
    enableButton(false);
    kite::Ptr<PairingGameScene> game = PairingGameScene::create();
    if (!game) {
        kite::log("world map: the card game could not be built; the bonus is gone");
        enableButton(true);
        return;
    }
    addChild(game, kPairingZ);
    game->startGame();
}

// The sign of inventionIndex picks the kind of gift: -1 shows the line's picture as a plain item,
// while 0 is already the first entry of the invention list.
void WorldMapScene::drawItemGet(const Dialogdata& line) {
    if (line.inventionIndex < 0) {
        drawPlainItem(line.itemImage);
    } else {
        drawInventionGet(line);
    }
    globals_->playEffect(kItemGetSound);
}

// No member keeps the node and the story is not blocked; the scene's child list holds it until its
// own action removes it.
void WorldMapScene::drawPlainItem(const std::string& picture) {
    kite::SceneReader::Loaded item = kite::SceneReader::loadWithTimeline(kPlainItemFile);
    kite::Ptr<kite::Node> shown = item.root ? item.root : kite::Node::create();
    shown->setName("itemGet");
    shown->setAnchorPoint({0.5F, 0.5F});
    shown->setPosition(globals_->originSize.x + globals_->winSize.width / 2.0F,
                       globals_->originSize.y + globals_->winSize.height / 2.0F);
    shown->setTag(kPlainItemTag);
    putPicture(shown.get(), picture);
    addChild(shown, kMapPopupZOrder);
    if (item.timeline) {
        item.timeline->play(0, false);
    }
    // The item is gone after 3.3 seconds: 3.0 standing and 0.3 fading. RemoveSelf has to be last,
    // as it takes the node out of the scene.
    shown->runAction(kite::Sequence::create(kite::DelayTime::create(kPlainItemSeconds),
                                            kite::FadeOut::create(kFade),
                                            kite::RemoveSelf::create()));
}

// Relies on drawItemGet() having sent negative indexes elsewhere, because the index is cast to an
// unsigned type below.
void WorldMapScene::drawInventionGet(const Dialogdata& line) {
    inventionGotThisStage = true;
    // The flag outlives this layer: init() reads it and draws the mark again when the map is next
    // built.
    gameData_->newInventionMark = true;
    drawNewInvention();
    gameData_->inventionCount += 1;
    blockStory(true);
    // Creates the layer the popup is added to, so it must run before the addChild on dimLayer_
    // below.
    drawDimLayer();

    if (itemGetPopup_) {
        itemGetPopup_->removeFromParent();
    }
    itemGetPopup_ = kite::SceneReader::load(kInventionGetFile);
    if (!itemGetPopup_) {
        kite::log("world map: %s unusable; the invention shows without it", kInventionGetFile);
        itemGetPopup_ = kite::Node::create();
    }
    itemGetPopup_->setName("inventionGet");
    itemGetPopup_->setAnchorPoint({0.5F, 0.5F});
    itemGetPopup_->setPosition(globals_->originSize.x + globals_->winSize.width / 2.0F,
                               globals_->originSize.y + globals_->winSize.height / 2.0F);
    dimLayer_->addChild(itemGetPopup_);

    if (kite::Node* stuff = findNode(itemGetPopup_.get(), "nodeStuff")) {
        if (kite::Ptr<kite::Timeline> shine =
                kite::SceneReader::loadTimeline(kInventionShineFile)) {
            stuff->runAction(shine);
            shine->play(0, false);
        }
        putPicture(stuff, line.itemImage);
    }
    const auto& list = gameData_->inventionList;
    const auto index = static_cast<std::size_t>(line.inventionIndex);
    std::string name;
    // An index past the end of the list leaves the name empty, and the popup still opens.
    if (index < list.size()) {
        name = globals_->language == "en" ? list[index]->titleEn : list[index]->titleKr;
    }
    // The name's text stands before the tip's own text in the file, so it is found first.
    setNodeText(findNode(itemGetPopup_.get(), "text"), name);
    // The tip starts invisible and runs for 2.6 seconds: 1.0 waiting, 0.3 fading in, 1.0 standing
    // and 0.3 fading out.
    if (kite::Node* tip = findNode(itemGetPopup_.get(), "spriteTip")) {
        tip->setOpacity(0);
        tip->runAction(
            kite::Sequence::create(kite::DelayTime::create(1.0), kite::FadeIn::create(kFade),
                                   kite::DelayTime::create(1.0), kite::FadeOut::create(kFade)));
        setNodeText(findNode(tip, "text"), gameData_->text("INVENTION_TIP"));
    }
    if (kite::Widget* ok = findWidget(itemGetPopup_.get(), "buttonOK")) {
        setNodeText(ok, gameData_->text("OK"));
        ok->addTouchEventListener(
            [this](kite::Widget* s, kite::TouchEventType t) { selectInPopup(s, t); });
    }
    // Starts at no size, so the popup is not seen at full scale before the opening action takes
    // over.
    itemGetPopup_->setScale(0.0F);
    itemGetPopup_->runAction(kite::Sequence::create(gameData_->getPopupOpenAction()));
}

// Undoes what drawInventionGet() set up: the story takes input again and the dim layer goes.
void WorldMapScene::closeInventionGet() {
    blockStory(false);
    // The local reference keeps the node alive after the member is cleared, so the closing action
    // can still be started on it.
    kite::Ptr<kite::Node> popup = itemGetPopup_;
    itemGetPopup_ = nullptr;
    if (popup) {
        popup->runAction(kite::Sequence::create(gameData_->getPopupCloseAction()));
    }
    removeDimLayer();
}

// Looks for the story among this layer's direct children. With no story open the lookup yields
// null, the cast passes it on and nothing happens.
void WorldMapScene::blockStory(bool blocked) {
    if (auto* story = dynamic_cast<DialogLayer*>(getChildByTag(kDialogLayerTag))) {
        story->inputBlocked = blocked;
    }
}

}  // namespace quibo
