/*
 * Follows a choice on the language screen from the tap to its effects: the sound, the stored
 * settings, the loaded texts and the fade to the title. Most tests launch the game and tap a
 * button by its node name; one calls selectLanguage directly to pass a tag and touch phases that a
 * tap would not give. Results are read from the settings store, the recorded audio calls and the
 * running scene.
 */
#include "app/select_language_scene.hpp"

#include "app/globals.hpp"
#include "app/placeholder_scenes.hpp"
#include "app/scene_flow.hpp"
#include "app_fixture.hpp"
#include "data/game_data.hpp"
#include "kite/ui/button.hpp"

namespace quibo {
namespace {

class SelectLanguageTest : public testing::AppTest {
  protected:
    // The game is not started here. Each test calls launch itself, so it can first change the
    // settings or damage the scene file.
    void SetUp() override {
        AppTest::SetUp();
        writeLanguageScene();
    }
    // The assertion ends only this helper, not the calling test, so after a missing button the
    // test goes on without a tap.
    void tapButton(const char* name) {
        kite::Node* button = driver().find(name);
        ASSERT_NE(button, nullptr) << name;
        driver().tap(worldPosition(button));
    }
    // Counts by key, so other effects played meanwhile do not disturb the result.
    std::size_t selectSounds() {
        std::size_t n = 0;
        for (const auto& call : audio().callsOf("playEffect")) {
            n += call.key == kSelectSound ? 1U : 0U;
        }
        return n;
    }
};

TEST_F(SelectLanguageTest, EnglishPlaysTheSoundStoresLoadsAndFadesToTheTitle) {
    launch();
    ASSERT_NE(screenLayerOf<SelectLanguageScene>(driver().scene()), nullptr);
    EXPECT_TRUE(logged("winsize = 1200.000000, 2600.000000"));
    tapButton("button_English");

    EXPECT_EQ(selectSounds(), 1U);
    EXPECT_TRUE(stored().getBool("ISLANGUAGE"));
    EXPECT_EQ(stored().getString("LANGUAGE"), "en");
    EXPECT_EQ(GameData::getInstance()->text("HELLO"), "Hello");
    auto* fade = dynamic_cast<kite::TransitionFade*>(driver().scene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 1.0F);
    EXPECT_NE(screenLayerOf<TitleScene>(fade), nullptr);

    // The fade lasts one second: it is still running at 0.9 s and must be gone at 1.1 s, leaving
    // the title as the plain running scene.
    driver().advance(0.9);
    EXPECT_NE(dynamic_cast<kite::TransitionFade*>(driver().scene()), nullptr);
    driver().advance(0.2);
    EXPECT_EQ(dynamic_cast<kite::TransitionFade*>(driver().scene()), nullptr);
    EXPECT_NE(screenLayerOf<TitleScene>(driver().scene()), nullptr);
}

TEST_F(SelectLanguageTest, KoreanButtonStoresKorean) {
    launch();
    tapButton("button_Korea");
    EXPECT_EQ(stored().getString("LANGUAGE"), "kr");
    EXPECT_EQ(GameData::getInstance()->text("HELLO"), "안녕");
}

// A stored language is read back at the second start, but it does not skip the screen.
TEST_F(SelectLanguageTest, ASecondStartAsksAgainWithEnglishStillStored) {
    launch();
    tapButton("button_English");
    // Lets the fade finish before the restart.
    driver().advance(1.1);
    restart();

    launch();
    // Gives the screen a full second in which it could wrongly move on by itself.
    driver().advance(1.0);
    EXPECT_NE(screenLayerOf<SelectLanguageScene>(driver().scene()), nullptr);
    EXPECT_EQ(Globals::getInstance()->language, "en");
    EXPECT_EQ(stored().getString("LANGUAGE"), "en");
}

TEST_F(SelectLanguageTest, WithEffectsOffNoSoundPlaysButTheLanguageIsStored) {
    {
        // The inner block ends this store's life, after a flush, before launch, so the game starts
        // with these values on disk.
        kite::SettingsStore store =
            kite::SettingsStore::open(kite::Files::instance(), kSettingsFileName);
        store.setBool("ISOPTION", true);
        store.setBool("ISBGM", true);
        store.setBool("ISFX", false);
        store.flush();
    }
    launch();
    tapButton("button_English");
    EXPECT_EQ(selectSounds(), 0U);
    EXPECT_EQ(stored().getString("LANGUAGE"), "en");
}

// Sets the language in memory only, so its appearance in the store shows exactly when
// selectLanguage writes. Began must write nothing; Ended with a tag of neither language stores the
// current one unchanged.
TEST_F(SelectLanguageTest, AnotherTagKeepsTheLanguageAndOnlyTouchEndedActs) {
    launch();
    Globals::getInstance()->language = "en";
    auto* screen = screenLayerOf<SelectLanguageScene>(driver().scene());
    ASSERT_NE(screen, nullptr);
    auto stray = kite::Button::create();
    stray->setTag(7);
    screen->selectLanguage(stray.get(), kite::TouchEventType::Began);
    EXPECT_FALSE(stored().contains("LANGUAGE"));

    screen->selectLanguage(stray.get(), kite::TouchEventType::Ended);
    EXPECT_EQ(Globals::getInstance()->language, "en");
    EXPECT_EQ(stored().getString("LANGUAGE"), "en");
}

// Overwrites the good scene file from SetUp before launch. The layer must still come up, without
// its nodes, and the parse error must be logged.
TEST_F(SelectLanguageTest, ABrokenSceneFileLeavesAnEmptyScreenNotACrash) {
    writeFile("images/title/node_language.csb", "{ not json");
    launch();
    driver().stepFrames(3);
    EXPECT_NE(screenLayerOf<SelectLanguageScene>(driver().scene()), nullptr);
    EXPECT_TRUE(logged("scene images/title/node_language.csb: not a JSON object"));
}

}  // namespace
}  // namespace quibo
