// The four items of the player's stock: the buttons, the spending with its report to the
// server, and the effects, two of which (double score, extra moves or time) the skills share.

#include <algorithm>
#include <array>

#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "net/plumo_network.hpp"
#include "stage/game_scene.hpp"
#include "stage/on_screen.hpp"

namespace quibo {

namespace {

constexpr std::array<const char*, 4> kItemNames{"item_arrow", "item_clock", "item_glasses",
                                                "item_bomb"};
constexpr int kDoubleScoreMoves = 5;
constexpr int kExtraMoves = 3;
constexpr float kExtraSeconds = 10.0F;

}  // namespace

void GameScene::selectItem(kite::Widget* sender, kite::TouchEventType type) {
    const bool tutorialOpen =
        getParent() != nullptr && getParent()->getChildByTag(kTutorialLayerTag) != nullptr;
    if (changeMode || feverOn || tutorialWaitTap || paused || tutorialOpen || sender == nullptr) {
        return;
    }
    switch (type) {
        case kite::TouchEventType::Began:
            sender->runAction(kite::ScaleTo::create(0.1, 0.8F));
            break;
        case kite::TouchEventType::Cancelled:
            sender->runAction(kite::ScaleTo::create(0.1, 1.0F));
            break;
        case kite::TouchEventType::Ended:
            sender->runAction(kite::ScaleTo::create(0.1, 1.0F));
            useItem(sender->getTag());
            break;
        default:
            break;
    }
}

void GameScene::useItem(int index) {
    if (index < 0 || index >= static_cast<int>(kItemNames.size())) {
        kite::log("item %d does not exist", index);
        return;
    }
    const auto slot = static_cast<std::size_t>(index);
    if (slot >= gameData->itemCounts.size() || gameData->itemCounts[slot] <= 0) {
        // A spent item's button is off; a late press must not use what is not there.
        kite::log("item %d is used up", index);
        return;
    }
    const std::string name = kItemNames[slot];
    // The server keeps the stock: an item it cannot be told of is not spent, and the board
    // stays the player's (the client has logged why).
    if (!doUseItem(name)) {
        return;
    }
    for (const auto& button : itemButtons) {
        button->setTouchEnabled(false);
    }
    scheduleOnce([this](float dt) { enableItemButton(dt); }, 1.0F, "enableItemButton");
    setItemCount(index, -1);
    globals->playEffect(formatText("sound/fx_item_use_%d.mp3", index));
    switch (index) {
        case 0:
            kite::log("점수 2배");
            drawDoubleScore();
            break;
        case 1:
            kite::log("모래시계");
            drawMoveTimePlus();
            break;
        case 2:
            kite::log("스킬 충전");
            skillGauge = 100;
            drawSkillGauge();
            break;
        default:
            drawBomb();
            setNeedDelayTime(1.0F);
            break;
    }
    if (index == 3) {
        gameState = STATE_FALL;
    }
}

bool GameScene::doUseItem(const std::string& name) {
    // Fire and forget: once sent, the item is spent, whatever the server answers.
    return PlumoNetwork::getInstance()->sendData("USE_ITEM", {gameData->userId, name});
}

void GameScene::enableItemButton(float /*dt*/) {
    for (std::size_t i = 0; i < itemButtons.size() && i < gameData->itemCounts.size(); ++i) {
        if (gameData->itemCounts[i] != 0) {
            itemButtons[i]->setTouchEnabled(true);
        }
    }
}

void GameScene::setItemCount(int item, int delta) {
    if (item < 0 || item >= static_cast<int>(gameData->itemCounts.size())) {
        return;
    }
    int& count = gameData->itemCounts[static_cast<std::size_t>(item)];
    count = std::max(0, count + delta);
    if (item >= static_cast<int>(itemButtons.size())) {
        return;
    }
    kite::Button& button = *itemButtons[static_cast<std::size_t>(item)];
    if (kite::Node* back = button.findDescendantByName("spriteCountBack")) {
        if (auto* label = dynamic_cast<kite::LabelAtlas*>(back->getChildByName("label"))) {
            label->setString(formatText("%d", count));
            label->setScale(count < 10 ? 1.0F : 0.8F);
        }
    }
    if (count == 0) {
        button.setBright(false);
        button.setTouchEnabled(false);
    }
}

void GameScene::drawDoubleScore() {
    scoreMultiplier = 2;
    if (doubleScoreMoves == -1) {
        doubleScoreMoves = 0;
    }
    doubleScoreMoves += kDoubleScoreMoves;
    if (spriteDouble == nullptr) {
        return;
    }
    spriteDouble->stopAllActions();
    spriteDouble->setVisible(true);
    spriteDouble->setOpacity(255);
    spriteDouble->setScale(1.5F);
    spriteDouble->runAction(
        kite::Sequence::create(kite::ScaleTo::create(0.3, 1.0F),
                               kite::CallFunc::create([this]() { blinkDoubleScore(); })));
}

void GameScene::blinkDoubleScore() {
    if (spriteDouble != nullptr) {
        spriteDouble->runAction(kite::Blink::create(9999.0, 9999));
    }
}

void GameScene::drawMoveTimePlus() {
    setInputEnabled(false);
    if (movesLeft != -1) {
        movesLeft += kExtraMoves;
        if (movesLabel) {
            movesLabel->setString(formatText("%d", movesLeft));
        }
        for (std::size_t i = 0; i < movePlusSprites.size(); ++i) {
            movePlusSprites[i]->runAction(kite::Sequence::create(
                kite::DelayTime::create(0.3 * static_cast<double>(i)), kite::Show::create(),
                kite::ScaleTo::create(0.3, 1.0F), kite::DelayTime::create(0.3),
                kite::Spawn::create(kite::MoveBy::create(0.3, {0.0F, 50.0F}),
                                    kite::FadeOut::create(0.3)),
                kite::FadeIn::create(0.0), kite::Hide::create(),
                kite::MoveBy::create(0.0, {0.0F, -50.0F})));
        }
        // The marks run one after another; input waits for the last of them.
        const double marks = movePlusSprites.empty()
                                 ? 0.0
                                 : 0.9 + 0.3 * static_cast<double>(movePlusSprites.size() - 1);
        runAction(
            kite::Sequence::create(kite::DelayTime::create(marks), kite::CallFunc::create([this]() {
                                       setInputEnabled(true);
                                       if (movesLeft > 5 && warningOn) {
                                           warningOn = false;
                                           globals->playBG("sound/bgm_stage_normal.mp3");
                                       }
                                   })));
        return;
    }
    if (!timeGauge) {
        setInputEnabled(true);
        return;
    }
    const kite::Size gauge = timeGauge->getContentSize();
    auto bonus = frameSprite("timebonus_txt.png");
    // Hung below the gauge: above it, it would cover the score for as long as it shows.
    bonus->setAnchorPoint({0.5F, 1.0F});
    bonus->setPosition(gauge.width * 0.5F, -20.0F);
    timeGauge->addChild(bonus);
    bonus->runAction(kite::Sequence::create(
        kite::DelayTime::create(0.9),
        kite::Spawn::create(kite::MoveBy::create(0.3, {0.0F, 50.0F}), kite::FadeOut::create(0.3)),
        kite::RemoveSelf::create()));
    kite::Node* back = timeGauge->getParent() != nullptr ? timeGauge->getParent() : timeGauge.get();
    const kite::Size backSize = back->getContentSize();
    auto text = frameSprite("time_txt.png");
    const float whole = static_cast<float>(static_cast<int>(timeGauge->getPercentage()));
    text->setPosition(whole / 100.0F * backSize.width, backSize.height * 0.5F);
    text->setScale(1.5F);
    back->addChild(text);
    // At a full gauge the gauge's end is at the screen's edge.
    keepOnScreen(*text, 1.5F);
    timeGauge->stopAllActions();
    text->runAction(kite::Sequence::create(
        kite::ScaleTo::create(0.3, 1.0F), kite::DelayTime::create(0.3),
        kite::Spawn::create(kite::ScaleTo::create(0.3, 1.5F), kite::FadeOut::create(0.3)),
        kite::CallFunc::create([this]() { endOfTimePlus(); }), kite::RemoveSelf::create()));
}

void GameScene::endOfTimePlus() {
    if (!timeGauge || timeLimit <= 0) {
        setInputEnabled(true);
        return;
    }
    const float total = static_cast<float>(timeLimit);
    const float now = timeGauge->getPercentage();
    const float raised = std::min(now + kExtraSeconds / total * 100.0F, 100.0F);
    // The gauge runs down from where it was raised to, at its usual pace, so the ten seconds
    // are the player's (up to the whole limit): timing the run by the share before the rise
    // would show the bonus and take it away again, and cutting it to whole seconds would take
    // back up to one of them.
    const double seconds = static_cast<double>(raised) / 100.0 * static_cast<double>(total);
    timeGauge->stopAllActions();
    timeGauge->runAction(kite::Sequence::create(
        kite::ProgressTo::create(0.3, raised), kite::ProgressTo::create(seconds, 0.0F),
        kite::CallFunc::create([this]() { setTimeOver(); })));
    setInputEnabled(true);
    if (warningOn && raised > 20.0F) {
        warningOn = false;
        globals->playBG("sound/bgm_stage_normal.mp3");
    }
}

}  // namespace quibo
