/*
 * Holds the running scene and drives each frame: queued main-thread work, the scheduler, scene
 * changes, then drawing. A scene given to replaceScene() waits in next_ until the scheduler's
 * update is over, so a callback can ask for a new scene without its own being torn down under it.
 * A fade takes over the outgoing scene, and finishTransition() later puts the incoming one in its
 * place.
 */
#include "kite/core/director.hpp"

#include "kite/base/main_thread.hpp"
#include "kite/core/node.hpp"
#include "kite/core/renderer.hpp"
#include "kite/core/scene.hpp"
#include "kite/core/view.hpp"

namespace kite {
namespace {
Director* gInstance = nullptr;

void leaveAndCleanUp(Scene& scene) {
    scene.onExitTransitionDidStart();
    scene.onExit();
    scene.cleanup();
}
}  // namespace

Director* Director::getInstance() {
    return gInstance;
}

Director::Director(View& view) : view_(view) {
    gInstance = this;
    // Actions advance as a scheduler entry, so they stand still whenever animating_ is false. Both
    // lambdas capture this, so the destructor unhooks them.
    scheduler_.scheduleUpdate(&actions_, Scheduler::kPrioritySystem,
                              [this](float dt) { actions_.update(dt); });
    events_.setSceneRootProvider([this]() -> Node* { return running_.get(); });
}

Director::~Director() {
    // Scenes leave while the services still exist, so nodes can unregister themselves.
    next_.reset();
    retired_.reset();
    setNotificationNode(nullptr);
    if (running_) {
        // Moved out first, so running_ is already empty while the scene's exit callbacks run.
        Ptr<Scene> last = std::move(running_);
        leaveAndCleanUp(*last);
    }
    events_.setSceneRootProvider({});
    scheduler_.unscheduleAll();
    gInstance = nullptr;
}

Renderer* Director::getRenderer() {
    return renderer_;
}
void Director::setRenderer(Renderer* renderer) {
    renderer_ = renderer;
}

void Director::runWithScene(Ptr<Scene> scene) {
    // Only a first scene enters at once. With one already running the change is queued, and a null
    // scene ends in replaceScene(), which ignores it.
    if (!scene || running_) {
        replaceScene(std::move(scene));
        return;
    }
    running_ = std::move(scene);
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
}

void Director::replaceScene(Ptr<Scene> scene) {
    if (scene) {
        // A second request before the swap replaces the first, whose scene is then never entered
        // by the director.
        next_ = std::move(scene);
    }
}

Size Director::getWinSize() const {
    return view_.getDesignResolutionSize();
}
Size Director::getVisibleSize() const {
    return view_.getVisibleSize();
}
Vec2 Director::getVisibleOrigin() const {
    return view_.getVisibleOrigin();
}

void Director::stepFrame(float dt, bool draw) {
    MainThreadQueue::instance().drain();
    if (animating_) {
        scheduler_.update(dt);
        totalTime_ += dt;
    }
    bool released = retired_ != nullptr;
    // Let go after the scheduler's update has returned, so a transition that finishes during it is
    // not destroyed while its own code is still on the stack.
    retired_.reset();
    // The call stands first so that || cannot skip it.
    released = applyNextScene() || released;
    if (released && sceneReleased_) {
        sceneReleased_();
    }
    ++frames_;
    if (draw) {
        drawFrame(true);
    }
}

bool Director::applyNextScene() {
    if (!next_) {
        return false;
    }
    Ptr<Scene> incoming = std::move(next_);
    Ptr<Scene> outgoing = std::move(running_);
    if (auto* fade = dynamic_cast<TransitionFade*>(incoming.get())) {
        // The transition takes charge of the outgoing scene's exit.
        fade->setOutScene(std::move(outgoing));
        running_ = std::move(incoming);
        running_->onEnter();
        running_->onEnterTransitionDidFinish();
        // Nothing is released yet: the transition now holds the outgoing scene.
        return false;
    }
    const bool released = outgoing != nullptr;
    if (outgoing) {
        // The old scene has fully left before the new one enters.
        leaveAndCleanUp(*outgoing);
    }
    running_ = std::move(incoming);
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
    return released;
}

void Director::finishTransition(TransitionFade* transition, Ptr<Scene> incoming) {
    if (running_.get() != transition || next_) {
        return;  // another replacement already took over
    }
    Ptr<Scene> finished = std::move(running_);
    running_ = std::move(incoming);
    finished->onExit();
    finished->cleanup();
    retired_ = std::move(finished);
}

void Director::setNotificationNode(Ptr<Node> node) {
    if (notification_) {
        notification_->onExit();
        notification_->cleanup();
    }
    notification_ = std::move(node);
    // Passing null just removes the current node.
    if (notification_) {
        notification_->onEnter();
        notification_->onEnterTransitionDidFinish();
    }
}

void Director::drawFrame(bool present) {
    if (renderer_ == nullptr) {
        return;
    }
    renderer_->setDesignToPixels(view_.getScale(), view_.getDesignResolutionSize().height);
    renderer_->beginFrame(clearColor_);
    if (running_) {
        running_->visit(*renderer_, AffineTransform::identity());
    }
    // Visited after the scene, so it is drawn on top and stays in place across scene changes.
    if (notification_) {
        notification_->visit(*renderer_, AffineTransform::identity());
    }
    if (present) {
        renderer_->endFrame();
    } else {
        renderer_->flush();
    }
}

}  // namespace kite
