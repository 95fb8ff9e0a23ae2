// The mission result popup: success or failure, the stage and its score, the stars one per
// second, the cleared stage counted and reported, and what Close, Retry and Next lead to.

#include <string>

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "net/plumo_network.hpp"
#include "worldmap/world_map_scene.hpp"

namespace quibo {

namespace {

// Shows how a mission ended and decides where the map goes from there. drawMissionResultPopup
// builds the popup, records and reports a clear, and sets nextPending and puzzlePending, which the
// three ways out read later. Close, Retry and Next each stop the waiting stars, then pass their
// next step to closeResultPopupThen, which runs it once the popup has gone. Those steps lead to
// the ending, the bonus roll, the ranking, a story, the lock's jigsaw or the next stage's opening.
// openEntryAfterAni tells that opening whether to go on into the new stage, so it is set before
// the opening starts.
constexpr const char* kResultPopupFile = "images/ui/popup_mission_complete.csb";
constexpr const char* kResultStarFile = "images/ui/result_star.csb";
constexpr const char* kStarSound = "sound/fx_star.wav";
constexpr const char* kCancelSound = "sound/fx_cancel.mp3";
constexpr const char* kStarSoundKey = "playStarSound";
// Star k runs under tag 1000 + k, so stopStars can cancel the waiting stars by number.
constexpr int kStarActionTag = 1000;
constexpr int kMaxStars = 3;
constexpr float kStarSoundDelay = 0.5F;
constexpr float kScoreScale = 1.5F;
constexpr float kStarTurn = 30.0F;
constexpr int kLastStage = kStageCount - 1;
constexpr const char* kResultButtons[] = {"button_NextStage", "button_Retry", "button_Close"};

// Stars a score earns against the stage's three thresholds; reaching one earns it.
int starsFor(int score, const StageData* stage) {
    // Without stage data or with fewer than three thresholds no stars are given, which also keeps
    // the loop below inside the list.
    if (stage == nullptr || stage->starScores.size() < kMaxStars) {
        return 0;
    }
    int stars = 0;
    // Stops at the first threshold missed, so the list is expected in rising order. With 100, 200
    // and 300, a score of 200 earns two stars and 99 earns none.
    while (stars < kMaxStars && score >= stage->starScores[static_cast<std::size_t>(stars)]) {
        ++stars;
    }
    return stars;
}

}  // namespace

// Replaces any open popup with the result of nowStage. A clear is recorded here, before the player
// chooses a button, so it counts whichever way they leave.
void WorldMapScene::drawMissionResultPopup(bool cleared) {
    // Marks a move onward still owed to the player; Close acts on it, while Retry and Next clear
    // it.
    nextPending = cleared;
    entryShown_ = false;
    enableButton(false);
    gameData_->findStageData();
    if (popupNode_) {
        popupNode_->removeFromParent();
    }
    popupNode_ = kite::SceneReader::load(kResultPopupFile);
    if (!popupNode_) {
        kite::log("world map: %s unusable; the result shows without it", kResultPopupFile);
        popupNode_ = kite::Node::create();
    }
    popupNode_->setName("missionResult");
    popupNode_->setPosition(globals_->originSize.x + globals_->winSize.width / 2.0F,
                            globals_->originSize.y + globals_->winSize.height / 2.0F);
    addChild(popupNode_, kMapPopupZOrder);
    popupNode_->setScale(0.0F);
    popupNode_->runAction(kite::Sequence::create(gameData_->getPopupOpenAction()));

    kite::Node* background = findNode(popupNode_.get(), "spriteBG");
    for (const char* name : kResultButtons) {
        if (kite::Widget* button = findWidget(background, name)) {
            button->addTouchEventListener(
                [this](kite::Widget* s, kite::TouchEventType t) { selectInPopup(s, t); });
        }
    }
    const int now = gameData_->nowStage;
    setNodeText(findNode(background, "textStage"),
                gameData_->text("STAGE") + " " + std::to_string(now + 1));
    setNodeText(findNode(background, "button_Retry"), gameData_->text("RETRY"));
    setNodeText(findNode(background, "button_NextStage"), gameData_->text("NEXT_STAGE"));
    kite::Node* total = findNode(background, "textTotal");
    auto score = kite::LabelAtlas::create(std::to_string(gameData_->stageScore),
                                          "images/game/count_num.png", 42, 50, '0');
    // The score is drawn in image digits at the place of the scene file's own text, which is
    // hidden only when the digits could be made.
    if (total != nullptr && score) {
        score->setName("resultScore");
        score->setAnchorPoint(total->getAnchorPoint());
        score->setPosition(total->getPosition());
        score->setScale(kScoreScale);
        total->getParent()->addChild(score);
        total->setVisible(false);
    }

    // nowStage indexes the per-stage lists below, so an out-of-range value must not reach them.
    const bool inRange = now >= 0 && now < kStageCount;
    if (cleared && inRange) {
        gameData_->introSeen[static_cast<std::size_t>(now)] = true;
        // Only a clear at the frontier raises the count: with 5 cleared, finishing index 5 makes
        // it 6, while replaying index 2 leaves it at 5.
        if (now >= gameData_->clearedStages) {
            gameData_->clearedStages += 1;
        }
        const int stars = starsFor(gameData_->stageScore, gameData_->nowStageData.get());
        // Each star action holds this popup itself, so a late star is drawn on the popup it was
        // earned on even if popupNode_ has changed by then.
        kite::Ptr<kite::Node> popup = popupNode_;
        for (int k = 0; k < stars; ++k) {
            // Star k waits k seconds, so three stars appear at 0, 1 and 2 seconds. The actions run
            // on the scene, not the popup, so removing the popup does not stop them; stopStars has
            // to.
            auto show = kite::Sequence::create(
                kite::DelayTime::create(k),
                kite::CallFunc::create([this, popup, k]() { drawMissionStart(popup.get(), k); }));
            show->setTag(kStarActionTag + k);
            runAction(show);
        }
        const char* invention = inventionGotThisStage ? "1" : "0";
        // Reset once read, so one invention is not reported again with the next clear.
        inventionGotThisStage = false;
        // Nobody waits for the answer: the map moves on whatever the server says.
        PlumoNetwork::getInstance()->sendData(
            "STAGE_CLEAR",
            {gameData_->nickname, std::to_string(now + 1), std::to_string(gameData_->stageScore),
             std::to_string(stars), invention});
    } else {
        for (const char* name : {"spriteSuccessDeco", "spriteMissionSuccess"}) {
            if (kite::Node* node = findNode(background, name)) {
                node->setVisible(false);
            }
        }
        if (kite::Node* fail = findNode(background, "spriteMissionFail")) {
            fail->setVisible(true);
        }
    }

    const int land = gameData_->nowLand;
    // A jigsaw is due after the last stage of a land whose next land is still locked. Stage index
    // 9 in land 0 qualifies while landFlags[1] is false; the last land has no land after it, and
    // testing the range first keeps the index valid.
    puzzlePending = inRange && now % 10 == 9 && land != kLandCount - 1 && land >= 0 &&
                    !gameData_->landFlags[static_cast<std::size_t>(land + 1)];

    const bool nextOpen =
        inRange && now < kLastStage && gameData_->stageOpen[static_cast<std::size_t>(now + 1)];
    // Next is hidden on the last stage, and after a failure unless the following stage was already
    // open. Retry then moves to the middle of the background.
    if (now == kLastStage || (!cleared && !nextOpen)) {
        if (kite::Node* next = findNode(background, "button_NextStage")) {
            next->setVisible(false);
            if (auto* widget = dynamic_cast<kite::Widget*>(next)) {
                widget->setEnabled(false);
            }
        }
        if (kite::Node* retry = findNode(background, "button_Retry")) {
            retry->setPositionX(background->getContentSize().width / 2.0F);
        }
    }
}

// Draws one earned star over its hole, numbered from 0, and does nothing when the background or
// the hole is missing.
void WorldMapScene::drawMissionStart(kite::Node* popup, int star) {
    kite::Node* background = findNode(popup, "spriteBG");
    kite::Node* hole = findNode(background, "spriteStarHole_" + std::to_string(star));
    if (background == nullptr || hole == nullptr) {
        return;
    }
    kite::SceneReader::Loaded shown = kite::SceneReader::loadWithTimeline(kResultStarFile);
    if (!shown.root) {
        return;
    }
    shown.root->setName("resultStar_" + std::to_string(star));
    shown.root->setPosition(hole->getPosition());
    // Fans the stars out: star 0 turns to -30 degrees, star 1 stands upright and star 2 turns to
    // 30.
    shown.root->setRotation(kStarTurn * static_cast<float>(star) - kStarTurn);
    background->addChild(shown.root);
    if (shown.timeline) {
        shown.timeline->play(0, false);
    }
    // The star's number is part of the key, giving each star its own timer; the sound follows half
    // a second after its star appears.
    scheduleOnce([this](float elapsed) { playStarSound(elapsed); }, kStarSoundDelay,
                 kStarSoundKey + std::to_string(star));
}

void WorldMapScene::playStarSound(float /*elapsed*/) {
    globals_->playEffect(kStarSound);
}

// Must run before the popup is left, or stars still waiting would go on being drawn and sounded.
// Tags whose star was never scheduled are covered too, as the loop goes through all three.
void WorldMapScene::stopStars() {
    for (int k = 0; k < kMaxStars; ++k) {
        stopActionByTag(kStarActionTag + k);
    }
}

// Looks the buttons up by name in the current popup and skips those it lacks, so it also works for
// a popup without them, or with none open.
void WorldMapScene::setResultButtonsEnabled(bool on) {
    for (const char* name : kResultButtons) {
        if (kite::Node* node = popupNode_ ? popupNode_->findDescendantByName(name) : nullptr) {
            if (auto* button = dynamic_cast<kite::Widget*>(node)) {
                button->setEnabled(on);
            }
        }
    }
}

// The popup shrinks away, then `step` runs with the popup gone.
void WorldMapScene::closeResultPopupThen(std::function<void()> step) {
    // Shut at once, so a second tap during the closing animation cannot queue another step.
    setResultButtonsEnabled(false);
    kite::Ptr<kite::Node> popup = popupNode_;
    // With no popup there is nothing to animate, and the step runs immediately.
    if (!popup) {
        step();
        return;
    }
    std::vector<kite::Ptr<kite::Action>> steps = gameData_->getPopupCloseAction();
    steps.push_back(kite::CallFunc::create([this, popup, step = std::move(step)]() {
        popup->removeFromParent();
        // The field is cleared before the step runs, because the step may open a popup of its own.
        // A different popup put there during the animation is left alone.
        if (popupNode_ == popup) {
            popupNode_ = nullptr;
        }
        step();
    }));
    popup->runAction(kite::Sequence::create(std::move(steps)));
}

// The common Close of the map's popups (the result, the collection): after a cleared stage it
// moves on to the ending, the next stage's opening or the bonus roll.
void WorldMapScene::closeMapPopup() {
    stopStars();
    globals_->playEffect(kCancelSound);
    closeResultPopupThen([this]() {
        // The map is enabled first, because afterResultClose may shut it again for an opening or
        // the ending; the other order would undo that.
        enableButton(true);
        afterResultClose();
    });
}

// Picks what follows a close. After a clear, the last stage asks for the ending once and later
// gives the bonus roll; elsewhere a still closed next stage opens, unless a jigsaw is due, and
// otherwise the bonus is rolled.
void WorldMapScene::afterResultClose() {
    if (nextPending) {
        nextPending = false;
        const int now = gameData_->nowStage;
        if (now == kLastStage) {
            if (globals_->endingStarted) {
                rollBonus();
            } else {
                requestEnding();
            }
            return;
        }
        const bool nextOpen =
            now >= 0 && now < kLastStage && gameData_->stageOpen[static_cast<std::size_t>(now + 1)];
        if (!nextOpen && !puzzlePending) {
            enableButton(false);
            // Closing means staying on the map, so the stage opens without leading into its story
            // or entry popup.
            openEntryAfterAni = false;
            drawNextStageAni();
        } else {
            rollBonus();
        }
        return;
    }
    // Reached when no move is owed. Closing the entry popup of the last stage, with its closing
    // story told, asks for the ending; requestEnding ignores the call if it has already started.
    if (entryShown_) {
        entryShown_ = false;
        if (gameData_->nowStage == kLastStage && gameData_->outroSeen[kLastStage]) {
            requestEnding();
        }
    }
}

void WorldMapScene::selectRetry() {
    stopStars();
    globals_->playEffect(kMapSelectSound);
    const int now = gameData_->nowStage;
    const bool nextOpen =
        now >= 0 && now < kLastStage && gameData_->stageOpen[static_cast<std::size_t>(now + 1)];
    // Must be tested before nextPending is cleared below. A due jigsaw holds the opening back,
    // since the next stage lies in a land still locked.
    if (now != kLastStage && nextPending && !nextOpen && !puzzlePending) {
        // The next stage still opens behind the entry popup; it does not lead anywhere.
        openEntryAfterAni = false;
        drawNextStageAni();
    }
    // The move on is given up for the same stage; its entry popup's Close must not make it.
    nextPending = false;
    // The ranking comes after the popup has gone, so the entry popup it leads to is not mistaken
    // for the one closing.
    closeResultPopupThen([this]() { doRanking(); });
}

// Next has three outcomes, tried in order once the popup has closed: the jigsaw for a locked land,
// an already open stage entered directly, or a closed stage opened first and then entered.
void WorldMapScene::selectNextStage() {
    stopStars();
    globals_->playEffect(kMapSelectSound);
    nextPending = false;
    closeResultPopupThen([this]() {
        if (puzzlePending) {
            // Cleared before the puzzle starts so the same lock is not asked for twice.
            puzzlePending = false;
            // Next leads on into the new land's first stage once it is open.
            openEntryAfterAni = true;
            startLockPuzzle();
            return;
        }
        const int next = gameData_->nowStage + 1;
        if (next < 0 || next >= kStageCount) {
            enableButton(true);
            return;
        }
        if (gameData_->stageOpen[static_cast<std::size_t>(next)]) {
            // Land and stage move together, ten stages to a land: from index 9, next is 10 and the
            // land becomes 1. The start story is shown only if it has not been seen.
            gameData_->nowStage = next;
            gameData_->nowLand = next / 10;
            moveCurrentMark();
            if (gameData_->introSeen[static_cast<std::size_t>(next)]) {
                doRanking();
            } else {
                openStory(true);
            }
            return;
        }
        // nowStage stays as it is here, because drawNextStageAni works out the stage to open from
        // it; advanceToNextStage moves it when the animation ends.
        openEntryAfterAni = true;
        drawNextStageAni();
    });
}

}  // namespace quibo
