// The first frame shown with all its pictures is what start-up time is measured to.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "kite/app/application.hpp"
#include "kite/core/scene.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/gfx/texture_cache.hpp"
#include "kite/testing/driver.hpp"

namespace kite {
namespace {

constexpr float kFrame = 1.0F / 60.0F;

testing::DriverOptions gfxAssets() {
    testing::DriverOptions options;
    options.assetRoot = QUIBO_TEST_DATA_DIR "/gfx";
    return options;
}

TEST(FirstCompleteFrameTest, WaitsForThePicturesStillLoading) {
    testing::Driver driver(gfxAssets());
    auto scene = Scene::create();
    auto sprite = Sprite::create();
    scene->addChild(sprite);
    driver.runScene(scene);
    driver.app().textureCache().addImageAsync(
        "red.png", [sprite](Ptr<Texture> texture) { sprite->setTexture(std::move(texture)); });

    Application& app = driver.app();
    for (int i = 0; i < 3; ++i) {
        app.step(kFrame, false);
    }
    EXPECT_FALSE(app.firstCompleteFramePresented()) << "nothing was drawn yet";
    // The decode finishes in real time on a worker; its upload comes on a later frame.
    for (int i = 0; i < 300 && app.textureCache().pendingAsyncLoads() > 0; ++i) {
        app.step(kFrame, true);
        if (app.textureCache().pendingAsyncLoads() > 0) {
            EXPECT_FALSE(app.firstCompleteFramePresented()) << "the picture is not there yet";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(app.textureCache().pendingAsyncLoads(), 0U);
    EXPECT_TRUE(sprite->getTexture());
    EXPECT_TRUE(app.firstCompleteFramePresented());
}

}  // namespace
}  // namespace kite
