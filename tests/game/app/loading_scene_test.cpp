/*
 * Checks the loading screen both off-screen and running. Some tests build the layer without
 * showing it, call loadFileNames themselves and pass completions to imageLoaded, so progress can
 * be checked one picture at a time. Others run the scene in the stepped driver and let real loads,
 * fades and scene changes happen. In both, the list files are written and the type is set before
 * loading begins, because the type picks the list, the cartoon flag and the scene that follows.
 */
#include "app/loading_scene.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/globals.hpp"
#include "app/placeholder_scenes.hpp"
#include "app/scene_flow.hpp"
#include "app_fixture.hpp"
#include "data/game_data.hpp"
#include "kite/base/random.hpp"
#include "kite/core/texture.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/gfx/texture_cache.hpp"
#include "kite/ui/loading_bar.hpp"
#include "kite/ui/text.hpp"

namespace quibo {
namespace {

class LoadingSceneTest : public testing::AppTest {
  protected:
    // The screen's scene files are written before the engine starts, and so before a test can
    // create the screen.
    void SetUp() override {
        AppTest::SetUp();
        writeLoadingScene();
        startEngine();
    }
    // A loading screen that is built but not shown, so the test feeds its completions.
    kite::Ptr<LoadingScene> buildLoading(int type) {
        scene_ = LoadingScene::createScene();
        kite::Ptr<LoadingScene> layer(LoadingScene::fromScene(scene_.get()));
        layer->setLoadingType(type);
        return layer;
    }
    // Runs one frame first, so that a scene change asked for by the last completion has taken
    // effect, then returns the running scene as a fade. Null means the screen has not left.
    kite::TransitionFade* fadeAfterFrame() {
        driver().step();
        return dynamic_cast<kite::TransitionFade*>(driver().scene());
    }

    // Keeps the parent scene of the layer last built, since buildLoading returns only the layer.
    // The next call to buildLoading replaces it.
    kite::Ptr<kite::Scene> scene_;
};

TEST_F(LoadingSceneTest, TheLayerCarriesTag11) {
    kite::Ptr<kite::Scene> scene = LoadingScene::createScene();
    EXPECT_NE(dynamic_cast<LoadingScene*>(scene->getChildByTag(kLoadingLayerTag)), nullptr);
}

// The bar shows completions as a share of the list: with four names, one completion gives 25
// percent and three give 75. The fade may start only at the fourth.
TEST_F(LoadingSceneTest, FourPicturesMoveTheBarByAQuarterEachAndLeaveAfterTheFourth) {
    writeList("data/filenames/game_filename.data", {"a.png", "b.png", "c.png", "d.png"});
    // An empty scene runs in place of the loading screen, so the director has a scene to fade
    // from.
    driver().runScene(kite::Scene::create());
    kite::Ptr<LoadingScene> loading = buildLoading(LOADING_GAME);
    // Called by hand because the layer is never shown, and showing it is what starts the loading
    // in the running tests.
    loading->loadFileNames();
    ASSERT_EQ(loading->paths().size(), 4U);
    ASSERT_NE(loading->progressBar(), nullptr);
    EXPECT_FLOAT_EQ(loading->progressBar()->getPercent(), 0.0F);
    for (int i = 1; i <= 3; ++i) {
        loading->imageLoaded(nullptr);  // a failed picture counts like any other
        EXPECT_FLOAT_EQ(loading->progressBar()->getPercent(), 25.0F * static_cast<float>(i));
        EXPECT_EQ(fadeAfterFrame(), nullptr) << "left after " << i;
    }
    loading->imageLoaded(nullptr);
    EXPECT_FLOAT_EQ(loading->progressBar()->getPercent(), 100.0F);
    kite::TransitionFade* fade = fadeAfterFrame();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 1.0F);
    // The stage is looked up through the fade, so it must already exist while the fade is still
    // running.
    EXPECT_NE(screenLayerOf<GameScene>(fade), nullptr);
}

// Three of the four pictures exist. The missing one must still count as a completion, or the count
// would stay at 3 and the screen would never leave.
TEST_F(LoadingSceneTest, RealLoadsFinishEvenWhenOnePictureIsMissing) {
    writePng("pics/one.png");
    writePng("pics/two.png");
    writePng("pics/three.png");
    writeList("data/filenames/worldmap_filename.data",
              {"pics/one.png", "pics/missing.png", "pics/two.png", "pics/three.png"});
    kite::Ptr<kite::Scene> scene = LoadingScene::createScene();
    kite::Ptr<LoadingScene> loading(LoadingScene::fromScene(scene.get()));
    loading->setLoadingType(LOADING_WORLDMAP);
    driver().runScene(scene);
    // The loads finish over several frames, so the driver steps until the count reaches 4. A count
    // that never gets there fails here, and the checks that follow are not run.
    ASSERT_TRUE(stepUntil([&] { return loading->loadedCount() == 4; }));
    EXPECT_FLOAT_EQ(loading->progressBar()->getPercent(), 100.0F);
    kite::TextureCache* cache = kite::TextureCache::getInstance();
    ASSERT_NE(cache, nullptr);
    // The cache key is the path just as the list file gives it.
    EXPECT_NE(cache->getTextureForKey("pics/one.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("pics/three.png"), nullptr);
    // The last completion only asks for the world map; one more frame makes it the running scene.
    driver().step();
    EXPECT_NE(screenLayerOf<WorldMapScene>(driver().scene()), nullptr);
}

// One row of the table: the type and language go in, the list file and cartoon flag are expected
// out. The prologue value is compared only for the two cartoon types.
struct TypeCase {
    int type;
    const char* language;
    const char* listFile;
    bool prologue;
};

TEST_F(LoadingSceneTest, TheTypeChoosesTheListTheCartoonAndTheNextScene) {
    const TypeCase cases[] = {
        {LOADING_PROLOGUE, "en", "data/filenames/prologue_en_filename.data", true},
        {LOADING_PROLOGUE, "kr", "data/filenames/prologue_kr_filename.data", true},
        {LOADING_EPILOGUE, "en", "data/filenames/epilogue_en_filename.data", false},
        {LOADING_WORLDMAP, "en", "data/filenames/worldmap_filename.data", false},
        {LOADING_GAME, "kr", "data/filenames/game_filename.data", false},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.listFile);
        // Each list holds a single entry that names the list itself, so paths() shows which file
        // was read.
        writeList(c.listFile, {std::string("from ") + c.listFile});
        // An empty scene takes the place of the fade left by the row before, so the fade found
        // further down can only come from this row.
        driver().runScene(kite::Scene::create());
        driver().step();
        // The language has to be set before loadFileNames, because the cartoon lists carry it in
        // their file name. The world map and game lists have the same name in either language.
        Globals::getInstance()->language = c.language;
        // The flag starts at the opposite of the expected value, so the later check passes only if
        // the loading screen sets it.
        Globals::getInstance()->isPrologue = !c.prologue;
        kite::Ptr<LoadingScene> loading = buildLoading(c.type);
        loading->loadFileNames();
        EXPECT_EQ(loading->paths(), std::vector<std::string>{std::string("from ") + c.listFile});
        if (c.type == LOADING_PROLOGUE || c.type == LOADING_EPILOGUE) {
            EXPECT_EQ(Globals::getInstance()->isPrologue, c.prologue);
        }
        // The list has one entry, so a single completion finishes it.
        loading->imageLoaded(nullptr);
        kite::TransitionFade* fade = fadeAfterFrame();
        ASSERT_NE(fade, nullptr);
        const auto* cartoon = screenLayerOf<CartoonScene>(fade);
        // Prologue and epilogue share one scene class; the cartoonName check tells them apart.
        EXPECT_EQ(cartoon != nullptr, c.type == LOADING_PROLOGUE || c.type == LOADING_EPILOGUE);
        if (cartoon != nullptr) {
            EXPECT_EQ(cartoon->cartoonName, c.prologue ? "prologue" : "epilogue");
        }
        EXPECT_EQ(screenLayerOf<WorldMapScene>(fade) != nullptr, c.type == LOADING_WORLDMAP);
        EXPECT_EQ(screenLayerOf<GameScene>(fade) != nullptr, c.type == LOADING_GAME);
    }
}

// With nothing to load, no completion will ever arrive, so the screen has to leave without one. An
// empty file and an absent file must behave alike.
TEST_F(LoadingSceneTest, AnEmptyOrMissingListMovesOnAtOnce) {
    writeList("data/filenames/worldmap_filename.data", {});
    for (int type : {LOADING_WORLDMAP, LOADING_GAME}) {  // the game list is missing
        SCOPED_TRACE(type);
        kite::Ptr<kite::Scene> scene = LoadingScene::createScene();
        LoadingScene::fromScene(scene.get())->setLoadingType(type);
        driver().runScene(scene);
        // The fade may be running as soon as runScene returns or only after one more frame; both
        // are accepted.
        kite::TransitionFade* fade = dynamic_cast<kite::TransitionFade*>(driver().scene());
        if (fade == nullptr) {
            fade = fadeAfterFrame();
        }
        ASSERT_NE(fade, nullptr);
        // A fade into the loading scene itself would not show that the screen had moved on.
        EXPECT_NE(fade->getInScene(), scene.get());
        // Outlasts the fade, so the second pass does not begin in the middle of the first one's
        // transition.
        driver().advance(1.1);
    }
}

// The path list stays empty until the names are read, so it shows whether loading has begun: still
// empty 0.9 s into the fade, filled by 1.1 s.
TEST_F(LoadingSceneTest, LoadingStartsOnlyOnceTheFadeInHasFinished) {
    writePng("pics/one.png");
    writeList("data/filenames/worldmap_filename.data", {"pics/one.png"});
    driver().runScene(kite::Scene::create());
    LoadingScene::openWithType(LOADING_WORLDMAP);
    driver().step();
    auto* fade = dynamic_cast<kite::TransitionFade*>(driver().scene());
    ASSERT_NE(fade, nullptr);
    // During the fade, the loading screen is the incoming scene, not the running one.
    LoadingScene* loading = LoadingScene::fromScene(fade->getInScene());
    ASSERT_NE(loading, nullptr);
    driver().advance(0.9);
    EXPECT_TRUE(loading->paths().empty());
    driver().advance(0.2);
    EXPECT_EQ(loading->paths().size(), 1U);
}

// Tries 24 seeds in each language. Every seed must show the text and picture of one and the same
// row, and together the seeds must reach all three rows.
TEST_F(LoadingSceneTest, TheTipIsOneRowOfTheTableInTheLanguageAndSeedsReachEveryRow) {
    struct Tip {
        std::string kr;
        std::string en;
        std::string image;
    };
    const std::vector<Tip> table = {{"팁 하나", "Tip one", "tip_a.png"},
                                    {"팁 둘", "Tip two", "tip_b.png"},
                                    {"팁 셋", "Tip three", "tip_c.png"}};
    std::vector<std::vector<std::string>> rows;
    for (const Tip& tip : table) {
        writePng("images/loading/" + tip.image);
        // The row order is Korean text, English text, an unused empty string here, then the
        // picture name.
        rows.push_back({tip.kr, tip.en, "", tip.image});
    }
    writeTips(rows);
    // The text and the picture shown, as "text|picture".
    const auto shownTip = [](LoadingScene& loading) -> std::string {
        auto* text = dynamic_cast<kite::Text*>(loading.findDescendantByName("text"));
        kite::Node* background = loading.findDescendantByName("spriteBG");
        auto* picture = background != nullptr
                            ? dynamic_cast<kite::Sprite*>(background->getChildByName("tipImage"))
                            : nullptr;
        // An empty result matches no row, since a match needs the row's text followed by a bar, so
        // a missing node or texture fails the test.
        if (text == nullptr || picture == nullptr || !picture->getTexture()) {
            return "";
        }
        EXPECT_EQ(picture->getPosition(), (kite::Vec2{348.0F, 222.0F}));
        return text->getString() + "|" + picture->getTexture()->getKey();
    };
    for (const std::string language : {"kr", "en"}) {
        SCOPED_TRACE(language);
        Globals::getInstance()->language = language;
        std::set<std::string> reached;
        for (std::uint32_t seed = 1; seed <= 24; ++seed) {
            // The seed is set right before each screen is created, so the choice of tip depends on
            // it alone. Setting the same seed again below must give the same tip.
            kite::setRandomSeed(seed);
            const std::string shown = shownTip(*LoadingScene::create());
            const auto row = std::find_if(table.begin(), table.end(), [&](const Tip& tip) {
                const std::string& text = language == "kr" ? tip.kr : tip.en;
                // Both ends are compared, so the text of one row with the picture of another is
                // rejected. Only the end of the texture key is matched, which leaves room for a
                // directory in front.
                return shown.starts_with(text + "|") && shown.ends_with(tip.image);
            });
            EXPECT_NE(row, table.end()) << "seed " << seed << " shows " << shown;
            reached.insert(shown);
            kite::setRandomSeed(seed);
            EXPECT_EQ(shownTip(*LoadingScene::create()), shown) << "seed " << seed;
        }
        // The set drops repeats, so a size of 3 means that each row came up at least once.
        EXPECT_EQ(reached.size(), table.size()) << "some tip is never shown";
    }
}

// No tip table is written. The text node still exists, because it belongs to the scene file, but
// it must be empty, and no picture node may be added.
TEST_F(LoadingSceneTest, WithoutTipsNoneIsShown) {
    kite::Ptr<LoadingScene> loading = LoadingScene::create();
    EXPECT_EQ(loading->findDescendantByName("tipImage"), nullptr);
    auto* text = dynamic_cast<kite::Text*>(loading->findDescendantByName("text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "");
}

}  // namespace
}  // namespace quibo
