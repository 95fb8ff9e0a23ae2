// The engine's demo: a coloured background, a spinning and a gliding picture, and taps that
// move the glider, leave a fading mark and count up. Runs in a window, or headless to a screenshot:
//   kite_demo [--frames N] [--screenshot out.png]
//   kite_demo --headless --screenshot out.png [--frames N]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kite/app/application.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/core/director.hpp"
#include "kite/core/renderer.hpp"
#include "kite/core/scene.hpp"
#include "kite/core/texture.hpp"
#include "kite/gfx/label_atlas.hpp"
#include "kite/gfx/layer_color.hpp"
#include "kite/gfx/sprite.hpp"
#include "seven_segment.hpp"

namespace {

using namespace kite;

// What the command line asks for. In headless mode parse() insists on a screenshot path; in a
// window it is optional.
struct DemoOptions {
    bool headless = false;
    std::string screenshot;
    int frames = -1;  // -1: until the window closes (windowed), 30 (headless)
};

// Layout coordinates, independent of the window: main() opens 450 x 800, which has the same 9:16
// shape.
constexpr float kDesignWidth = 720.0F;
constexpr float kDesignHeight = 1280.0F;

// A small picture made in memory, so the demo needs no asset files: a ring on a clear ground.
Ptr<Texture> makeRingTexture(Renderer& renderer, Color4B color) {
    constexpr int kSize = 64;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        log("demo: no surface: %s", SDL_GetError());
        return {};
    }
    SDL_LockSurface(surface);
    for (int y = 0; y < kSize; ++y) {
        // Rows are found through the pitch, since SDL may pad them beyond width times four bytes.
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < kSize; ++x) {
            // Distances are doubled to stay in whole numbers, because the centre lies between
            // pixels 31 and 32: x = 31 gives -1 and x = 32 gives 1. The limits below are therefore
            // diameters: the ring runs from 16 to 32 pixels from the centre, and the dot reaches
            // about 5.
            const int dx = 2 * x - kSize + 1;
            const int dy = 2 * y - kSize + 1;
            const int d2 = dx * dx + dy * dy;
            // A gap on the right side makes the spin visible.
            const bool gap = dx > 0 && dy > -kSize / 3 && dy < kSize / 3;
            const bool ring = d2 < kSize * kSize && d2 > (kSize / 2) * (kSize / 2) && !gap;
            const bool dot = d2 < (kSize / 6) * (kSize / 6);
            row[x] = ring || dot ? SDL_MapRGBA(surface->format, color.r, color.g, color.b, 255)
                                 : SDL_MapRGBA(surface->format, 0, 0, 0, 0);
        }
    }
    SDL_UnlockSurface(surface);
    auto texture =
        Texture::createFromSurface(renderer, surface, PixelFormat::RGBA8888, "demo ring");
    // Freed whether or not the texture could be made; the caller sees a failure as an empty
    // pointer.
    SDL_FreeSurface(surface);
    return texture;
}

// The demo's scene and what a tap does to it. The scene and its moving parts exist only after
// applicationDidFinishLaunching() has succeeded, so tap() must not be called before that.
class DemoGame : public AppDelegate {
  public:
    explicit DemoGame(const DemoOptions& options) : options_(options) {}

    bool applicationDidFinishLaunching() override {
        Application* app = Application::getInstance();
        // Set before the scene is built, because buildScene() places everything by the visible
        // size that follows from it.
        app->view().setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                            ResolutionPolicy::FixedWidth);
        if (app->renderer() == nullptr) {
            return false;
        }
        // The pictures come before the scene, whose sprites and counter are created from them. If
        // one is missing the launch is refused.
        ring_ = makeRingTexture(*app->renderer(), Color4B{255, 210, 60, 255});
        mark_ = makeRingTexture(*app->renderer(), Color4B{120, 230, 255, 255});
        digits_ = demo::makeDigitAtlas(*app->renderer());
        if (!ring_ || !mark_ || !digits_) {
            return false;
        }
        app->director().runWithScene(buildScene(app->director()));
        if (options_.frames > 0 && !options_.headless) {  // headless counts its own frames
            // Has to follow runWithScene(), whose argument is what fills scene_. The frame count
            // is turned into a delay at 60 frames a second: 120 frames end the demo after 2
            // seconds, however many were really drawn.
            scene_->schedule([](float) { Director::getInstance()->end(); }, 0.0F, 0,
                             static_cast<float>(options_.frames) / 60.0F, "demo end");
        }
        return true;
    }

    // Where a tap lands: the glider goes there and a mark fades out.
    void tap(Vec2 at) {
        counter_->setString(std::to_string(++taps_));
        // Also ends the endless gliding from buildScene(), which would otherwise keep pulling
        // against the move. After its first tap the glider rests wherever it was last sent.
        glider_->stopAllActions();
        glider_->runAction(MoveTo::create(0.4, at));
        auto mark = Sprite::create(mark_);
        mark->setPosition(at);
        mark->setScale(0.5F);
        // Order 5 puts the mark above the spinner (1), the glider (2) and the counter (3).
        scene_->addChild(mark, 5);
        // Growing and fading run together for 0.6 s, and then the mark removes itself. Without
        // that last step each tap would leave an invisible sprite in the scene.
        mark->runAction(Sequence::create(
            Spawn::create(ScaleTo::create(0.6, 2.0F), FadeOut::create(0.6)), RemoveSelf::create()));
    }

  private:
    // Creates the scene, keeps it and the parts that tap() changes in members, and hooks up the
    // input. Positions are fractions of the visible size, so the layout follows the window's
    // shape.
    Ptr<Scene> buildScene(Director& director) {
        scene_ = Scene::create();
        const Size size = director.getVisibleSize();
        scene_->addChild(LayerColor::create(Color4B{30, 40, 90, 255}));
        auto band = LayerColor::create(Color4B{60, 140, 90, 255}, size.width, size.height * 0.25F);
        scene_->addChild(band);

        auto spinner = Sprite::create(ring_);
        spinner->setPosition(size.width * 0.5F, size.height * 0.65F);
        spinner->setScale(3.0F);
        // A full turn every 2 seconds.
        spinner->runAction(RepeatForever::create(RotateBy::create(2.0, 360.0F)));
        scene_->addChild(spinner, 1);

        // The last argument is the character of the atlas's first picture, so the strings shown
        // must stay within the digits; tap() sets nothing but whole numbers.
        counter_ = LabelAtlas::create("0", digits_, demo::kDigitWidth, demo::kDigitHeight, '0');
        counter_->setAnchorPoint({0.5F, 0.5F});
        counter_->setScale(4.0F);
        counter_->setPosition(size.width * 0.5F, size.height * 0.9F);
        scene_->addChild(counter_, 3);

        glider_ = Sprite::create(ring_);
        glider_->setPosition(size.width * 0.25F, size.height * 0.35F);
        glider_->setScale(1.5F);
        glider_->setColor(Color3B{255, 120, 120});
        // The two moves are relative and cancel out, so the path does not drift: at a width of 720
        // the glider goes from 180 to 540 and back, one second each way.
        glider_->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(1.0, Vec2{size.width * 0.5F, 0}),
                             MoveBy::create(1.0, Vec2{-size.width * 0.5F, 0}))));
        scene_->addChild(glider_, 2);

        auto touches = EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [](Touch&) { return true; };
        // Reacts when the finger lifts, at the place where it lifts. The listener holds a plain
        // pointer to this object, which therefore has to outlive it.
        touches->onTouchEnded = [this](Touch& t) { tap(t.getLocation()); };
        director.getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, scene_.get());

        auto keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [](KeyCode code) {
            if (code == KeyCode::Back) {
                Director::getInstance()->end();
            }
        };
        director.getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, scene_.get());
        return scene_;
    }

    // A reference, not a copy: the options given to the constructor must live at least as long as
    // the game.
    const DemoOptions& options_;
    Ptr<Texture> ring_;
    Ptr<Texture> mark_;
    Ptr<Scene> scene_;
    Ptr<Texture> digits_;
    Ptr<Sprite> glider_;
    Ptr<LabelAtlas> counter_;
    int taps_ = 0;
};

// Reads the options into `out`, which may be partly filled when this returns false. An unknown
// option is refused, and so is one whose value is missing, because it falls through to the last
// branch.
bool parse(int argc, char** argv, DemoOptions& out) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--screenshot" && hasValue) {
            out.screenshot = argv[++i];
        } else if (arg == "--frames" && hasValue) {
            char* end = nullptr;
            const long frames = std::strtol(argv[++i], &end, 10);
            // The range check also catches an empty value, which reads as 0, and a number too
            // large for long, which strtol clamps to the largest long.
            if (end == nullptr || *end != '\0' || frames < 1 || frames > 1000000) {
                return false;
            }
            out.frames = static_cast<int>(frames);
        } else {
            return false;
        }
    }
    // A headless run has nothing to show but its picture, so it needs a path for it.
    return !out.headless || !out.screenshot.empty();
}

// Gives the process's exit code: 0 once the picture is written, 1 when there is no renderer or
// saving fails.
int saveScreenshot(Application& app, const DemoOptions& options) {
    Renderer* renderer = app.renderer();
    if (renderer == nullptr) {
        return 1;
    }
    // Draws the current state once more, so the picture shows the scene as the last step left it.
    app.director().drawFrame(false);
    if (!renderer->saveScreenshot(options.screenshot)) {
        return 1;
    }
    log("demo: wrote %s after %llu frames", options.screenshot.c_str(),
        static_cast<unsigned long long>(app.director().getFrameCount()));
    return 0;
}

// Headless: a fixed number of stepped frames with one tap in the middle, then a picture.
int runHeadless(Application& app, DemoGame& game, const DemoOptions& options) {
    const int frames = options.frames > 0 ? options.frames : 30;
    for (int i = 0; i < frames; ++i) {
        // The tap comes after a third of the frames. With the default 30 it lands before step 10
        // and leaves 20 steps, about 0.33 s, so the picture catches the glider on its way and the
        // mark half faded. With 90 frames a full second is left, and both actions are over.
        if (i == frames / 3) {
            game.tap({kDesignWidth * 0.7F, kDesignHeight * 0.4F});
        }
        // The time step is fixed and not taken from a clock, so the same frame count always
        // advances the scene by the same amount.
        app.step(1.0F / 60.0F, false);
    }
    return saveScreenshot(app, options);
}

}  // namespace

int main(int argc, char** argv) {
    DemoOptions options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: kite_demo [--frames N] [--screenshot out.png]\n"
                     "       kite_demo --headless --screenshot out.png [--frames N]\n");
        return 2;
    }
    DemoGame game(options);
    ApplicationOptions appOptions;
    appOptions.headless = options.headless;
    appOptions.windowWidth = 450;
    appOptions.windowHeight = 800;
    appOptions.windowTitle = "kite demo";
    // A fixed seed, so random numbers drawn from the engine repeat from run to run.
    appOptions.randomSeed = 1;
    kite::Application app(game, appOptions);
    if (!app.start()) {
        return 1;
    }
    if (options.headless) {
        return runHeadless(app, game, options);
    }
    const int code = app.run();
    // A screenshot in window mode is taken after the loop has ended, and only if it ended without
    // an error; otherwise the loop's own code is passed on.
    return code == 0 && !options.screenshot.empty() ? saveScreenshot(app, options) : code;
}
