#pragma once
// The application: a window (or a headless offscreen surface), the renderer, the director,
// and the frame loop that feeds SDL input to the engine as touches and keys.

#include <cstdint>
#include <memory>
#include <string>

#include "kite/app/view.hpp"
#include "kite/base/math.hpp"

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
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
};

struct ApplicationOptions {
    bool headless = false;     // offscreen: no window, no display, dummy audio
    int windowWidth = 540;     // pixels
    int windowHeight = 1170;
    std::string windowTitle = "kite";
    std::string assetRoot = "."; // where pictures and other assets are read from
    std::uint32_t randomSeed = 0;  // 0 seeds from the clock
};

class Application {
public:
    Application(AppDelegate& delegate, ApplicationOptions options);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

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

private:
    struct Sdl;
    void pumpEvents();
    AppDelegate& delegate_;
    ApplicationOptions options_;
    View view_;
    std::unique_ptr<Sdl> sdl_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<Director> director_;
    bool background_ = false;
};

}  // namespace kite
