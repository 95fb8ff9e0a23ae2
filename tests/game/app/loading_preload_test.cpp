// What the stage's loading screen preloads (one land's pictures) and what it leaves behind
// (nothing of its own; the preloads, held by the next scene).

#include <string>
#include <vector>

#include "app/loading_scene.hpp"
#include "app/scene_flow.hpp"
#include "app_fixture.hpp"
#include "data/game_data.hpp"
#include "kite/core/director.hpp"
#include "kite/gfx/texture_cache.hpp"
#include "stage/game_scene.hpp"

namespace quibo {
namespace {

using Paths = std::vector<std::string>;

TEST(PicturesForLand, KeepsOnlyTheLandsOwnPictureOfEachSeries) {
    const Paths list = {
        "images/game/play_bg_0.png", "images/game/play_bg_3.png", "images/game/play_bg_9.png",
        "images/game/block_3.png",   "images/game/block_4.png",   "images/game/block_3.plist",
        "images/ui/popup_star.png",  "images/solo_4.png",         "images/game_3/top_cloud.png",
        "images/game/score_10.png",  "images/game/score_11.png"};
    struct Case {
        int land;
        Paths kept;
    };
    const Case cases[] = {
        {3,
         {"images/game/play_bg_3.png", "images/game/block_3.png", "images/game/block_3.plist",
          "images/ui/popup_star.png", "images/solo_4.png", "images/game_3/top_cloud.png",
          "images/game/score_10.png", "images/game/score_11.png"}},
        // A land missing from a series keeps nothing of it; a lone numbered name is no series.
        {5,
         {"images/game/block_3.plist", "images/ui/popup_star.png", "images/solo_4.png",
          "images/game_3/top_cloud.png", "images/game/score_10.png", "images/game/score_11.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.land);
        EXPECT_EQ(picturesForLand(list, c.land), c.kept);
    }
    EXPECT_EQ(preloadFormat("images/game/play_bg_3.png"), kite::PixelFormat::RGB565);
    EXPECT_EQ(preloadFormat("images/game/play_object_3.png"), kite::PixelFormat::RGBA8888);
}

class LoadingPreloadTest : public testing::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        writeLoadingScene();
        startEngine();
    }
    static kite::TextureCache& cache() { return *kite::TextureCache::getInstance(); }
    static bool cachedInAnyFormat(const std::string& name) {
        return cache().getTextureForKey(name) ||
               cache().getTextureForKey(name, kite::PixelFormat::RGB565);
    }
};

TEST_F(LoadingPreloadTest, AStageLoadsOneLandAndOnlyTheNextScenesPicturesOutliveTheScreen) {
    Paths list;
    for (int land = 0; land < 3; ++land) {
        for (const char* series : {"images/game/play_bg_", "images/game/play_object_"}) {
            const std::string name = series + std::to_string(land) + ".png";
            writePng(name);
            list.push_back(name);
        }
    }
    writePng("images/ui/popup_star.png");
    list.emplace_back("images/ui/popup_star.png");
    writeList("data/filenames/game_filename.data", list);
    GameData::getInstance()->nowLand = 1;

    kite::Ptr<kite::Scene> scene = LoadingScene::createScene();
    kite::Ptr<LoadingScene> loading(LoadingScene::fromScene(scene.get()));
    loading->setLoadingType(LOADING_GAME);
    driver().runScene(scene);
    EXPECT_TRUE(cachedInAnyFormat("images/loading/bg.png"));
    ASSERT_TRUE(stepUntil([&] { return loading->loadedCount() == 3; }));
    EXPECT_EQ(loading->paths(), (Paths{"images/game/play_bg_1.png", "images/game/play_object_1.png",
                                       "images/ui/popup_star.png"}));
    // Asked for as the stage asks for it, so the stage finds it.
    EXPECT_TRUE(cache().getTextureForKey("images/game/play_bg_1.png", kite::PixelFormat::RGB565));
    for (const char* other : {"images/game/play_bg_0.png", "images/game/play_bg_2.png",
                              "images/game/play_object_0.png", "images/game/play_object_2.png"}) {
        EXPECT_FALSE(cachedInAnyFormat(other)) << other;
    }

    scene.reset();
    loading.reset();
    driver().advance(1.2);  // the fade to the stage has run
    driver().step();
    ASSERT_NE(screenLayerOf<GameScene>(driver().scene()), nullptr);
    EXPECT_FALSE(cachedInAnyFormat("images/loading/bg.png"));
    EXPECT_FALSE(cachedInAnyFormat("images/loading/bar.png"));
    // No node of the stage shows the popup's picture yet; it was loaded for the stage.
    EXPECT_TRUE(cachedInAnyFormat("images/ui/popup_star.png"));
    EXPECT_TRUE(cachedInAnyFormat("images/game/play_object_1.png"));
}

}  // namespace
}  // namespace quibo
