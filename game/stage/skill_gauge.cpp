// The skill gauge: every pass that finds lines fills it by the size of the find, and a full
// gauge lights the skill button for one use of the land's skill.

#include <algorithm>

#include "app/globals.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

namespace {

constexpr int kFullGauge = 100;

// The stage record's gain for a find of `cells` cells; the last entry covers six and more.
int gaugeGain(const std::vector<int>& gains, std::size_t cells) {
    if (cells < 3 || gains.empty()) {
        return 0;
    }
    const std::size_t slot = std::min<std::size_t>(cells - 3, 3);
    return slot < gains.size() ? gains[slot] : gains.back();
}

}  // namespace

void GameScene::checkSKillPercent() {
    if (skillGauge == kFullGauge || !stage) {
        return;
    }
    skillGauge =
        std::min(kFullGauge, skillGauge + gaugeGain(stage->skillGaugeGains, matchList.size()));
}

void GameScene::drawSkillGauge() {
    if (!skillBar) {
        glowSKillButton();
        return;
    }
    skillBar->stopAllActions();
    skillBar->runAction(
        kite::Sequence::create(kite::ProgressTo::create(1.0, static_cast<float>(skillGauge)),
                               kite::CallFunc::create([this]() { glowSKillButton(); })));
}

void GameScene::glowSKillButton() {
    if (skillGauge != kFullGauge || skillReady) {
        return;
    }
    globals->playEffect("sound/fx_skill_ready.mp3");
    if (skillButton == nullptr) {
        return;
    }
    const bool tutorialOpen =
        getParent() != nullptr && getParent()->getChildByTag(kTutorialLayerTag) != nullptr;
    if (!tutorialOpen) {
        skillButton->setTouchEnabled(true);
    }
    skillReady = makeEffect("images/game/btn_skill.plist");
    if (!skillReady) {
        // The skill stays usable without its picture: only the glow is missing.
        skillReady = kite::ParticleSystem::create(kite::ParticleConfig{});
    }
    const kite::Size size = skillButton->getContentSize();
    if (skillReady) {
        skillReady->setPosition(size.width * 0.5F, size.height * 0.5F);
        skillButton->addChild(skillReady);
    }
    skillButton->runAction(
        kite::Sequence::create(kite::ScaleTo::create(0.1, 1.1F), kite::ScaleTo::create(0.1, 1.0F)));
    if (skillGlow) {
        skillGlow->runAction(kite::Sequence::create(
            kite::Show::create(), kite::DelayTime::create(0.1), kite::Hide::create()));
    }
}

}  // namespace quibo
