// The map moving on: the next stage opening along its dots, the land lock with the invention
// jigsaw, the lock breaking and the next land's clouds lifting, and the ending request after
// the last stage.

#include <string>

#include "app/globals.hpp"
#include "app/loading_scene.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "minigames/puzzle_game_scene.hpp"
#include "story/dialog_layer.hpp"
#include "worldmap/world_map_scene.hpp"

namespace quibo {

namespace {

constexpr const char* kStageOpenWav = "sound/fx_stage_open.wav";
constexpr const char* kStageOpenMp3 = "sound/fx_stage_open.mp3";
constexpr const char* kLockOpenAnimation = "images/worldmap/lock_open.csb";
constexpr const char* kCloudLiftKey = "removeNextCloud";
constexpr float kDimFade = 0.3F;
constexpr std::uint8_t kDimOpacity = 128;
constexpr float kCloudFade = 0.3F;
// The clouds drift up a little as they thin out.
constexpr float kCloudRise = 160.0F;
constexpr kite::Color3B kOpenNumberColor{255, 255, 255};

std::string landName(int land) {
    return "land_" + std::to_string(land);
}

bool validStage(int stage) {
    return stage >= 0 && stage < kStageCount;
}

}  // namespace

void WorldMapScene::drawNextStageAni() {
    enableButton(false);
    const int now = gameData_->nowStage;
    const int next = now + 1;
    const auto count = static_cast<int>(stageNodes_.size());
    if (!validStage(now) || next >= kStageCount || next >= count) {
        runAction(
            kite::Sequence::create(kite::DelayTime::create(0.5),
                                   kite::CallFunc::create([this]() { finishNextStageAni(); })));
        return;
    }
    gameData_->stageOpen[static_cast<std::size_t>(next)] = true;
    const auto fadeDot = [this](std::size_t index) {
        return kite::CallFunc::create([this, index]() {
            if (index < dots_.size()) {
                dots_[index]->runAction(kite::FadeIn::create(0.2));
            }
        });
    };
    const auto first = static_cast<std::size_t>(2 * now);
    kite::Ptr<kite::Node> node = stageNodes_[static_cast<std::size_t>(next)];
    auto openStage = kite::CallFunc::create([this, node]() {
        if (kite::Ptr<kite::Timeline> look = kite::SceneReader::loadTimeline(kStageNodeAnimation)) {
            node->runAction(look);
            look->play(0, false);
        }
        if (kite::Node* number = node->getChildByName("stageNumber")) {
            number->setColor(kOpenNumberColor);
        }
        globals_->playEffect(kStageOpenWav);
    });
    auto opening = kite::Sequence::create(
        kite::DelayTime::create(0.5), fadeDot(first), kite::DelayTime::create(0.4),
        fadeDot(first + 1), kite::DelayTime::create(0.7), openStage, kite::DelayTime::create(1.5),
        kite::CallFunc::create([this]() { finishNextStageAni(); }));
    runAction(opening);
}

void WorldMapScene::finishNextStageAni() {
    if (!openEntryAfterAni) {
        // A popup opened meanwhile (Retry's entry popup) keeps the map for itself.
        if (!popupNode_ && getChildByTag(kDialogLayerTag) == nullptr) {
            enableButton(true);
        }
        return;
    }
    advanceToNextStage();
}

// On to the stage just opened: its start story first when it has not been told, else straight
// to its ranking and entry popup.
void WorldMapScene::advanceToNextStage() {
    const int next = gameData_->nowStage + 1;
    if (!validStage(next)) {
        enableButton(true);
        return;
    }
    gameData_->nowStage = next;
    gameData_->nowLand = next / 10;
    moveCurrentMark();
    if (gameData_->introSeen[static_cast<std::size_t>(next)]) {
        doRanking();
    } else {
        openStory(true);
    }
}

void WorldMapScene::selectLock(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || sender == nullptr || !mapEnabled_) {
        return;
    }
    const int land = sender->getTag();
    if (land < 0 || land + 1 >= kLandCount) {
        return;
    }
    const int lastStage = 10 * land + 9;
    if (!gameData_->outroSeen[static_cast<std::size_t>(lastStage)] ||
        gameData_->landFlags[static_cast<std::size_t>(land + 1)]) {
        return;
    }
    // The lock opens its own land, whichever stage was chosen last, and the map moves on from
    // that land's last stage.
    gameData_->nowStage = lastStage;
    gameData_->nowLand = land;
    openEntryAfterAni = false;
    enableButton(false);
    sender->setEnabled(false);
    puzzlePending = false;
    startLockPuzzle();
}

void WorldMapScene::startLockPuzzle() {
    enableButton(false);
    drawDimLayer();
    kite::Ptr<PuzzleGameScene> puzzle = PuzzleGameScene::create();
    if (!puzzle) {
        // Without its jigsaw the land still opens, rather than leaving the map shut.
        kite::log("world map: the jigsaw could not be built; the land opens without it");
        endOfPuzzle();
        return;
    }
    addChild(puzzle, kPuzzleZOrder);
}

void WorldMapScene::drawDimLayer() {
    if (dimLayer_) {
        dimLayer_->stopAllActions();
        dimLayer_->removeFromParent();
    }
    dimLayer_ = kite::LayerColor::create({0, 0, 0, 0});
    dimLayer_->setName("dimLayer");
    // Only the shade fades; what stands on it keeps its own opacity.
    dimLayer_->setCascadeOpacityEnabled(false);
    addChild(dimLayer_, kMapPopupZOrder);
    dimLayer_->runAction(kite::FadeTo::create(kDimFade, kDimOpacity));
}

void WorldMapScene::removeDimLayer() {
    if (!dimLayer_) {
        return;
    }
    kite::Ptr<kite::LayerColor> layer = dimLayer_;
    dimLayer_ = nullptr;
    layer->setCascadeOpacityEnabled(true);
    layer->stopAllActions();
    layer->runAction(
        kite::Sequence::create(kite::FadeOut::create(kDimFade), kite::RemoveSelf::create()));
}

void WorldMapScene::endOfPuzzle() {
    removeDimLayer();
    const int next = gameData_->nowLand + 1;
    if (next > 0 && next < kLandCount) {
        gameData_->landFlags[static_cast<std::size_t>(next)] = true;
    }
    if (!lockNodes_.empty()) {
        lockNodes_.front()->removeFromParent();
        lockNodes_.erase(lockNodes_.begin());
    }
    openingLock_ = nullptr;
    if (!lockOpenNodes_.empty()) {
        openingLock_ = lockOpenNodes_.front();
        openingLock_->setVisible(true);
        openingLock_->stopAllActions();
        lockOpenNodes_.erase(lockOpenNodes_.begin());
    }
    scheduleOnce([this](float /*elapsed*/) { removeNextCloud(); }, 0.5F, kCloudLiftKey);
}

void WorldMapScene::removeNextCloud() {
    globals_->playEffect(kStageOpenMp3);
    if (openingLock_) {
        kite::Ptr<kite::Node> lock = openingLock_;
        openingLock_ = nullptr;
        lock->stopAllActions();
        kite::Ptr<kite::Timeline> breaking = kite::SceneReader::loadTimeline(kLockOpenAnimation);
        double seconds = 0.0;
        if (breaking) {
            lock->runAction(breaking);
            breaking->play(0, false);
            seconds = breaking->getDurationInFrames() / kite::kTimelineFps;
        }
        lock->runAction(
            kite::Sequence::create(kite::DelayTime::create(seconds), kite::RemoveSelf::create()));
    }
    const std::string name = landName(gameData_->nowLand + 1);
    while (!hiddenClouds_.empty() && hiddenClouds_.front()->getName() == name) {
        kite::Ptr<kite::Node> cloud = hiddenClouds_.front();
        hiddenClouds_.erase(hiddenClouds_.begin());
        cloud->runAction(kite::Sequence::create(
            kite::Spawn::create(kite::FadeOut::create(kCloudFade),
                                kite::MoveBy::create(kCloudFade, {0.0F, kCloudRise})),
            kite::RemoveSelf::create()));
    }
    enableButton(false);
    drawNextStageAni();
}

void WorldMapScene::requestEnding() {
    if (globals_->endingStarted) {
        return;
    }
    endingRequested = true;
    globals_->endingStarted = true;
    enableButton(false);
    doCleared();
}

void WorldMapScene::doCleared() {
    if (!sendAndWait("SET_CLEAR", {gameData_->userId})) {
        // The server was not asked (no one logged in); the ending is the player's all the same.
        kite::log("world map: the clear could not be reported; the ending follows anyway");
        LoadingScene::openWithType(LOADING_EPILOGUE);
    }
}

}  // namespace quibo
