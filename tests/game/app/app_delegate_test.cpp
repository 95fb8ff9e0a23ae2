/*
 * Starts the game through AppDelegate on the headless driver and checks which screen opens, what
 * is stored and what the audio backend is told. The launch options choose the screen: without a
 * language, or with an unknown one, the language screen opens; with a known language the title
 * opens; and a stage number leads through the loading screen into the game. Assets have to be
 * written before launch(), because the first screen is built from them.
 */
#include "app/app_delegate.hpp"

#include "app/globals.hpp"
#include "app/loading_scene.hpp"
#include "app/placeholder_scenes.hpp"
#include "app/scene_flow.hpp"
#include "app/select_language_scene.hpp"
#include "app_fixture.hpp"
#include "data/game_data.hpp"
#include "kite/core/view.hpp"

namespace quibo {
namespace {

class AppDelegateTest : public testing::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        writeLanguageScene();
        writeFile("music/theme.mp3", "not really music");
    }
};

TEST_F(AppDelegateTest, LaunchingSetsUpTheFrameAndOpensTheLanguageScreenDirectly) {
    AppDelegate delegate;
    const kite::SurfaceAttributes surface = delegate.surfaceAttributes();
    // Only the sum of the four colour channels is checked, not how the 32 bits are divided among
    // them.
    EXPECT_EQ(surface.red + surface.green + surface.blue + surface.alpha, 32);
    EXPECT_EQ(surface.depth, 24);
    EXPECT_EQ(surface.stencil, 8);
    EXPECT_EQ(surface.multisamplingCount, 0);

    kite::testing::Driver& run = launch();
    EXPECT_EQ(run.app().windowTitle(), kWindowName);
    // An exact comparison: the interval is a float widened to double, so a frame time computed in
    // double as 1.0 / 60 would not match.
    EXPECT_EQ(run.director().getAnimationInterval(), static_cast<double>(0.016666668F));
    const kite::View& view = run.app().view();
    EXPECT_EQ(view.getResolutionPolicy(), kite::ResolutionPolicy::FixedWidth);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 1200.0F);
    // The driver's 600 x 1300 window keeps the 1200 x 2600 aspect.
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().height, 2600.0F);
    // The first screen is shown as it is, not wrapped in a fade transition.
    EXPECT_EQ(dynamic_cast<kite::TransitionFade*>(run.scene()), nullptr);
    EXPECT_NE(screenLayerOf<SelectLanguageScene>(run.scene()), nullptr);
    EXPECT_FLOAT_EQ(Globals::getInstance()->winSize.width, 1200.0F);
}

TEST_F(AppDelegateTest, TheBackgroundPausesMusicAndEffectsAndTheForegroundResumesThem) {
    kite::testing::Driver& run = launch();
    Globals::getInstance()->playBG("music/theme.mp3");
    ASSERT_TRUE(audio().isMusicPlaying());
    // Forgets the calls made while starting, so that the pause found below can only come from
    // entering the background.
    audio().clearCalls();

    run.app().enterBackground();
    EXPECT_FALSE(run.director().isAnimating());
    EXPECT_TRUE(audio().isMusicPaused());
    EXPECT_FALSE(audio().callsOf("pauseAllChannels").empty());

    run.app().enterForeground();
    EXPECT_TRUE(run.director().isAnimating());
    EXPECT_TRUE(audio().isMusicPlaying());
    EXPECT_FALSE(audio().callsOf("resumeAllChannels").empty());
}

TEST_F(AppDelegateTest, MusicThePlayerHadPausedStaysPausedAfterTheForeground) {
    kite::testing::Driver& run = launch();
    Globals::getInstance()->playBG("music/theme.mp3");
    // Pauses the music before the background does, so the return to the foreground has to tell
    // this pause from its own and leave it in place.
    kite::AudioEngine::instance().pauseBackgroundMusic();
    run.app().enterBackground();
    run.app().enterForeground();
    EXPECT_TRUE(audio().isMusicPaused());
}

TEST_F(AppDelegateTest, ALanguageGivenAtLaunchIsStoredAndTheTitleOpens) {
    kite::testing::Driver& run = launch({.language = "en", .stage = std::nullopt});
    EXPECT_NE(screenLayerOf<TitleScene>(run.scene()), nullptr);
    EXPECT_EQ(stored().getString("LANGUAGE"), "en");
    // The English text shows that the language's table was loaded, not just its code stored.
    EXPECT_EQ(GameData::getInstance()->text("HELLO"), "Hello");
}

TEST_F(AppDelegateTest, AnUnknownLanguageAtLaunchFallsBackToAsking) {
    kite::testing::Driver& run = launch({.language = "fr", .stage = std::nullopt});
    EXPECT_NE(screenLayerOf<SelectLanguageScene>(run.scene()), nullptr);
    // The rejected code must not reach the settings either.
    EXPECT_FALSE(stored().contains("LANGUAGE"));
}

TEST_F(AppDelegateTest, AStageGivenAtLaunchOpensThroughTheStageLoadingScreen) {
    kite::testing::Driver& run = launch({.language = "kr", .stage = 23});
    LoadingScene* loading = LoadingScene::fromScene(run.scene());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->loadingType(), LOADING_GAME);
    // The stage is set before the loading screen finishes, and its land is set with it: stage 23
    // lies in land 2.
    EXPECT_EQ(GameData::getInstance()->nowStage, 23);
    EXPECT_EQ(GameData::getInstance()->nowLand, 2);
    run.advance(1.1);  // no picture list: on at once, then the fade
    EXPECT_NE(screenLayerOf<GameScene>(run.scene()), nullptr);
}

}  // namespace
}  // namespace quibo
