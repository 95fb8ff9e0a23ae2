#pragma once
// The application: a window (or a headless offscreen surface), the renderer, the director,
// and the frame loop that feeds SDL input to the engine as touches and keys.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kite/base/math.hpp"
#include "kite/core/event.hpp"
#include "kite/core/view.hpp"

union SDL_Event;

namespace kite {

class Director;
class Renderer;
class TextureCache;

struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
    int multisamplingCount = 0;
};

// What the game implements; the application calls it.
class AppDelegate {
  public:
    virtual ~AppDelegate() = default;
    virtual SurfaceAttributes surfaceAttributes() { return {}; }
    virtual bool applicationDidFinishLaunching() = 0;
    // Pictures the first scene will show, decoded while the window comes up (asked once the
    // asset root is set, before the window exists); none by default.
    virtual std::vector<std::string> picturesToDecodeEarly() { return {}; }
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
};

struct ApplicationOptions {
    bool headless = false;  // offscreen: no window, no display, dummy audio
    int windowWidth = 540;  // pixels
    int windowHeight = 1170;
    std::string windowTitle = "kite";
    std::string assetRoot = ".";   // where pictures and other assets are read from
    std::uint32_t randomSeed = 0;  // 0 seeds from the clock
};

class Application {
  public:
    Application(AppDelegate& delegate, ApplicationOptions options);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    // The application alive now, or null.
    static Application* getInstance();

    // Starts SDL and the engine and calls applicationDidFinishLaunching. False on failure
    // (with a log line saying why).
    bool start();
    // Runs frames until the director ends; returns the process exit code.
    int run();
    // Processes pending SDL events (input, window) then steps one frame of dt.
    void step(float dt, bool draw);

    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return background_; }

    // The window name given when the render view was created ("" before).
    const std::string& windowTitle() const;
    void setWindowTitle(const std::string& title);
    Director& director();
    View& view() { return view_; }
    Renderer* renderer();
    TextureCache& textureCache();
    const ApplicationOptions& options() const { return options_; }

    // Typed text goes to the focused edit box: the hook (the ui module's routeSdlTextEvent
    // unless replaced) sees text, composition and key events before the engine does;
    // returning true keeps the event from becoming a key press.
    using TextInputHook = std::function<bool(const SDL_Event&)>;
    void setTextInputHook(TextInputHook hook) { textInputHook_ = std::move(hook); }
    // Told when the application goes to the background (true) or comes back (false), after
    // the delegate. Without a hook, the process-wide AudioEngine pauses and resumes.
    using BackgroundHook = std::function<void(bool background)>;
    void setBackgroundHook(BackgroundHook hook) { backgroundHook_ = std::move(hook); }

    // Feeds one SDL event to the engine as the frame loop does (input, window changes).
    void handleEvent(const SDL_Event& event);

    // True once a frame was presented while no asynchronous picture load was outstanding:
    // the first screen is on display with all its pictures. Noted in the log when it happens.
    bool firstCompleteFramePresented() const { return firstCompleteFrame_; }

  private:
    struct Sdl;
    void pumpEvents();
    bool createWindowAndRenderer();
    void syncRenderer();
    void pointer(TouchPhase phase, Vec2 pixel);
    // A touch in progress when the window loses the pointer ends as cancelled.
    void cancelActiveTouch();
    void handleWindowEvent(const SDL_Event& event);
    void handleKey(const SDL_Event& event);
    void handleFinger(const SDL_Event& event);
    void forceRedraw();
    void stepAndDraw(float dt, bool draw);
    AppDelegate& delegate_;
    ApplicationOptions options_;
    View view_;
    std::unique_ptr<Sdl> sdl_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<Director> director_;
    std::string title_;
    TextInputHook textInputHook_;
    BackgroundHook backgroundHook_;
    Touch touch_;
    std::int64_t finger_ = 0;  // the SDL finger that owns the touch
    bool started_ = false;
    bool quit_ = false;
    bool mouseDown_ = false;
    bool fingerDown_ = false;
    bool background_ = false;
    bool firstCompleteFrame_ = false;
};

}  // namespace kite
