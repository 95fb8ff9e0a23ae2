/*
 * Each test drives the engine itself: it builds a Driver, hands it a scene with runScene, then
 * moves time on or sends touches. Time passes in whole frames, and the effects are read back from
 * the director, from listeners on the scene or from a saved picture. Node positions are design
 * units with y up, while screenshot pixels are half that scale with y down.
 */
#include "kite/testing/driver.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kite/core/director.hpp"
#include "kite/core/renderer.hpp"
#include "kite/core/scene.hpp"
#include "kite/core/texture.hpp"
#include "kite/gfx/layer_color.hpp"
#include "kite/gfx/sprite.hpp"

namespace kite {
namespace {

// Counts rather than sets a flag, so a finish hook called twice for one entry would show as 2.
class TransitionAwareScene : public Scene {
  public:
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        ++finished;
    }
    int finished = 0;
};

TEST(DriverTest, FadeTransitionFinishesEnteringAfterItsDuration) {
    testing::Driver driver;
    driver.runScene(Scene::create());
    auto next = make<TransitionAwareScene>();
    driver.runScene(TransitionFade::create(0.5F, next));

    // At 1/60 s a frame this is 24 of the fade's 30 frames, so the hook must still be silent.
    driver.advance(0.4);
    EXPECT_EQ(next->finished, 0);
    EXPECT_TRUE(next->isRunning());  // entered at the start, fading in
    EXPECT_FALSE(driver.director().getEventDispatcher().isEnabled());

    driver.advance(0.1);
    EXPECT_EQ(next->finished, 1);
    // The hook is checked right after the 30th frame, but the handover to the new scene and the
    // re-enabled dispatcher only after one more.
    driver.step();
    EXPECT_EQ(driver.scene(), next.get());
    EXPECT_TRUE(driver.director().getEventDispatcher().isEnabled());
    driver.advance(1.0);
    EXPECT_EQ(next->finished, 1);
}

TEST(DriverTest, AdvanceStepsWholeFrames) {
    testing::Driver driver;
    driver.runScene(Scene::create());
    const auto start = driver.director().getFrameCount();
    driver.advance(0.5);
    EXPECT_EQ(driver.director().getFrameCount() - start, 30U);
    EXPECT_NEAR(driver.director().getTotalTime(), 0.5, 1e-4);
}

// A scene with a few named nodes, one of which listens to touches.
class DriverInputTest : public ::testing::Test {
  protected:
    // Nests button below inner below panel, so that a lookup can skip a level. The handlers do no
    // hit test of their own and record whatever point they are given.
    DriverInputTest() {
        auto scene = Scene::create();
        auto panel = Node::create();
        panel->setName("panel");
        auto inner = Node::create();
        inner->setName("inner");
        auto button = Node::create();
        button->setName("button");
        inner->addChild(button);
        panel->addChild(inner);
        scene->addChild(panel);
        driver.runScene(scene);

        auto listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch& t) {
            points.push_back(t.getLocation());
            return true;
        };
        listener->onTouchMoved = [this](Touch& t) { points.push_back(t.getLocation()); };
        listener->onTouchEnded = [this](Touch& t) {
            points.push_back(t.getLocation());
            startOfEnded = t.getStartLocation();
        };
        listener->onTouchCancelled = [this](Touch&) { ++cancelled; };
        driver.director().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                      button.get());
    }

    testing::Driver driver;
    std::vector<Vec2> points;
    Vec2 startOfEnded;
    int cancelled = 0;
};

TEST_F(DriverInputTest, TapAndDragArriveAtDesignCoordinates) {
    driver.tap({100, 200});
    EXPECT_EQ(points, (std::vector<Vec2>{{100, 200}, {100, 200}}));

    points.clear();
    driver.drag({0, 0}, {400, 800}, 4);
    // One began point, four moves of (100, 200) each, then the end at the last move's point, which
    // is why (400, 800) stands twice.
    EXPECT_EQ(points, (std::vector<Vec2>{
                          {0, 0}, {100, 200}, {200, 400}, {300, 600}, {400, 800}, {400, 800}}));
    EXPECT_EQ(startOfEnded, (Vec2{0, 0}));

    driver.press({5, 5});
    driver.cancel();
    EXPECT_EQ(cancelled, 1);
}

TEST_F(DriverInputTest, FindFollowsNamesAnywhereBelowThePrevious) {
    Node* button = driver.find("panel/button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getName(), "button");
    EXPECT_EQ(driver.find("button"), button);
    EXPECT_EQ(driver.find("panel/inner/button"), button);
    EXPECT_EQ(driver.find(""), driver.scene());
    EXPECT_EQ(driver.find("panel/missing"), nullptr);
    // Order in the path matters: panel lies above button, not below it.
    EXPECT_EQ(driver.find("button/panel"), nullptr);
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Expects four bytes a pixel in R, G, B, A order and a point inside the surface. Rows are stepped
// by pitch because SDL may pad them: with a pitch of 2400, (150, 300) starts at byte 300 * 2400 +
// 150 * 4 = 720600.
Color4B pixelAt(SDL_Surface& s, int x, int y) {
    const auto* row = static_cast<const Uint8*>(s.pixels) + y * s.pitch;
    const Uint8* p = row + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(DriverScreenshotTest, HeadlessScreenshotShowsTheScene) {
    testing::Driver driver;  // 600x1300 pixels for 1200x2600 design units
    auto scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B{200, 0, 0, 255}));

    Surface green(SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_NE(green, nullptr);
    SDL_FillRect(green.get(), nullptr, SDL_MapRGBA(green->format, 0, 220, 0, 255));
    ASSERT_NE(driver.app().renderer(), nullptr);
    auto texture = Texture::createFromSurface(*driver.app().renderer(), green.get(),
                                              PixelFormat::RGBA8888, "generated green");
    auto sprite = Sprite::create(texture);
    sprite->setScale(16.0F);  // 256 design units = 128 pixels
    sprite->setPosition(300, 2000);
    scene->addChild(sprite);
    driver.runScene(scene);
    driver.step();

    // The process id keeps test processes running side by side from sharing a file.
    const auto path = std::filesystem::path(::testing::TempDir()) /
                      ("kite_driver_shot_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(driver.screenshot(path.string()));
    Surface loaded(IMG_Load(path.string().c_str()));
    // Removed before the checks below, since a failing ASSERT returns at once and would leave the
    // file behind.
    std::filesystem::remove(path);
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The loader picks its own pixel format from the PNG, while pixelAt reads fixed RGBA bytes.
    Surface rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(rgba->w, 600);
    ASSERT_EQ(rgba->h, 1300);

    // Sprite centre at design (300, 2000) is pixel (150, 300); the corner is the layer.
    EXPECT_EQ(pixelAt(*rgba, 150, 300), (Color4B{0, 220, 0, 255}));
    // The sprite covers 128 pixels around (150, 300), about x 86 to 214 and y 236 to 364, so both
    // corner points show only the layer.
    EXPECT_EQ(pixelAt(*rgba, 5, 1295), (Color4B{200, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*rgba, 595, 5), (Color4B{200, 0, 0, 255}));
}

TEST(DriverScreenshotTest, ScreenshotToAnUnwritablePathFails) {
    testing::Driver driver;
    driver.runScene(Scene::create());
    EXPECT_FALSE(driver.screenshot("/nonexistent-folder/for/sure/shot.png"));
}

}  // namespace
}  // namespace kite
