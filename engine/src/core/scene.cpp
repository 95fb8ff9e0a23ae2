/*
 * Sizes scenes and layers to the visible area and fades from one scene to another through a solid
 * color. The transition is itself a scene: onEnter starts the incoming scene and turns input off,
 * update counts the time, and finish ends the outgoing scene, turns input on and reports to the
 * director. Meanwhile visit draws one of the two scenes under a quad of varying opacity.
 */
#include "kite/core/scene.hpp"

#include <algorithm>

#include "kite/core/director.hpp"
#include "kite/core/renderer.hpp"

namespace kite {
namespace {

Size visibleSize() {
    Director* director = Director::getInstance();
    return director != nullptr ? director->getVisibleSize() : Size{};
}

void makeFullScreen(Node& node) {
    node.setIgnoreAnchorPointForPosition(true);
    node.setAnchorPoint({0.5F, 0.5F});
    node.setContentSize(visibleSize());
}

}  // namespace

Scene::Scene() {
    makeFullScreen(*this);
}

Layer::Layer() {
    makeFullScreen(*this);
}

// A negative duration becomes 0, which ends the fade on the first update.
TransitionFade::TransitionFade(float duration, Ptr<Scene> incoming, Color3B color)
    : in_(std::move(incoming)), duration_(std::max(duration, 0.0F)), color_(color) {}

TransitionFade::~TransitionFade() = default;

void TransitionFade::setOutScene(Ptr<Scene> outgoing) {
    out_ = std::move(outgoing);
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    scheduleUpdate();
    if (Director* director = Director::getInstance()) {
        // No input reaches either scene while they swap.
        director->getEventDispatcher().setEnabled(false);
    }
    if (out_) {
        out_->onExitTransitionDidStart();
    }
    if (in_) {
        in_->onEnter();
    }
}

void TransitionFade::onExit() {
    Scene::onExit();
    // After finish the incoming scene carries on without the transition, so it must not be taken
    // down here.
    if (!finished_) {
        // Replaced before it ended: both scenes leave with it.
        finished_ = true;
        if (out_) {
            out_->onExit();
            out_->cleanup();
        }
        if (in_) {
            in_->onExitTransitionDidStart();
            in_->onExit();
            in_->cleanup();
        }
        if (Director* director = Director::getInstance()) {
            director->getEventDispatcher().setEnabled(true);
        }
    }
}

void TransitionFade::update(float dt) {
    if (finished_) {
        return;
    }
    elapsed_ += dt;
    if (elapsed_ + 1e-6F >= duration_) {
        finish();
    }
}

void TransitionFade::finish() {
    // Set before the calls below, so an onExit they lead to won't shut down the incoming scene.
    finished_ = true;
    unscheduleUpdate();
    if (out_) {
        out_->onExit();
        out_->cleanup();
        out_.reset();
    }
    Director* director = Director::getInstance();
    if (director != nullptr) {
        director->getEventDispatcher().setEnabled(true);
    }
    if (in_) {
        in_->onEnterTransitionDidFinish();
    }
    if (director != nullptr) {
        director->finishTransition(this, in_);
    }
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    const float half = duration_ * 0.5F;
    const bool firstHalf = elapsed_ < half;
    Scene* shown = firstHalf ? out_.get() : in_.get();
    if (shown != nullptr) {
        shown->visit(renderer, parentTransform);
    }
    float cover = 1.0F;
    if (half > 0.0F) {
        // For a 1 s fade, cover is 0.5 (alpha 128) at both 0.25 s and 0.75 s, and 1 at 0.5 s,
        // which hides the switch. A zero duration skips the division and stays fully covered.
        cover = firstHalf ? elapsed_ / half : 1.0F - (elapsed_ - half) / half;
    }
    cover = std::clamp(cover, 0.0F, 1.0F);
    const Size size = visibleSize();
    renderer.drawQuad(nullptr, parentTransform, Rect{0, 0, size.width, size.height},
                      Rect{0, 0, 1, 1},
                      Color4B{color_, static_cast<std::uint8_t>(cover * 255.0F + 0.5F)});
}

}  // namespace kite
