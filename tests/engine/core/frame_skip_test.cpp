// Frames that look like the one last presented are neither drawn nor presented. These run the
// headless engine frame by frame with drawing on, as the window's frame loop does.

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "kite/core/director.hpp"
#include "kite/core/renderer.hpp"
#include "kite/core/scene.hpp"
#include "kite/core/texture.hpp"
#include "kite/gfx/progress_timer.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/testing/driver.hpp"

namespace kite {
namespace {

constexpr float kFrame = 1.0F / 60.0F;
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kClear{0, 0, 0, 255};

// A 600x1300 window on a 1200x2600 design: one pixel is two design units. One 16x16 sprite
// whose left edge sits exactly on pixel 146.
class FrameSkipTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(renderer(), nullptr);
        scene_ = Scene::create();
        sprite_ = Sprite::create(solidTexture(kRed));
        sprite_->setPosition(300.0F, 1300.0F);
        scene_->addChild(sprite_);
        driver_.runScene(scene_);
    }

    Renderer* renderer() { return driver_.app().renderer(); }

    using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    static SurfacePtr solidSurface(Color4B color) {
        SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32),
                           &SDL_FreeSurface);
        SDL_FillRect(surface.get(), nullptr,
                     SDL_MapRGBA(surface->format, color.r, color.g, color.b, color.a));
        return surface;
    }
    Ptr<Texture> upload(const SurfacePtr& surface) {
        return Texture::createFromSurface(*renderer(), surface.get(), PixelFormat::RGBA8888,
                                          "solid");
    }
    Ptr<Texture> solidTexture(Color4B color) { return upload(solidSurface(color)); }

    // One frame of logic and drawing, as in a window.
    void frame() { driver_.app().step(kFrame, true); }

    // Presents during `frames` frames, each after `change`.
    std::uint64_t presentsOver(int frames, const std::function<void()>& change) {
        const std::uint64_t before = renderer()->framesPresented();
        for (int i = 0; i < frames; ++i) {
            change();
            frame();
        }
        return renderer()->framesPresented() - before;
    }

    // The window pixel under a design point (y up).
    Color4B pixelAt(const std::vector<Color4B>& pixels, float x, float y) {
        const auto px = static_cast<std::size_t>(x / 2.0F);
        const auto py = static_cast<std::size_t>((2600.0F - y) / 2.0F);
        return pixels.at(py * 600U + px);
    }

    testing::Driver driver_;
    Ptr<Scene> scene_;
    Ptr<Sprite> sprite_;
};

TEST_F(FrameSkipTest, StillSceneIsPresentedOnceWhileItsLogicKeepsRunning) {
    int updates = 0;
    driver_.director().getScheduler().scheduleUpdate(sprite_.get(), 0,
                                                     [&updates](float) { ++updates; });
    EXPECT_EQ(presentsOver(30, [] {}), 1U);
    EXPECT_EQ(renderer()->framesSkipped(), 29U);
    EXPECT_EQ(renderer()->drawCallsLastFrame(), 0);
    EXPECT_EQ(updates, 30);
    driver_.director().getScheduler().unscheduleUpdate(sprite_.get());
}

TEST_F(FrameSkipTest, ChangesPresentOnlyWhenTheyShow) {
    struct Case {
        const char* what;
        std::function<void(Sprite&)> change;  // before each frame
        std::uint64_t presents;               // in 20 frames after the first
    };
    const Case cases[] = {
        {"nothing moves", [](Sprite&) {}, 0},
        {"two pixels a frame", [](Sprite& s) { s.setPositionX(s.getPositionX() + 4.0F); }, 20},
        // A tenth of a pixel a frame crosses a half pixel after 5 and after 15 frames: the
        // drift is compared with the frame last shown, not with the frame before.
        {"a tenth of a pixel a frame", [](Sprite& s) { s.setPositionX(s.getPositionX() + 0.2F); },
         2},
        {"a colour step a frame",
         [](Sprite& s) { s.setOpacity(static_cast<std::uint8_t>(s.getOpacity() - 1)); }, 20},
    };
    for (const Case& c : cases) {
        sprite_->setPosition(300.0F, 1300.0F);
        sprite_->setOpacity(255);
        frame();
        EXPECT_EQ(presentsOver(20, [&] { c.change(*sprite_); }), c.presents) << c.what;
    }
}

TEST_F(FrameSkipTest, ABarShrinkingByLessThanAPixelAFrameDoesNotPresentEachFrame) {
    // A time gauge: the bar crops its picture, so its texture coordinates move with its edge.
    auto bar = ProgressTimer::create(Sprite::create(solidTexture(kRed)));
    bar->setScaleX(8.0F);  // 128 design units, 64 pixels, over 16 texels
    bar->setPosition(600.0F, 600.0F);
    bar->setPercentage(100.0F);
    scene_->addChild(bar);
    frame();
    // A fiftieth of a percent a frame: three quarters of a pixel and a fifth of a texel a
    // second.
    const std::uint64_t presents =
        presentsOver(120, [&] { bar->setPercentage(bar->getPercentage() - 0.02F); });
    EXPECT_GE(presents, 1U);
    EXPECT_LE(presents, 3U);
}

TEST_F(FrameSkipTest, WindowEventsForceOneFrame) {
    struct Case {
        const char* what;
        SDL_WindowEventID id;
    };
    const Case cases[] = {
        {"exposed", SDL_WINDOWEVENT_EXPOSED},
        {"resized to the same size", SDL_WINDOWEVENT_SIZE_CHANGED},
        {"focus gained", SDL_WINDOWEVENT_FOCUS_GAINED},
        {"focus lost", SDL_WINDOWEVENT_FOCUS_LOST},
        {"shown", SDL_WINDOWEVENT_SHOWN},
        {"restored", SDL_WINDOWEVENT_RESTORED},
    };
    frame();
    for (const Case& c : cases) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(c.id);
        event.window.data1 = 600;
        event.window.data2 = 1300;
        driver_.app().handleEvent(event);
        EXPECT_EQ(presentsOver(5, [] {}), 1U) << c.what;
    }
}

TEST_F(FrameSkipTest, ANewTextureWhereTheOldOneWasForcesAFrame) {
    frame();
    const Texture* before = sprite_->getTexture().get();
    const SurfacePtr pixels = solidSurface(kBlue);
    // Let the old texture go just before, so the new one may well take its address.
    sprite_->setTexture(Ptr<Texture>{});
    Ptr<Texture> blue = upload(pixels);
    sprite_->setTexture(blue);
    SCOPED_TRACE(blue.get() == before ? "same address" : "other address");
    EXPECT_EQ(presentsOver(3, [] {}), 1U);

    // The same texture sampled another way looks different too.
    blue->setLinearFilter(false);
    EXPECT_EQ(presentsOver(3, [] {}), 1U);
}

TEST_F(FrameSkipTest, ReadingPixelsAfterSkippedFramesGivesTheCurrentPicture) {
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    ASSERT_GE(renderer()->framesSkipped(), 4U);
    // After a present the back buffer holds anything; make that visible.
    SDL_SetRenderDrawColor(renderer()->sdl(), 0, 255, 0, 255);
    SDL_RenderClear(renderer()->sdl());

    std::vector<Color4B> pixels;
    ASSERT_TRUE(renderer()->readPixels(pixels));
    EXPECT_EQ(pixelAt(pixels, 300.0F, 1300.0F), kRed);
    EXPECT_EQ(pixelAt(pixels, 100.0F, 100.0F), kClear);

    // The screenshot path draws the running scene again, skipped or not.
    SDL_RenderClear(renderer()->sdl());
    driver_.director().drawFrame(false);
    ASSERT_TRUE(renderer()->readPixels(pixels));
    EXPECT_EQ(pixelAt(pixels, 300.0F, 1300.0F), kRed);
}

TEST_F(FrameSkipTest, AMovingSpriteRedrawsOnlyWhereItWasAndIs) {
    // A still backdrop under the moving sprite, so a stale trail would show.
    auto backdrop = Sprite::create(solidTexture(kBlue));
    backdrop->setScale(40.0F);
    backdrop->setPosition(400.0F, 1300.0F);
    scene_->addChild(backdrop, -1);
    frame();
    std::vector<Color4B> presented;
    std::vector<Color4B> whole;
    for (int i = 0; i < 5; ++i) {
        sprite_->setPositionX(sprite_->getPositionX() + 20.0F);
        frame();
        EXPECT_LT(renderer()->pixelsDrawnLastFrame(), 600LL * 1300LL / 50) << "frame " << i;
        ASSERT_TRUE(renderer()->readPresentedPixels(presented));
        ASSERT_TRUE(renderer()->readPixels(whole));  // the same frame drawn whole
        EXPECT_TRUE(presented == whole) << "frame " << i;
    }
    // A sprite that appears changes how the frame is built: all of it is drawn again.
    scene_->addChild(Sprite::create(solidTexture(kRed)));
    frame();
    EXPECT_EQ(renderer()->pixelsDrawnLastFrame(), 600LL * 1300LL);
}

TEST_F(FrameSkipTest, AFrameWhoseTextureIsGoneIsNotDrawnAgain) {
    frame();
    sprite_->removeFromParent();
    sprite_.reset();  // the red texture goes with its only sprite
    std::vector<Color4B> pixels;
    EXPECT_FALSE(renderer()->readPixels(pixels));
    frame();
    EXPECT_TRUE(renderer()->readPixels(pixels));
}

}  // namespace
}  // namespace kite
