// Where the skills' pictures go and how they pop up.

#include "app/globals.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "stage/on_screen.hpp"
#include "stage/skill_steps.hpp"

namespace quibo::skill {

namespace {

// A popping picture is at its largest when it starts and when it fades.
constexpr float kPopScale = 1.5F;

}  // namespace

// Without a button the result is the zero position; a button without a parent gives its own
// position unconverted.
kite::Vec2 buttonPosition(const GameScene& scene) {
    const kite::Button* button = scene.getSkillButton();
    if (button == nullptr) {
        return {};
    }
    const kite::Node* parent = button->getParent();
    if (parent == nullptr) {
        return button->getPosition();
    }
    // The button's position is in its parent's space, so it goes through world space to reach the
    // scene's.
    return scene.convertToNodeSpace(parent->convertToWorldSpace(button->getPosition()));
}

void popUp(kite::Node& picture, std::function<void()> midway) {
    picture.setScale(kPopScale);
    std::vector<kite::Ptr<kite::Action>> steps{kite::ScaleTo::create(0.3, 1.0F),
                                               kite::DelayTime::create(0.3)};
    // An empty function is left out of the sequence, since calling it would throw.
    if (midway) {
        steps.push_back(kite::CallFunc::create(std::move(midway)));
    }
    steps.push_back(
        kite::Spawn::create(kite::ScaleTo::create(0.3, kPopScale), kite::FadeOut::create(0.3)));
    steps.push_back(kite::RemoveSelf::create());
    picture.runAction(kite::Sequence::create(std::move(steps)));
}

// The parent's hold on the picture keeps the returned reference valid after the local pointer is
// gone.
kite::Node& putOnButton(GameScene& scene, const std::string& frame, int tag) {
    auto picture = frameSprite(frame);
    picture->setTag(tag);
    kite::Button* button = scene.getSkillButton();
    if (button == nullptr) {
        // Without the button the picture still shows where the button would be.
        picture->setPosition(buttonPosition(scene));
        scene.addChild(picture, kPictureZ);
        keepOnScreen(*picture, kPopScale);
        return *picture;
    }
    const kite::Size size = button->getContentSize();
    // A child is placed in the button's own space: on a button of 120 by 100 the picture goes to
    // (60, 40).
    picture->setPosition(size.width * 0.5F, size.height * 0.5F - 10.0F);
    button->addChild(picture, kPictureZ);
    keepOnScreen(*picture, kPopScale);
    return *picture;
}

// Unlike putOnButton, this makes the picture a child of the scene, so it needs the converted
// position.
kite::Node& putAtButton(GameScene& scene, const std::string& frame, int tag) {
    auto picture = frameSprite(frame);
    picture->setTag(tag);
    picture->setPosition(buttonPosition(scene));
    scene.addChild(picture, kPictureZ);
    keepOnScreen(*picture, kPopScale);
    return *picture;
}

kite::Node& putAtCentre(GameScene& scene, const std::string& frame) {
    auto picture = frameSprite(frame);
    const kite::Size win = scene.globals->winSize;
    picture->setPosition(win.width * 0.5F, win.height * 0.5F);
    scene.addChild(picture, kPictureZ);
    keepOnScreen(*picture, kPopScale);
    return *picture;
}

void burstAtButton(GameScene& scene, const kite::Ptr<kite::ParticleSystem>& burst) {
    if (!burst) {
        return;
    }
    // The burst is not told here to remove itself when finished; a caller that wants this sets it
    // first, as drawSkillChangeCount does.
    burst->setPosition(buttonPosition(scene));
    scene.addChild(burst, kPictureZ);
}

// A matching picture 131 high over a sprite 100 high sinks by 15, the half difference of 15.5 cut
// to a whole number; a shorter one gives a negative drop and rises. Opacity is left to the caller.
void placeMatchSprite(PuzzleBlock& block) {
    if (!block.sprite || !block.matchSprite) {
        return;
    }
    // A taller matching picture sinks so that both stand on the cell's floor alike.
    const float drop = static_cast<float>(static_cast<int>(
        (block.matchSprite->getContentSize().height - block.sprite->getContentSize().height) /
        2.0F));
    // Both pictures need the same anchor, or the drop would be measured from different points.
    block.matchSprite->setAnchorPoint(block.sprite->getAnchorPoint());
    block.matchSprite->setPosition(block.sprite->getPosition() - kite::Vec2{0.0F, drop});
    block.matchSprite->setVisible(true);
}

}  // namespace quibo::skill
