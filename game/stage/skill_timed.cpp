// The two skills that last ten seconds whatever the turns do: new blocks may come as
// lightning (land 1), and moves or time stand still (land 5).

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "stage/skill_steps.hpp"

namespace quibo {

namespace {

constexpr int kLightningChance = 30;
constexpr kite::Color3B kStoppedColor{0, 255, 252};
constexpr kite::Color3B kRunningColor{255, 0, 162};
constexpr const char* kMovesPanel = "spriteMissionBG_0";

// The moves label drawn from another digit picture: the label keeps its place, text and
// look, only the glyphs change, so the node is rebuilt in place.
void redrawMovesLabel(GameScene& scene, const char* picture) {
    kite::Ptr<kite::LabelAtlas> old = scene.movesLabel;
    if (!old) {
        return;
    }
    auto label = kite::LabelAtlas::create(old->getString(), picture, 42, 50, '0');
    if (!label) {
        return;
    }
    label->setAnchorPoint(old->getAnchorPoint());
    label->setPosition(old->getPosition());
    label->setScale(old->getScale());
    label->setName(old->getName());
    label->setTag(old->getTag());
    label->setVisible(true);
    if (kite::Node* parent = old->getParent()) {
        parent->addChild(label, old->getLocalZOrder());
        old->removeFromParent();
    }
    scene.movesLabel = label;
}

kite::Node* movesPanel(const GameScene& scene) {
    if (kite::Node* panel = findNode(scene.rootNode.get(), kMovesPanel)) {
        return panel;
    }
    return scene.movesLabel ? scene.movesLabel->getParent() : nullptr;
}

kite::Ptr<kite::ParticleSystem> makeStopEffect(GameScene& scene) {
    kite::Ptr<kite::ParticleSystem> made =
        scene.makeEffect("images/game/skill/particle_skill_stop.plist");
    if (!made) {
        return nullptr;
    }
    kite::ParticleConfig config = made->config();
    config.duration = skill::kTimedSeconds;
    auto effect = kite::ParticleSystem::create(config);
    effect->setTag(skill::kStopEffectTag);
    effect->setAutoRemoveOnFinish(true);
    return effect;
}

void stopMoves(GameScene& scene, const kite::Ptr<kite::ParticleSystem>& effect) {
    redrawMovesLabel(scene, "images/game/count_num_stop.png");
    kite::LabelAtlas* label = scene.movesLabel.get();
    if (label == nullptr) {
        scene.scheduleOnce([&scene](float) { scene.endOfStop(); }, skill::kTimedSeconds,
                           "endOfStop");
        return;
    }
    label->runAction(
        kite::Sequence::create(kite::Blink::create(skill::kTimedSeconds, 10),
                               kite::CallFunc::create([&scene]() { scene.endOfStop(); })));
    kite::Node* panel = movesPanel(scene);
    if (effect && panel != nullptr) {
        effect->setPosition(label->getPositionX() - label->getContentSize().width * 0.5F,
                            label->getPositionY() - 30.0F);
        panel->addChild(effect);
    }
}

void stopTime(GameScene& scene, const kite::Ptr<kite::ParticleSystem>& effect) {
    kite::ProgressTimer& gauge = *scene.timeGauge;
    gauge.setColor(kStoppedColor);
    gauge.stopAllActions();
    // The wait is the scene's, not the gauge's: a pause stops every action of the gauge,
    // and the time must still come back to its colour and run on afterwards.
    scene.scheduleOnce([&scene](float) { scene.endOfStop(); }, skill::kTimedSeconds, "endOfStop");
    kite::Node* back = gauge.getParent();
    if (effect && back != nullptr) {
        const float whole = static_cast<float>(static_cast<int>(gauge.getPercentage()));
        effect->setPosition(whole / 100.0F * back->getContentSize().width,
                            back->getContentSize().height * 0.5F);
        back->addChild(effect);
    }
}

// The skill's picture leaves the way it came: it grows while it fades, then goes. Its tag goes
// at once, so the next picture of the skill is the only one found by it.
void retirePicture(kite::Node& picture) {
    picture.setTag(kite::Node::kInvalidTag);
    picture.runAction(kite::Sequence::create(
        kite::Spawn::create(kite::ScaleTo::create(0.3, 1.5F), kite::FadeOut::create(0.3)),
        kite::RemoveSelf::create()));
}

}  // namespace

namespace skill {

void startSpecialLightning(GameScene& scene, const kite::Ptr<kite::ParticleSystem>& burst) {
    // Used again while it lasts (the glasses refill the gauge): the new use's ten seconds
    // replace what was left of the old ones, and its picture takes the old one's place, so
    // one picture is up and the end of the skill finds it.
    if (kite::Node* running = scene.getChildByTag(kPictureTag)) {
        retirePicture(*running);
    }
    auto picture = frameSprite("s.png");
    picture->setTag(kPictureTag);
    picture->setPosition(buttonPosition(scene) - kite::Vec2{0.0F, 5.0F});
    picture->setScale(1.5F);
    scene.addChild(picture, kPictureZ);
    picture->runAction(kite::ScaleTo::create(0.3, 1.0F));
    if (burst) {
        const kite::Size size = picture->getContentSize();
        burst->setPosition(size.width * 0.5F, size.height * 0.5F);
        picture->addChild(burst);
    }
    scene.scheduleOnce([&scene](float dt) { scene.skillSpecial(dt); }, kTimedSeconds,
                       "skillSpecial");
    scene.lightningChance = kLightningChance;
    scene.setInputEnabled(true);
}

void startStop(GameScene& scene, const kite::Ptr<kite::ParticleSystem>& burst) {
    burstAtButton(scene, burst);
    scene.movesFrozen = true;
    popUp(putOnButton(scene, "stop.png", kPictureTag));
    scene.setInputEnabled(true);
    if (scene.movesLeft != -1) {
        stopMoves(scene, makeStopEffect(scene));
    } else if (scene.timeLimit != -1 && scene.timeGauge) {
        stopTime(scene, makeStopEffect(scene));
    }
}

}  // namespace skill

void GameScene::skillSpecial(float /*dt*/) {
    lightningChance = 0;
    while (kite::Node* picture = getChildByTag(skill::kPictureTag)) {
        retirePicture(*picture);
    }
}

void GameScene::endOfStop() {
    movesFrozen = false;
    if (movesLeft != -1) {
        redrawMovesLabel(*this, "images/game/count_num.png");
        if (kite::Node* panel = movesPanel(*this)) {
            panel->removeChildByTag(skill::kStopEffectTag);
        }
        return;
    }
    if (!timeGauge || timeLimit <= 0) {
        return;
    }
    timeGauge->setColor(kRunningColor);
    // A won or lost stage keeps its time as it ended (the fever counts what is left), and a
    // paused one starts the time again itself when the popup closes.
    if (endPopup || paused) {
        return;
    }
    const float whole = timeGauge->getPercentage() / 100.0F * static_cast<float>(timeLimit);
    timeGauge->stopAllActions();
    timeGauge->runAction(kite::Sequence::create(
        kite::ProgressTo::create(static_cast<double>(static_cast<int>(whole)), 0.0F),
        kite::CallFunc::create([this]() { setTimeOver(); })));
}

}  // namespace quibo
