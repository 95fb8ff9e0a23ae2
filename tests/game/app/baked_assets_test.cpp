// The application shell on the baked asset tree: every asset it asks for exists.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app_delegate.hpp"
#include "app/internet_error_layer.hpp"
#include "app/scene_flow.hpp"
#include "app/select_language_scene.hpp"
#include "kite/audio/audio_engine.hpp"
#include "kite/core/director.hpp"
#include "kite/core/node.hpp"
#include "kite/core/scene.hpp"
#include "kite/files/files.hpp"
#include "kite/files/missing_assets.hpp"
#include "kite/gfx/texture_cache.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "kite/testing/driver.hpp"
#include "support/baked_game_fixture.hpp"
#include "title/title_scene.hpp"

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

// The title is built on the main thread at the choice; a picture decoded there would hold the
// fade up, so the language screen decodes them all beforehand and the title keeps them.
TEST_F(BakedAssetsTest, LanguageScreenDecodesTheTitlesPicturesBeforeTheChoice) {
    kite::testing::Driver& driver = launch({});
    SelectLanguageScene* screen = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        driver.step();
        screen = screenLayerOf<SelectLanguageScene>(driver.scene());
        if (screen != nullptr && screen->hasTitlePictures()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->hasTitlePictures());
    kite::TextureCache* cache = kite::TextureCache::getInstance();
    ASSERT_NE(cache, nullptr);
    std::size_t pictures = 0;
    for (const char* file : kTitleSceneFiles) {
        for (const std::string& picture : kite::SceneReader::listPictures(file)) {
            EXPECT_NE(cache->getTextureForKey(picture), nullptr) << picture << " of " << file;
            ++pictures;
        }
    }
    EXPECT_GT(pictures, 0U);
    kite::Node* english = driver.find("button_English");
    ASSERT_NE(english, nullptr);
    driver.tap(centreOf(english));
    // Past the fade the language screen is let go and the cache keeps only what is held.
    driver.advance(1.5);
    ASSERT_NE(screenLayerOf<TitleScene>(driver.scene()), nullptr);
    cache->removeUnusedTextures();
    for (const std::string& picture : kite::SceneReader::listPictures(kSignUpSceneFile)) {
        EXPECT_NE(cache->getTextureForKey(picture), nullptr) << picture;
    }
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
