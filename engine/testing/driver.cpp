/*
 * Runs a headless application frame by frame, so a test decides when time passes and which input
 * arrives. Touches and keys go straight to the event dispatcher, without a window. One Touch is
 * kept for the whole gesture, so press has to come before move, release or cancel. Those four run
 * no frame by themselves, while drag, tap and key also step the application.
 */
#include "kite/testing/driver.hpp"

#include <cmath>

#include "kite/base/log.hpp"
#include "kite/base/random.hpp"
#include "kite/core/director.hpp"
#include "kite/core/renderer.hpp"
#include "kite/core/scene.hpp"

namespace kite::testing {
namespace {

// Without a game, the driver only sets up the design space tests place nodes in.
class BareDelegate : public AppDelegate {
  public:
    // Holds a reference, not a copy, so the options must outlive this delegate.
    explicit BareDelegate(const DriverOptions& options) : options_(options) {}
    bool applicationDidFinishLaunching() override {
        if (Application* app = Application::getInstance()) {
            app->view().setDesignResolutionSize(options_.designWidth, options_.designHeight,
                                                ResolutionPolicy::FixedWidth);
        }
        return true;
    }

  private:
    const DriverOptions& options_;
};

ApplicationOptions applicationOptions(const DriverOptions& options) {
    ApplicationOptions app;
    app.headless = true;
    app.windowWidth = options.windowWidth;
    app.windowHeight = options.windowHeight;
    app.windowTitle = "kite test";
    app.assetRoot = options.assetRoot;
    app.randomSeed = options.seed;
    return app;
}

}  // namespace

struct Driver::Impl {
    // Members are built in the order they are declared: the options first, then the bare delegate
    // that refers to them, then the application that takes one of the two delegates. Reordering
    // them would hand out references to unbuilt objects. The bare delegate is built even when it
    // is not used.
    Impl(DriverOptions o, AppDelegate* delegate)
        : options(std::move(o)),
          bare(options),
          app(delegate != nullptr ? *delegate : bare, applicationOptions(options)) {}

    DriverOptions options;
    BareDelegate bare;
    Application app;
    Touch touch;
};

Driver::Driver(DriverOptions options, AppDelegate* delegate)
    : impl_(std::make_unique<Impl>(std::move(options), delegate)) {
    // A failed start is only logged, so tests that need no picture can still run.
    if (!impl_->app.start()) {
        log("driver: the headless engine did not start; frames run without drawing");
    }
    // A seed of 0 would mean the clock to the application; tests always replay.
    setRandomSeed(impl_->options.seed);
}

Driver::~Driver() = default;

Application& Driver::app() {
    return impl_->app;
}
Director& Driver::director() {
    return impl_->app.director();
}

void Driver::runScene(Ptr<Scene> scene) {
    // Taken before the move empties `scene`; it serves only for the comparison below.
    Scene* wanted = scene.get();
    director().runWithScene(std::move(scene));
    if (director().getRunningScene() != wanted) {
        step();  // a replacement takes effect at the end of a frame
    }
}

Scene* Driver::scene() const {
    return impl_->app.director().getRunningScene();
}

void Driver::step() {
    step(impl_->options.frameTime);
}
void Driver::step(float dt) {
    impl_->app.step(dt, false);
}

void Driver::stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        step();
    }
}

// Time is rounded up to whole frames: at 1/60, 0.51 s is 30.6 frames and runs 31, while 0 s runs
// none.
void Driver::advance(double seconds) {
    const double frame = impl_->options.frameTime;
    // Tolerance so 0.5 s at 1/60 is 30 frames, not 31 from rounding.
    const auto frames = static_cast<int>(std::ceil(seconds / frame - 1e-6));
    stepFrames(frames);
}

void Driver::press(Vec2 design) {
    // Every press starts the same Touch again with 0 as its first argument, so the driver plays
    // one finger at a time.
    impl_->touch.begin(0, design);
    director().getEventDispatcher().dispatchTouch(TouchPhase::Began, impl_->touch);
}

void Driver::move(Vec2 design) {
    impl_->touch.moveTo(design);
    director().getEventDispatcher().dispatchTouch(TouchPhase::Moved, impl_->touch);
}

void Driver::release(Vec2 design) {
    impl_->touch.moveTo(design);
    director().getEventDispatcher().dispatchTouch(TouchPhase::Ended, impl_->touch);
}

// No position is given: the touch is cancelled where the last press or move left it.
void Driver::cancel() {
    director().getEventDispatcher().dispatchTouch(TouchPhase::Cancelled, impl_->touch);
}

void Driver::drag(Vec2 from, Vec2 to, int steps) {
    press(from);
    step();
    // Fewer than one step still makes one move. With 4 steps from x = 0 to x = 100 the moves go to
    // 25, 50, 75 and 100, so the release happens where the last move ended. Counting the frames
    // after the press and the release, that drag takes 6 frames.
    const int moves = steps < 1 ? 1 : steps;
    for (int i = 1; i <= moves; ++i) {
        move(Vec2::lerp(from, to, static_cast<float>(i) / static_cast<float>(moves)));
        step();
    }
    release(to);
    step();
}

void Driver::tap(Vec2 design) {
    press(design);
    step();
    release(design);
    step();
}

void Driver::key(KeyCode code) {
    // Down and up are both sent before the frame runs, so no frame passes with the key held.
    director().getEventDispatcher().dispatchKey(code, true);
    director().getEventDispatcher().dispatchKey(code, false);
    step();
}

// Each name is searched for among all descendants of the node found so far, so "menu/ok" also
// matches an "ok" several levels below "menu". Empty names are skipped, which makes "/menu//ok"
// the same path. An empty path gives the running scene; a name that is not found, or no scene at
// all, gives null.
Node* Driver::find(std::string_view path) const {
    Node* node = scene();
    while (node != nullptr && !path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (!name.empty()) {
            node = node->findDescendantByName(name);
        }
    }
    return node;
}

bool Driver::screenshot(const std::string& path) {
    Renderer* renderer = impl_->app.renderer();
    if (renderer == nullptr) {
        log("driver: no renderer, so no screenshot");
        return false;
    }
    renderer->setPixelOffset(impl_->app.view().getViewportOffset());
    // Draws a frame for the picture, so changes made since the last step are in it.
    director().drawFrame(false);
    return renderer->saveScreenshot(path);
}

}  // namespace kite::testing
