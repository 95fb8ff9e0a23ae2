#pragma once
// The director owns the engine's per-run services and runs frames: it drains the main-thread
// queue, advances the scheduler (actions first), switches scenes and draws.

#include <cstdint>
#include <functional>
#include <memory>

#include "kite/base/math.hpp"
#include "kite/base/ref.hpp"
#include "kite/core/action.hpp"
#include "kite/core/event.hpp"
#include "kite/core/scheduler.hpp"

namespace kite {

class Scene;
class TransitionFade;
class Renderer;
class View;

class Director {
  public:
    // The running engine's director, or null when none runs (e.g. after shutdown).
    static Director* getInstance();

    explicit Director(View& view);
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;
    ~Director();

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }
    EventDispatcher& getEventDispatcher() { return events_; }
    View& getView() { return view_; }
    // Null when the engine runs without a renderer.
    Renderer* getRenderer();

    // Starts with the first scene, without transition.
    void runWithScene(Ptr<Scene> scene);
    // Takes effect at the end of the current frame's logic (before drawing); pass a
    // TransitionFade to fade.
    void replaceScene(Ptr<Scene> scene);
    Scene* getRunningScene() const { return running_.get(); }

    // Design-space size of the visible area and its origin.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    // Stopping the animation halts frames (the app is in the background).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // Asks the application to end after the current frame.
    void end() { ending_ = true; }
    bool isEnding() const { return ending_; }

    // One frame of logic with time step dt; draws when `draw` is true and a renderer exists.
    void stepFrame(float dt, bool draw);
    // Draws the running scene now; without present the picture stays readable for a
    // screenshot.
    void drawFrame(bool present = true);
    void setClearColor(Color4B color) { clearColor_ = color; }
    std::uint64_t getFrameCount() const { return frames_; }
    // Total stepped time in seconds.
    double getTotalTime() const { return totalTime_; }

    void setRenderer(Renderer* renderer);

    // Runs once a replaced scene has been let go (after its transition), so whatever only it
    // used can be released; the application frees unused textures there.
    void setSceneReleasedCallback(std::function<void()> callback) {
        sceneReleased_ = std::move(callback);
    }

    // A node drawn above every scene and kept across scene changes (busy indicators, modal
    // host dialogs). It runs while set; its touch listeners should use fixed priorities, since
    // scene-graph order covers the running scene only. Null removes it.
    void setNotificationNode(Ptr<Node> node);
    Node* getNotificationNode() const { return notification_.get(); }

  private:
    friend class TransitionFade;
    // True when it let an outgoing scene go (no transition to hand it to).
    bool applyNextScene();
    // The transition has run; its incoming scene, already entered, becomes the running one.
    void finishTransition(TransitionFade* transition, Ptr<Scene> incoming);

    View& view_;
    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher events_;
    Renderer* renderer_ = nullptr;  // owned by the application
    Ptr<Scene> running_;
    Ptr<Scene> next_;
    Ptr<Scene> retired_;
    Ptr<Node> notification_;  // a finished transition, kept until its own callback has returned
    std::function<void()> sceneReleased_;
    double interval_ = 1.0 / 60.0;
    double totalTime_ = 0.0;
    std::uint64_t frames_ = 0;
    Color4B clearColor_{0, 0, 0, 255};
    bool animating_ = true;
    bool ending_ = false;
};

}  // namespace kite
