// When a replaced scene is let go, the textures only it used leave the cache; what the new
// scene holds stays.

#include <gtest/gtest.h>

#include "kite/core/director.hpp"
#include "kite/core/scene.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/gfx/sprite_frame_cache.hpp"
#include "kite/gfx/sprite_sheet.hpp"
#include "kite/gfx/texture_cache.hpp"
#include "kite/testing/driver.hpp"

namespace kite::testing {
namespace {

// The driver brings up a whole app, and the textures under test live in that app's cache. Sprite
// frames sit in a process-wide cache instead, so the destructor empties it for the next test. Its
// body runs before the driver member is destroyed, which lets the frames drop their textures while
// the app still exists.
class SceneReleaseTest : public ::testing::Test {
  protected:
    // Calling options() here works because it is static: no member exists yet when its result is
    // passed to the driver.
    SceneReleaseTest() : driver(options()) {}
    ~SceneReleaseTest() override { SpriteFrameCache::instance().removeAll(); }

    static DriverOptions options() {
        DriverOptions o;
        o.assetRoot = QUIBO_TEST_DATA_DIR "/gfx";
        return o;
    }

    // Each sprite holds its texture and the scene holds the sprites, so the returned pointer is
    // what keeps these pictures in use until the director takes the scene.
    static Ptr<Scene> sceneShowing(std::initializer_list<const char*> pictures) {
        auto scene = Scene::create();
        for (const char* picture : pictures) {
            scene->addChild(Sprite::create(picture));
        }
        return scene;
    }

    TextureCache& cache() { return driver.app().textureCache(); }
    // A lookup never loads, and the pointer it returns dies within the expression, so asking does
    // not keep a texture in use.
    bool cached(const char* name) { return static_cast<bool>(cache().getTextureForKey(name)); }

    Driver driver;
};

TEST_F(SceneReleaseTest, ReplacingDropsWhatNoNodeHoldsAndKeepsWhatTheNewSceneShows) {
    driver.runScene(sceneShowing({"red.png", "nine.png"}));
    cache().addImage("digits.png");  // loaded, never shown
    ASSERT_TRUE(cached("red.png") && cached("nine.png") && cached("digits.png"));

    // The new scene is built before the old one goes, so nine.png has a second holder by the time
    // the first sprite lets go of it.
    driver.director().replaceScene(sceneShowing({"nine.png", "async_0.png"}));
    driver.step();
    EXPECT_FALSE(cached("red.png"));
    EXPECT_FALSE(cached("digits.png"));
    EXPECT_TRUE(cached("nine.png"));
    EXPECT_TRUE(cached("async_0.png"));
}

TEST_F(SceneReleaseTest, UnderAFadeTheOldScenesPicturesGoOnceTheFadeHasRun) {
    driver.runScene(sceneShowing({"red.png"}));
    driver.director().replaceScene(TransitionFade::create(1.0F, sceneShowing({"nine.png"})));
    driver.advance(0.5);
    EXPECT_TRUE(cached("red.png"));  // still on screen, fading out
    // 0.5 + 0.6 = 1.1 seconds, just past the 1.0 second fade.
    driver.advance(0.6);
    driver.step();
    EXPECT_FALSE(cached("red.png"));
    EXPECT_TRUE(cached("nine.png"));
}

TEST_F(SceneReleaseTest, SheetFramesGoWithTheirPictureUnlessANodeShowsOne) {
    driver.runScene(sceneShowing({}));
    ASSERT_TRUE(loadSpriteSheet("sheet.plist"));
    auto next = Scene::create();
    driver.director().replaceScene(next);
    driver.step();
    // Only the frame cache held the sheet's picture: frames and picture are gone.
    EXPECT_FALSE(SpriteFrameCache::instance().hasSpriteFrame("q_red.png"));
    EXPECT_FALSE(cached("quadrants.png"));

    ASSERT_TRUE(loadSpriteSheet("sheet.plist"));
    auto shown = Scene::create();
    // One node showing q_green.png holds the sheet's picture, and that keeps the sibling frame
    // q_red.png registered too.
    shown->addChild(Sprite::create("q_green.png"));
    driver.director().replaceScene(shown);
    driver.step();
    EXPECT_TRUE(SpriteFrameCache::instance().hasSpriteFrame("q_red.png"));
    EXPECT_TRUE(cached("quadrants.png"));
}

TEST_F(SceneReleaseTest, PicturesKeptForTheNewSceneStayBeforeAnyNodeShowsThem) {
    driver.runScene(sceneShowing({}));
    auto next = Scene::create();
    // The scene itself holds digits.png here. red.png, loaded the same way but not handed over, is
    // the counter-example.
    next->keepTextures({cache().addImage("digits.png")});
    cache().addImage("red.png");
    driver.director().replaceScene(next);
    driver.step();
    EXPECT_TRUE(cached("digits.png"));
    EXPECT_FALSE(cached("red.png"));
}

TEST_F(SceneReleaseTest, PicturesAreStoredAtTheWindowsScaleInDesignUnits) {
    // The driver's window is 600 pixels for 1200 design units.
    Ptr<Texture> red = cache().addImage("red.png");
    ASSERT_TRUE(red);
    // The scale is 600 / 1200 = 0.5, so a picture 32 pixels wide is stored 16 wide while its
    // content size stays 32 units.
    EXPECT_EQ(red->getPixelsWide(), 16);
    EXPECT_EQ(red->getContentSize(), (Size{32, 32}));
}

}  // namespace
}  // namespace kite::testing
