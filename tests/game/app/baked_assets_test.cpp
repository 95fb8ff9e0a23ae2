// The application shell on the baked asset tree: every asset it asks for exists.
#include <gtest/gtest.h>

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
    driver.stepFrames(2);
    kite::Node* english = driver.find("button_English");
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
