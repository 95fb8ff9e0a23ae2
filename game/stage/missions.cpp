// The four missions count down, and state 11 decides whether the stage is won, lost or goes on.

#include <cstdlib>

#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/fx/particle_system.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

namespace {

// The remaining counts live only in the labels' texts; anything not a number reads 0.
int labelValue(const kite::LabelAtlas& label) {
    // An empty text gives 0 too, which the callers take as a goal already met.
    return static_cast<int>(std::strtol(label.getString().c_str(), nullptr, 10));
}

void flash(kite::Sprite* sprite) {
    if (sprite == nullptr) {
        return;
    }
    // Without this, the Hide of an earlier flash still running would cut the new one short.
    sprite->stopAllActions();
    sprite->runAction(kite::Sequence::create(kite::Show::create(), kite::DelayTime::create(0.3),
                                             kite::Hide::create()));
}

}  // namespace

// Runs when a flying copy of a collected block arrives; `index` is the goal kind's place in the
// parallel mission lists. The burst plays even for a copy that comes after the goal was met.
void GameScene::countNeedBlock(kite::Node* /*node*/, int index) {
    if (index < 0 || index >= static_cast<int>(missionLabels.size())) {
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    kite::Sprite& icon = *missionIcons[i];
    if (auto burst = makeEffect("images/particle/explosion.plist")) {
        burst->setScale(2.0F);
        burst->setAutoRemoveOnFinish(true);
        burst->setPosition(icon.getContentSize().width * 0.5F, icon.getContentSize().height * 0.5F);
        icon.addChild(burst);
    }
    kite::LabelAtlas& label = *missionLabels[i];
    const int v = labelValue(label);
    if (v <= 0) {
        return;  // the goal was met while this copy was still flying: nothing left to count
    }
    // Must be written even for the last block: the label leaves the bar below but stays in
    // missionLabels, and missionWon reads its 0 there.
    label.setString(formatText("%d", v - 1));
    if (v == 1) {
        drawCheckMark({missionSigns[i]->getPositionX() + 10.0F, label.getPositionY()});
        label.removeFromParent();
        missionSigns[i]->removeFromParent();
        globals->playEffect("sound/check.wav");
    }
}

void GameScene::countNeedCombo(int n) {
    if (!cascading) {
        return;
    }
    flash(missionCaptionOn.get());
    // Later combos still flash the caption, but the check mark is not drawn again.
    if (comboLeft == 0) {
        return;
    }
    comboLeft -= n;
    // One call may overshoot: 3 left and n = 5 gives -2, which is set to 0 because missionWon
    // tests for exactly 0.
    if (comboLeft < 1) {
        comboLeft = 0;
        completeCounterMission();
    } else if (missionLabel) {
        missionLabel->setString(formatText("%d", comboLeft));
    }
}

void GameScene::countNeedSkill() {
    if (missionType != MISSION_SKILL) {
        return;
    }
    flash(missionCaptionOn.get());
    const int before = skillLeft;
    skillLeft -= 1;
    // From 2 the label goes to 1 and the count goes on; from 1 the goal is complete.
    if (before > 1) {
        if (missionLabel) {
            missionLabel->setString(formatText("%d", skillLeft));
        }
        return;
    }
    skillLeft = 0;
    completeCounterMission();
}

// A combo or skill-use count that reached its goal: its number gives way to a check mark.
void GameScene::completeCounterMission() {
    globals->playEffect("sound/check.wav");
    if (missionSign) {
        drawCheckMark({missionSign->getPositionX() + 10.0F, missionSign->getPositionY()});
        missionSign->removeFromParent();
    }
    if (missionLabel) {
        missionLabel->removeFromParent();
    }
}

namespace {

// A piece mission is won once collectPiece has used the last slot, even if the copy is still
// flying. A collect mission waits for the labels, which change when copies land.
bool missionWon(const GameScene& s) {
    switch (s.missionType) {
        case MISSION_PIECE:
            return s.pieceSlot == -1;
        case MISSION_COLLECT:
            for (const auto& label : s.missionLabels) {
                if (labelValue(*label) > 0) {
                    return false;
                }
            }
            return true;
        case MISSION_SKILL:
            return s.skillLeft == 0;
        case MISSION_COMBO:
            return s.comboLeft == 0;
        default:
            return false;
    }
}

}  // namespace

void GameScene::checkGameClear() {
    // Tested before the limits, so reaching the goal with the last move or as time runs out is a
    // win.
    if (missionWon(*this)) {
        drawGameEnd(true);
        setNeedDelayTime(kHoldDelay);
        gameState = STATE_FEVER_CHECK;
        return;
    }
    if (movesLeft == 0 || (timeLimit != -1 && timeOver)) {
        drawGameEnd(false);
        setNeedDelayTime(kHoldDelay);
        gameState = STATE_LEAVE;
        return;
    }
    if (tutorialPageDone()) {
        endTutorialPage();
    }
    setInputEnabled(true);
    gameState = STATE_IDLE;
    // 0 means the double score has just run out; -1 marks it as off, so this block does not run
    // again on the next pass.
    if (doubleScoreMoves == 0) {
        scoreMultiplier = 1;
        doubleScoreMoves = -1;
        if (spriteDouble != nullptr) {
            spriteDouble->stopAllActions();
            // The instant FadeIn gives back the opacity that FadeOut took, so the sprite is ready
            // to be shown again after Hide.
            spriteDouble->runAction(kite::Sequence::create(
                kite::Spawn::create(kite::ScaleTo::create(0.3, 1.5F), kite::FadeOut::create(0.3)),
                kite::FadeIn::create(0.0), kite::Hide::create()));
        }
    }
    if (changeMode) {
        const int before = changeTurns;
        changeTurns += 1;
        // Compares the count before the increment: with changeTurns at 0, the passes see 0, 1, 2
        // and 3, and the fourth ends the mode.
        if (before == 3) {
            changeMode = false;
        }
    }
    if (movesLeft == 5 && !skipGrow && !warningOn) {
        startWarning();
    }
}

void GameScene::startWarning() {
    // Shared by the moves and the time warning, so whichever comes first keeps the other from
    // restarting the music.
    warningOn = true;
    globals->stopBG();
    globals->playEffect("sound/fx_warning.mp3");
    scheduleOnce([this](float dt) { playWarningSound(dt); }, 1.0F, "hurryMusic");
}

void GameScene::playWarningSound(float /*dt*/) {
    globals->playBG("sound/bgm_stage_hurry.mp3");
}

void GameScene::startTimeLimit(float seconds) {
    if (!timeGauge) {
        return;
    }
    // Drops a countdown already running, which would otherwise still call setTimeOver at its old
    // end. The new one takes `seconds` from the current percentage to 0.
    timeGauge->stopAllActions();
    timeGauge->runAction(
        kite::Sequence::create(kite::ProgressFromTo::create(static_cast<double>(seconds),
                                                            timeGauge->getPercentage(), 0.0F),
                               kite::CallFunc::create([this]() { setTimeOver(); })));
    schedule([this](float dt) { checkTimeWarning(dt); }, 1.0F, "timeWarning");
}

void GameScene::setTimeOver() {
    timeOver = true;
    // Outside the idle state only the flag is set, and checkGameClear picks it up once the running
    // moves have settled.
    if (gameState == STATE_IDLE) {
        setInputEnabled(false);
        gameState = STATE_CHECK_END;
    }
}

void GameScene::checkTimeWarning(float /*dt*/) {
    // Looked at once a second; a full gauge over 60 seconds drops below 20 percent after 48.
    if (timeGauge && timeGauge->getPercentage() < 20.0F && !warningOn) {
        startWarning();
    }
}

}  // namespace quibo
