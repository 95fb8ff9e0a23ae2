#include "kite/app/application.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "kite/audio/audio_engine.hpp"
#include "kite/base/heap.hpp"
#include "kite/base/log.hpp"
#include "kite/base/random.hpp"
#include "kite/core/director.hpp"
#include "kite/core/renderer.hpp"
#include "kite/files/files.hpp"
#include "kite/gfx/picture_prefetch.hpp"
#include "kite/gfx/texture_cache.hpp"
#include "kite/ui/sdl_text_input.hpp"
#include "software_gl.hpp"

namespace kite {
namespace {

Application* gApplication = nullptr;

std::uint32_t clockSeed() {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(ticks) ^ static_cast<std::uint32_t>(ticks >> 32);
}

// Sleeps until the next frame is due, also when the frame drew nothing. Each deadline is one
// interval after the last, so the rate holds even though sleeps are whole milliseconds.
void sleepUntilDue(Uint64& due, Uint64 interval) {
    const Uint64 now = SDL_GetPerformanceCounter();
    due += interval;
    if (due + interval < now) {
        due = now;  // far behind (a stall, a slow frame): start counting again from now
        return;
    }
    if (due > now) {
        const Uint64 ms = (due - now) * 1000U / SDL_GetPerformanceFrequency();
        if (ms > 0) {
            SDL_Delay(static_cast<Uint32>(ms));
        }
    }
}

void applySurfaceAttributes(const SurfaceAttributes& a) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.multisamplingCount > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.multisamplingCount);
}

}  // namespace

// SDL's own objects, released in reverse order of creation after the engine let go of them.
struct Application::Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool initialised = false;

    Sdl() = default;
    Sdl(const Sdl&) = delete;
    Sdl& operator=(const Sdl&) = delete;
    ~Sdl() {
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        if (initialised) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            // Sound belongs to the audio module, which may outlive the window.
            if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
                SDL_Quit();
            }
        }
    }
};

Application* Application::getInstance() {
    return gApplication;
}

Application::Application(AppDelegate& delegate, ApplicationOptions options)
    : delegate_(delegate),
      options_(std::move(options)),
      sdl_(std::make_unique<Sdl>()),
      director_(std::make_unique<Director>(view_)),
      textInputHook_(routeSdlTextEvent) {
    view_.setFrameSize(
        {static_cast<float>(options_.windowWidth), static_cast<float>(options_.windowHeight)});
    gApplication = this;
}

Application::~Application() {
    // Scenes leave first, while textures and the renderer they point at still exist.
    director_.reset();
    textures_.reset();
    renderer_.reset();
    sdl_.reset();
    if (gApplication == this) {
        gApplication = nullptr;
    }
}

bool Application::start() {
    if (started_) {
        return true;
    }
    if (sdl_->initialised) {
        log("app: start() again after a failed start; make a new application instead");
        return false;
    }
    if (options_.headless) {
        // No display and no sound card: render offscreen through EGL, play into nothing.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    Files::instance().setAssetRoot(options_.assetRoot);
    if (!options_.headless) {
        // The first screen's pictures decode while SDL and the window start.
        prefetchPictures(delegate_.picturesToDecodeEarly());
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("app: SDL could not start: %s", SDL_GetError());
        return false;
    }
    sdl_->initialised = true;
    // Typed text flows only while an edit box is being edited (no stray IME windows).
    SDL_StopTextInput();
    useSdlTextInput();
    if (!createWindowAndRenderer()) {
        return false;
    }
    setRandomSeed(options_.randomSeed != 0 ? options_.randomSeed : clockSeed());
    if (!delegate_.applicationDidFinishLaunching()) {
        log("app: the game did not finish launching");
        return false;
    }
    started_ = true;
    syncRenderer();
    return true;
}

bool Application::createWindowAndRenderer() {
    const Uint32 flags =
        SDL_WINDOW_RESIZABLE | (options_.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    applySurfaceAttributes(delegate_.surfaceAttributes());
    title_ = options_.windowTitle;
    auto open = [&](Uint32 extra) {
        return SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options_.windowWidth, options_.windowHeight, flags | extra);
    };
    // Where OpenGL could only rasterize in software, SDL's own renderer is lighter and no slower.
    const bool software = !options_.headless && detail::softwareGlExpected();
    sdl_->window = open(software ? 0 : SDL_WINDOW_OPENGL);
    if (sdl_->window == nullptr && !software) {
        // Some drivers offer no surface with the asked-for buffers; take their default.
        log("app: window with the asked-for surface failed (%s); trying defaults", SDL_GetError());
        SDL_GL_ResetAttributes();
        sdl_->window = open(SDL_WINDOW_OPENGL);
    }
    if (sdl_->window == nullptr) {
        // No OpenGL at all (no EGL offscreen): the software renderer still draws.
        log("app: no OpenGL window (%s); drawing in software", SDL_GetError());
        sdl_->window = open(0);
    }
    if (sdl_->window == nullptr) {
        log("app: no window: %s", SDL_GetError());
        title_.clear();
        return false;
    }
    sdl_->renderer =
        software ? detail::createSoftwareRenderer(sdl_->window) : createBestRenderer(sdl_->window);
    if (!software && !options_.headless && detail::drawsThroughSoftwareGl(sdl_->renderer)) {
        SDL_DestroyRenderer(sdl_->renderer);
        SDL_DestroyWindow(sdl_->window);
        sdl_->window = open(0);
        sdl_->renderer =
            sdl_->window != nullptr ? detail::createSoftwareRenderer(sdl_->window) : nullptr;
    }
    if (sdl_->renderer == nullptr) {
        return false;
    }
    renderer_ = std::make_unique<Renderer>(sdl_->renderer);
    textures_ = std::make_unique<TextureCache>(*renderer_);
    director_->setRenderer(renderer_.get());
    // Pictures only the left scene showed go with it, and so does the heap they took.
    director_->setSceneReleasedCallback([this] {
        textures_->removeUnusedTextures();
        releaseFreedHeap();
    });
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdl_->window, &width, &height);
    view_.setFrameSize({static_cast<float>(width), static_cast<float>(height)});
    return true;
}

void Application::syncRenderer() {
    if (renderer_) {
        renderer_->setPixelOffset(view_.getViewportOffset());
    }
}

int Application::run() {
    if (!started_) {
        log("app: run() before a successful start()");
        return 1;
    }
    quit_ = false;  // a quit ended the previous run only
    const auto frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    Uint64 due = last;
    while (!quit_ && !director_->isEnding()) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        // A stall (a debugger, a dragged window) must not turn into one giant step.
        const double dt = std::clamp(static_cast<double>(frameStart - last) / frequency, 0.0, 0.25);
        last = frameStart;
        pumpEvents();
        if (quit_ || director_->isEnding()) {
            break;
        }
        if (background_) {
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        syncRenderer();
        stepAndDraw(static_cast<float>(dt), !options_.headless);
        sleepUntilDue(due, static_cast<Uint64>(director_->getAnimationInterval() * frequency));
    }
    return 0;
}

void Application::step(float dt, bool draw) {
    pumpEvents();
    syncRenderer();
    stepAndDraw(dt, draw);
}

void Application::stepAndDraw(float dt, bool draw) {
    director_->stepFrame(dt, draw);
    if (!draw || firstCompleteFrame_ || !renderer_ || renderer_->framesPresented() == 0 ||
        (textures_ && textures_->pendingAsyncLoads() > 0)) {
        return;
    }
    firstCompleteFrame_ = true;
    log("app: first complete frame presented, %u ms after the engine started", SDL_GetTicks());
}

void Application::pumpEvents() {
    if (!sdl_->initialised) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handleEvent(event);
    }
}

void Application::enterBackground() {
    if (background_) {
        return;
    }
    background_ = true;
    cancelActiveTouch();
    director_->stopAnimation();
    delegate_.applicationDidEnterBackground();
    if (backgroundHook_) {
        backgroundHook_(true);
    } else {
        AudioEngine::instance().pauseAll();
    }
}

void Application::enterForeground() {
    if (!background_) {
        return;
    }
    background_ = false;
    delegate_.applicationWillEnterForeground();
    if (backgroundHook_) {
        backgroundHook_(false);
    } else {
        AudioEngine::instance().resumeAll();
    }
    director_->startAnimation();
}

const std::string& Application::windowTitle() const {
    return title_;
}

void Application::setWindowTitle(const std::string& title) {
    options_.windowTitle = title;
    if (sdl_->window != nullptr) {
        title_ = title;
        SDL_SetWindowTitle(sdl_->window, title_.c_str());
    }
}

Director& Application::director() {
    return *director_;
}
Renderer* Application::renderer() {
    return renderer_.get();
}

TextureCache& Application::textureCache() {
    if (!textures_) {
        // Only reachable when start() failed, which the caller was told about.
        log("app: the texture cache is used before the renderer exists");
        std::abort();
    }
    return *textures_;
}

}  // namespace kite
