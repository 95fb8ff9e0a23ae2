// The application shell on the baked asset tree: every asset it asks for exists.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app_delegate.hpp"
#include "app/internet_error_layer.hpp"
#include "kite/audio/audio_engine.hpp"
#include "kite/core/director.hpp"
#include "kite/core/node.hpp"
#include "kite/core/scene.hpp"
#include "kite/files/files.hpp"
#include "kite/files/missing_assets.hpp"
#include "kite/testing/driver.hpp"
#include "support/baked_game_fixture.hpp"

namespace quibo {
namespace {

class BakedAssetsTest : public testing::BakedGame {
  protected:
    static kite::Vec2 centreOf(kite::Node* node) {
        return node->convertToWorldSpace(
            {node->getContentSize().width / 2.0F, node->getContentSize().height / 2.0F});
    }
};

TEST_F(BakedAssetsTest, LanguageScreenToTheNextScreenFindsEveryAsset) {
    kite::testing::Driver& driver = launch({});
    // The screen's pictures are decoded on the cache's workers; its buttons come with them.
    kite::Node* english = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((english = driver.find("button_English")) == nullptr &&
           std::chrono::steady_clock::now() < deadline) {
        driver.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(english, nullptr);
    driver.tap(centreOf(english));
    driver.advance(1.5);
    EXPECT_EQ(Globals::getInstance()->language, "en");
    EXPECT_EQ(GameData::getInstance()->text("OK"), "OK");
    EXPECT_EQ(kite::missing_assets::names(), std::vector<std::string>{});
}

TEST_F(BakedAssetsTest, StageLoadingScreenAndTheErrorOverlayFindEveryAsset) {
    kite::testing::Driver& driver = launch({.language = "kr", .stage = 0});
    // The loading screen shows once its fade has run.
    for (int frame = 0; frame < 120 && driver.find("loadingBar") == nullptr; ++frame) {
        driver.step();
    }
    ASSERT_NE(driver.find("loadingBar"), nullptr);
    InternetErrorLayer::addToRunningScene();
    driver.stepFrames(2);
    EXPECT_EQ(kite::missing_assets::names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quibo
