/*
 * Drives a headless application with SDL events put on SDL's own queue and checks what comes out
 * at the engine's end. The fixture's listeners turn touches and key presses into strings in one
 * log, so a test pushes its events, calls driver.step() to have them handled, and compares the
 * whole log, which also catches events that should have been dropped. Launch and background calls
 * are recorded by the delegate instead. The last two tests build their own application or driver,
 * because they need a failing launch or a changed environment before start-up.
 */
#include "kite/app/application.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kite/base/random.hpp"
#include "kite/core/director.hpp"
#include "kite/core/renderer.hpp"
#include "kite/core/scene.hpp"
#include "kite/testing/driver.hpp"
#include "kite/ui/edit_box.hpp"

namespace kite {
namespace {

// A game that records the life-cycle calls the application makes.
class RecordingDelegate : public AppDelegate {
  public:
    // Sets the design size the expected coordinates below depend on: 600 pixels across 1200 units
    // gives a scale of 0.5, and 1300 / 0.5 = 2600 units of height.
    bool applicationDidFinishLaunching() override {
        ++launches;
        Application::getInstance()->view().setDesignResolutionSize(1200, 2600,
                                                                   ResolutionPolicy::FixedWidth);
        return launchResult;
    }
    void applicationDidEnterBackground() override { calls.emplace_back("background"); }
    void applicationWillEnterForeground() override { calls.emplace_back("foreground"); }

    int launches = 0;
    // Set to false before start() to play a game that refuses to launch.
    bool launchResult = true;
    std::vector<std::string> calls;
};

// The headless application on a 600x1300 window: one pixel is two design units.
class ApplicationTest : public ::testing::Test {
  protected:
    ApplicationTest() {
        driver.runScene(Scene::create());
        auto listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch& t) { return record("began", t); };
        listener->onTouchMoved = [this](Touch& t) { record("moved", t); };
        listener->onTouchEnded = [this](Touch& t) { record("ended", t); };
        listener->onTouchCancelled = [this](Touch& t) { record("cancelled", t); };
        events().addEventListenerWithFixedPriority(listener, -1);
        auto keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode code) {
            log.push_back(code == KeyCode::Back ? "back" : "key");
        };
        events().addEventListenerWithFixedPriority(keys, -1);
    }

    // Gives true for the began listener to return; the other three listeners drop the value.
    bool record(const char* phase, const Touch& t) {
        const Vec2 p = t.getLocation();
        // The casts cut off fractions, so a result of 1949.9 would be logged as 1949. The tests
        // use positions that map to whole units.
        log.push_back(std::string(phase) + " " + std::to_string(static_cast<int>(p.x)) + "," +
                      std::to_string(static_cast<int>(p.y)));
        return true;
    }

    EventDispatcher& events() { return driver.director().getEventDispatcher(); }

    // Fills the union member that belongs to the type, as motion and button events lay out x and y
    // differently. `button` is ignored for a motion. The motion's own button state stays 0, so
    // whether a move belongs to a touch can be told only from the button events pushed before it.
    static void pushMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative value on error. A failed ASSERT leaves this helper, not the test that called
        // it.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // SDL takes a non-const pointer but copies the event into its queue, so callers may change and
    // push the same event again.
    static void push(const SDL_Event& e) {
        ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&e)), 1);
    }

    // Declared before the driver, which is handed its address, so that it is built first and
    // destroyed after it.
    RecordingDelegate game;
    testing::Driver driver{{}, &game};
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Pixels double and y turns over: (150, 325) gives 150 * 2 = 300 and (1300 - 325) * 2 = 1950. The
// release at the bottom edge, y = 1300, gives 0. The right button leaves no entry.
TEST_F(ApplicationTest, LeftMouseBecomesATouchInDesignSpace) {
    pushMouse(SDL_MOUSEMOTION, 10, 10);  // not pressed: no touch
    pushMouse(SDL_MOUSEBUTTONDOWN, 150, 325);
    pushMouse(SDL_MOUSEMOTION, 160, 325);
    pushMouse(SDL_MOUSEBUTTONUP, 300, 1300);
    pushMouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_BUTTON_RIGHT);
    pushMouse(SDL_MOUSEMOTION, 10, 10);  // released: no touch
    driver.step();
    EXPECT_EQ(log, (Log{"began 300,1950", "moved 320,1950", "ended 600,0"}));
}

// The cancel carries the touch's last position, since a focus event has none of its own. The later
// button release must not add an "ended" after it.
TEST_F(ApplicationTest, LosingTheWindowMidTouchCancelsIt) {
    pushMouse(SDL_MOUSEBUTTONDOWN, 150, 325);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    pushMouse(SDL_MOUSEMOTION, 160, 325);  // the touch is over: no move
    pushMouse(SDL_MOUSEBUTTONUP, 160, 325);
    driver.step();
    EXPECT_EQ(log, (Log{"began 300,1950", "cancelled 300,1950"}));
}

TEST_F(ApplicationTest, FirstFingerBecomesTheTouchAndOthersAreIgnored) {
    SDL_Event e{};
    e.tfinger.touchId = 1;
    // SDL gives finger positions as fractions of the window, not pixels: 0.5, 0.5 is pixel 300,
    // 650 and so 600, 1300 in design units. The lift at 0.25, 0.0 is the top edge, hence 300,
    // 2600.
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    };
    finger(SDL_FINGERDOWN, 7, 0.5F, 0.5F);
    finger(SDL_FINGERDOWN, 8, 0.1F, 0.1F);
    finger(SDL_FINGERMOTION, 8, 0.2F, 0.2F);
    finger(SDL_FINGERUP, 7, 0.25F, 0.0F);
    driver.step();
    EXPECT_EQ(log, (Log{"began 600,1300", "ended 300,2600"}));
}

// A single "back" proves both drops: a repeat let through would log it twice, and an unknown key
// passed on would add "key".
TEST_F(ApplicationTest, EscapeIsTheBackKeyAndRepeatsAreDropped) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
    e.key.repeat = 1;
    push(e);
    e.key.repeat = 0;
    e.key.keysym.sym = SDLK_F13;  // nothing the engine knows
    push(e);
    driver.step();
    EXPECT_EQ(log, (Log{"back"}));
}

TEST_F(ApplicationTest, TextInputHookSeesTextFirstAndCanKeepKeysFromTheEngine) {
    std::string typed;
    // Returning true keeps the event from the engine and false lets it go on. Backspace is kept
    // here, so no "key" is logged, while Escape falls through and becomes "back".
    driver.app().setTextInputHook([&](const SDL_Event& e) {
        if (e.type == SDL_TEXTINPUT) {
            typed += e.text.text;
            return true;
        }
        return e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE;
    });
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "ok", sizeof(text.text.text));
    push(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    push(key);
    key.key.keysym.sym = SDLK_ESCAPE;
    push(key);
    driver.step();
    EXPECT_EQ(typed, "ok");
    EXPECT_EQ(log, (Log{"back"}));
}

// The box gets its events from the application itself, with no hook set by the test. "ok" followed
// by Backspace leaves "o", which also shows that the two events are handled in the order they were
// pushed.
TEST_F(ApplicationTest, TypedTextReachesTheEditBoxBeingEdited) {
    auto box = EditBox::create(Size{400, 80});
    ASSERT_NE(box, nullptr);
    driver.scene()->addChild(box);
    box->beginEditing();
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "ok", sizeof(text.text.text));
    push(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    push(key);
    driver.step();
    EXPECT_EQ(box->getText(), "o");
    EXPECT_TRUE(log.empty());  // the edit box took the key

    // The same text event is sent again after editing ends: it must no longer change the box, and
    // keys must reach the listeners again.
    box->endEditing();
    push(text);
    key.key.keysym.sym = SDLK_ESCAPE;
    push(key);
    driver.step();
    EXPECT_EQ(box->getText(), "o");
    EXPECT_EQ(log, (Log{"back"}));
}

TEST_F(ApplicationTest, BackgroundStopsFramesAndTellsGameAndAudio) {
    std::vector<bool> audio;
    driver.app().setBackgroundHook([&](bool background) { audio.push_back(background); });
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    push(e);
    push(e);  // told twice, acts once
    driver.step();
    EXPECT_TRUE(driver.app().isInBackground());
    EXPECT_FALSE(driver.director().isAnimating());
    // Compared exactly, without a tolerance: a step in the background must add no time at all, not
    // just a little.
    const double frozen = driver.director().getTotalTime();
    driver.step();
    EXPECT_EQ(driver.director().getTotalTime(), frozen);

    e.type = SDL_APP_DIDENTERFOREGROUND;
    push(e);
    driver.step();
    EXPECT_FALSE(driver.app().isInBackground());
    EXPECT_TRUE(driver.director().isAnimating());
    EXPECT_EQ(game.calls, (Log{"background", "foreground"}));
    EXPECT_EQ(audio, (std::vector<bool>{true, false}));
}

// At a fixed width of 1200 units, 1080 pixels give a scale of 0.9 and 1920 / 0.9 = 2133.333 units
// of height. The director is checked too, because it must report the new size as well as the view.
TEST_F(ApplicationTest, WindowResizeUpdatesTheView) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 1080;
    e.window.data2 = 1920;
    push(e);
    driver.step();
    EXPECT_NEAR(driver.app().view().getDesignResolutionSize().height, 2133.333F, 0.01F);
    EXPECT_NEAR(driver.director().getVisibleSize().height, 2133.333F, 0.01F);
}

TEST_F(ApplicationTest, QuitOrDirectorEndStopsRun) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    EXPECT_EQ(driver.app().run(), 0);

    // The second run() must start afresh after the earlier quit. The callback has interval 0 and
    // ends the director on its third call; a count of exactly 3 shows that no further frame ran
    // after end().
    int frames = 0;
    driver.scene()->schedule(
        [&](float) {
            if (++frames == 3) {
                driver.director().end();
            }
        },
        0.0F, "end soon");
    EXPECT_EQ(driver.app().run(), 0);
    EXPECT_EQ(frames, 3);
}

// The fixture's driver has already launched the application, so the launch count and the first
// title are those it left behind.
TEST_F(ApplicationTest, LaunchSetsTitleSeedAndCallsTheGameOnce) {
    EXPECT_EQ(game.launches, 1);
    EXPECT_EQ(driver.app().windowTitle(), "kite test");
    driver.app().setWindowTitle("QUIBO Puzzle");
    EXPECT_EQ(driver.app().windowTitle(), "QUIBO Puzzle");
    EXPECT_NE(driver.app().renderer(), nullptr);
    EXPECT_EQ(Application::getInstance(), &driver.app());
}

// The seed must take effect even when the game refuses to launch. The shared generator's first
// number has to equal that of a fresh Random(42), so nothing may draw from it during start()
// either.
TEST(ApplicationStartTest, SeedReplaysAndAFailedLaunchReportsFalse) {
    RecordingDelegate game;
    game.launchResult = false;
    ApplicationOptions options;
    options.headless = true;
    options.randomSeed = 42;
    Application app(game, options);
    EXPECT_FALSE(app.start());
    EXPECT_EQ(game.launches, 1);
    Random expected(42);
    EXPECT_EQ(randomU32(), expected.next());
}

TEST(ApplicationStartTest, HeadlessWithoutOpenGlStillDrawsInSoftware) {
    // Machines without EGL cannot make an OpenGL window; the software renderer still works.
    ASSERT_EQ(setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so", 1), 0);
    {
        // Lives in an inner block so that it is destroyed before the variable is unset, and is
        // created after the variable is set because the renderer is chosen at start-up.
        testing::Driver driver;
        ASSERT_NE(driver.app().renderer(), nullptr);
        EXPECT_EQ(driver.app().renderer()->driverName(), "software");
        driver.runScene(Scene::create());
        std::vector<Color4B> pixels;
        driver.director().drawFrame(false);
        EXPECT_TRUE(driver.app().renderer()->readPixels(pixels));
        // One colour per window pixel, 780,000 in all, not one per design unit.
        EXPECT_EQ(pixels.size(), 600U * 1300U);
    }
    unsetenv("SDL_VIDEO_EGL_DRIVER");
}

}  // namespace
}  // namespace kite
