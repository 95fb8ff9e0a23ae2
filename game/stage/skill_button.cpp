// The skill button and the use of the land's skill: what every use does, the picture of each
// land's skill, and the mission test that follows a use.

#include "app/globals.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "stage/on_screen.hpp"
#include "stage/skill_steps.hpp"
#include "stage/tutorial_layer.hpp"

namespace quibo {

namespace {

// How far the pictures of skills 0 and 3 rise from the button.
constexpr float kRise = 50.0F;

bool skillBlocked(const GameScene& scene) {
    return scene.changeMode || scene.feverOn || scene.tutorialWaitTap || scene.paused;
}

// A board skill that starts after its picture: the stage may have ended meanwhile (the time
// ran out), and then the end popup's states must stay as they are.
void enterAfterPicture(GameScene& scene, int state) {
    if (scene.endPopup) {
        return;
    }
    scene.stateElapsed = 0.0F;
    scene.stateDelay = 0.0F;
    scene.gameState = state;
}

void startMovesOrTime(GameScene& scene, const kite::Ptr<kite::ParticleSystem>& burst) {
    const char* frame = scene.movesLeft != -1   ? "move_up.png"
                        : scene.timeLimit != -1 ? "time_up.png"
                                                : nullptr;
    if (frame == nullptr) {
        skill::burstAtButton(scene, burst);
        scene.setInputEnabled(true);
        return;
    }
    skill::startRisingPicture(scene, frame, burst, [&scene]() {
        scene.globals->playEffect("sound/fx_item_use_1.mp3");
        scene.drawMoveTimePlus();
    });
}

void startDoubleScore(GameScene& scene, const kite::Ptr<kite::ParticleSystem>& burst) {
    skill::startRisingPicture(scene, "score_up.png", burst, [&scene]() {
        scene.globals->playEffect("sound/fx_item_use_0.mp3");
        if (!scene.tutorialIndices.empty()) {
            if (scene.tutorialShade) {
                scene.tutorialShade->runAction(kite::FadeTo::create(0.3, 160));
            }
            scene.endOfTutorial();
        }
        scene.drawDoubleScore();
    });
}

void startReshuffle(GameScene& scene, const kite::Ptr<kite::ParticleSystem>& burst) {
    skill::burstAtButton(scene, burst);
    skill::popUp(skill::putAtCentre(scene, "reset.png"), [&scene]() {
        scene.noMoveReset = false;
        enterAfterPicture(scene, STATE_RESHUFFLE);
    });
}

void startBoardSkill(GameScene& scene, const kite::Ptr<kite::ParticleSystem>& burst,
                     kite::Node& picture, int state) {
    skill::burstAtButton(scene, burst);
    skill::popUp(picture, [&scene, state]() { enterAfterPicture(scene, state); });
}

}  // namespace

namespace skill {

void startRisingPicture(GameScene& scene, const std::string& frame,
                        const kite::Ptr<kite::ParticleSystem>& burst,
                        std::function<void()> effect) {
    auto picture = frameSprite(frame);
    picture->setAnchorPoint({0.0F, 0.0F});
    picture->setPosition(buttonPosition(scene) - kite::Vec2{20.0F, 20.0F});
    scene.addChild(picture, kPictureZ);
    // Wider than the space right of the button: it rises from the same corner, moved in.
    keepOnScreen(*picture, 1.0F, kRise);
    if (burst) {
        const kite::Size size = picture->getContentSize();
        burst->setPosition(size.width * 0.5F, size.height * 0.5F);
        picture->addChild(burst);
    }
    picture->runAction(kite::Sequence::create(
        kite::MoveBy::create(0.5, {0.0F, kRise}), kite::FadeOut::create(0.3),
        kite::CallFunc::create([&scene]() { scene.setInputEnabled(true); }),
        kite::CallFunc::create(std::move(effect)), kite::RemoveSelf::create()));
}

}  // namespace skill

void GameScene::selectSkill(kite::Widget* sender, kite::TouchEventType type) {
    if (skillBlocked(*this) || type != kite::TouchEventType::Ended) {
        return;
    }
    if (getParent() != nullptr) {
        if (auto* tutorial =
                dynamic_cast<TutorialLayer*>(getParent()->getChildByTag(kTutorialLayerTag))) {
            if (tutorial->getType() == 1) {
                tutorial->removeHand();
            }
        }
    }
    kite::Node* button = sender != nullptr ? sender : skillButton;
    if (button == nullptr) {
        useSkill();
        return;
    }
    button->runAction(
        kite::Sequence::create(kite::ScaleTo::create(0.1, 0.9F), kite::ScaleTo::create(0.1, 1.0F),
                               kite::CallFunc::create([this]() {
                                   // The press animates with input still on: a move or the pause
                                   // popup may have come first, and a skill must not land in the
                                   // middle of either. It stays ready.
                                   if (skillBlocked(*this) || gameState != STATE_IDLE) {
                                       kite::log("skill press dropped: the board is busy");
                                       return;
                                   }
                                   useSkill();
                               })));
}

void GameScene::useSkill() {
    if (!skillReady) {
        return;
    }
    countNeedSkill();
    setInputEnabled(false);
    globals->playEffect(formatText("sound/fx_skill_use_%d.mp3", land));
    kite::Ptr<kite::ParticleSystem> burst = makeEffect("images/game/skill_ui.plist");
    if (burst) {
        burst->setAutoRemoveOnFinish(true);
    }
    skillGauge = 0;
    skillReady->removeFromParent();
    skillReady.reset();
    drawSkillGauge();
    if (skillButton != nullptr) {
        skillButton->setTouchEnabled(false);
    }
    switch (land) {
        case 0:
            startDoubleScore(*this, burst);
            break;
        case 1:
            skill::startSpecialLightning(*this, burst);
            break;
        case 2:
            skill::startChange(*this);
            break;
        case 3:
            startMovesOrTime(*this, burst);
            break;
        case 4:
            startReshuffle(*this, burst);
            break;
        case 5:
            skill::startStop(*this, burst);
            break;
        case 6:
            skill::startColorPick(*this, burst);
            break;
        case 7:
            startBoardSkill(*this, burst,
                            skill::putOnButton(*this, "lightning.png", skill::kPictureTag),
                            STATE_SKILL_LIGHTNING_FIND);
            break;
        case 8:
            startBoardSkill(*this, burst,
                            skill::putAtButton(*this, "shape_change.png", skill::kPictureTag),
                            STATE_SKILL_RECYCLE_FIND);
            break;
        case 9:
            startBoardSkill(*this, burst, skill::putAtButton(*this, "pop.png", skill::kPictureTag),
                            STATE_REMOVE_COLOR);
            break;
        default:
            // A land the game does not know has no skill; the spent gauge is all it costs.
            kite::log("land %d has no skill", land);
            setInputEnabled(true);
            break;
    }
    if (land == 4) {
        return;  // the reshuffle's own turn ends in the mission test
    }
    if (missionType == MISSION_SKILL) {
        stateElapsed = 0.0F;
        stateDelay = 1.0F;
        gameState = STATE_CHECK_END;
    } else if (land == 2) {
        changeTurns += 1;
    }
}

}  // namespace quibo
