// The end-of-stage popup with the results for the world map, and the pause popup.

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "app/placeholder_scenes.hpp"
#include "app/scene_flow.hpp"
#include "data/game_data.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/gfx/layer_color.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "kite/ui/button.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

namespace {

// Shared by drawPause, which gives the shade this name, and removePause, which finds it by the
// name.
constexpr const char* kPauseLayerName = "pauseLayer";

// A popup from its scene file; without the file an empty node still carries its timing.
kite::Ptr<kite::Node> loadPopup(const char* file) {
    kite::Ptr<kite::Node> popup = kite::SceneReader::load(file);
    return popup ? popup : kite::Node::create();
}

void setText(kite::Node* root, const char* name, const std::string& text) {
    if (kite::Node* node = findNode(root, name)) {
        setNodeText(node, text);
    }
}

}  // namespace

// Shows the result popup and leaves flags in the game data for the next scene. Input goes off
// first, so nothing on the stage can be tapped while the popup plays.
void GameScene::drawGameEnd(bool success) {
    setInputEnabled(false);
    endPopup = loadPopup("images/ui/popup_notice.csb");
    endPopup->setName("popupNotice");
    endPopup->setPosition(globals->winSize.width * 0.5F, globals->winSize.height * 0.5F);
    addChild(endPopup, 100);
    const int now = gameData->nowStage;
    // The range is tested before the array is read; a stage number outside it counts as not seen.
    const bool seen =
        now >= 0 && now < kStageCount && gameData->outroSeen[static_cast<std::size_t>(now)];
    if (success) {
        // The clock has to stop on a win, or the gauge and its warning would run on behind the
        // popup.
        if (timeGauge) {
            timeGauge->stopAllActions();
            unschedule("timeWarning");
        }
        // A first win asks for the outro and leaves resultPopupPending untouched. That flag is set
        // only when the outro has been seen and none is pending; a failed stage sets it in every
        // case.
        if (!seen) {
            gameData->outroPending = true;
        }
        if (seen && !gameData->outroPending) {
            gameData->resultPopupPending = true;
        }
        gameData->lastResultSuccess = true;
        setText(endPopup.get(), "text_Title", gameData->text("MISSION_SUCCESS"));
        setText(endPopup.get(), "text_Text", gameData->text("STAGE_CLEAR"));
        globals->playEffect("sound/fx_mission_complete.mp3");
    } else {
        gameData->resultPopupPending = true;
        gameData->lastResultSuccess = false;
        setText(endPopup.get(), "text_Title", gameData->text("MISSION_FAIL"));
        setText(endPopup.get(), "text_Text", gameData->text("STAGE_FAIL"));
        globals->playEffect("sound/fx_mission_fail.mp3");
    }
    // Starts at nothing so the open action can grow it. The sequence then holds the popup for one
    // second, closes it, and only at its end sets the delay for what follows.
    endPopup->setScale(0.0F);
    std::vector<kite::Ptr<kite::Action>> steps = gameData->getPopupOpenAction();
    steps.push_back(kite::DelayTime::create(1.0));
    for (auto& step : gameData->getPopupCloseAction()) {
        steps.push_back(step);
    }
    steps.push_back(kite::CallFunc::create([this]() { setNeedDelayTime(1.0F); }));
    endPopup->runAction(kite::Sequence::create(steps));
}

void GameScene::leaveToWorldMap() {
    replaceSceneWithFade(WorldMapScene::createScene());
}

// Refused while a change is being chosen, during the fever and as long as a tutorial is waiting or
// its layer is up.
void GameScene::selectPause(kite::Widget* sender, kite::TouchEventType type) {
    if (changeMode || feverOn || tutorialWaitTap ||
        (getParent() != nullptr && getParent()->getChildByTag(kTutorialLayerTag) != nullptr)) {
        return;
    }
    if (type != kite::TouchEventType::Ended) {
        return;
    }
    // Keeps a second tap from opening another pause layer; removePause switches the button on
    // again.
    sender->setTouchEnabled(false);
    globals->playEffect("sound/fx_select.mp3");
    drawPause();
}

void GameScene::drawPause() {
    paused = true;
    // Stopping the action freezes the gauge at its present percentage, from which removePause
    // works out the time left.
    if (timeGauge) {
        timeGauge->stopAllActions();
    }
    // Begins fully transparent and fades to an opacity of 128, about half dark.
    auto shade = kite::LayerColor::create({0, 0, 0, 0});
    shade->setName(kPauseLayerName);
    // The shade darkens; the popup on it stays opaque.
    shade->setCascadeOpacityEnabled(false);
    addChild(shade, 200);
    shade->runAction(kite::FadeTo::create(0.3, 128));
    kite::Ptr<kite::Node> popup = loadPopup("images/ui/popup_pause.csb");
    popup->setName("popupPause");
    popup->setPosition(globals->winSize.width * 0.5F, globals->winSize.height * 0.5F);
    popup->setScale(0.0F);
    shade->addChild(popup);
    popup->runAction(kite::Sequence::create(gameData->getPopupOpenAction()));
    setText(popup.get(), "textTitle", gameData->text("PAUSE"));
    // The cast gives null both for a missing node and for one that is not a button, so a layout
    // lacking it just has no such choice.
    if (auto* button = dynamic_cast<kite::Button*>(findNode(popup.get(), "buttonContinue"))) {
        button->setTitleText(gameData->text("PAUSE_CONTINUE"));
        button->addTouchEventListener(
            [this](kite::Widget* s, kite::TouchEventType t) { selectContinue(s, t); });
    }
    if (auto* button = dynamic_cast<kite::Button*>(findNode(popup.get(), "buttonExit"))) {
        button->setTitleText(gameData->text("PAUSE_EXIT"));
        button->addTouchEventListener(
            [this](kite::Widget* s, kite::TouchEventType t) { selectExit(s, t); });
    }
}

void GameScene::selectContinue(kite::Widget* sender, kite::TouchEventType type) {
    // Acting on release only: a button switched off on its press would never see the release.
    if (type != kite::TouchEventType::Ended) {
        return;
    }
    sender->setTouchEnabled(false);
    globals->playEffect("sound/fx_select.mp3");
    removePause();
}

// Leaves without removePause: the pause layer stays up and the clock stays stopped while the scene
// fades out.
void GameScene::selectExit(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended) {
        return;
    }
    sender->setTouchEnabled(false);
    globals->playEffect("sound/fx_select.mp3");
    leaveToWorldMap();
}

// Play resumes at once, while the shade is still fading for 0.3 seconds.
void GameScene::removePause() {
    paused = false;
    if (pauseButton != nullptr) {
        pauseButton->setTouchEnabled(true);
    }
    if (kite::Node* shade = getChildByName(kPauseLayerName)) {
        // Renamed so that a new pause opened during the fade is not mistaken for this one when it
        // is looked up by name.
        shade->setName("pauseLayerClosing");
        if (kite::Node* popup = shade->getChildByName("popupPause")) {
            popup->runAction(kite::Sequence::create(gameData->getPopupCloseAction()));
        }
        // The popup is a child of the shade, so removing the shade takes the popup along.
        shade->runAction(
            kite::Sequence::create(kite::FadeOut::create(0.3), kite::RemoveSelf::create()));
    }
    if (timeGauge && timeLimit != -1) {
        // The clock starts afresh with the time left in whole seconds: 45.5 percent of 60 is 27.3,
        // so it goes on with 27.
        const float left = timeGauge->getPercentage() / 100.0F * static_cast<float>(timeLimit);
        startTimeLimit(static_cast<float>(static_cast<int>(left)));
    }
}

}  // namespace quibo
