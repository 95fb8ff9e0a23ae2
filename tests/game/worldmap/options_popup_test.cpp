// The map's options popup: the switches take effect and are stored the moment they are touched
// and are there again after a restart, the language switch renders every text of the popup and
// the land names anew, the account buttons differ for a guest and a member, and leaving for
// the title leaves nothing behind that would let the next player back into the account.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kite/files/settings_store.hpp"
#include "kite/ui/button.hpp"
#include "title/title_scene.hpp"
#include "worldmap/map_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

// Drives the options popup by taps on a running map and compares what the widgets show with
// Globals and with the settings file read back from disk. openOptions() starts the engine if the
// test has not, fills GameData, opens the map and taps its options button; the tests go on with
// the scene it returns. startEngine() sets a flag, so a test can start the engine early, plant its
// own state and still call openOptions(). The parameterised fixture further down reuses all of
// this for the two buttons that leave for the title.
class OptionsPopupTest : public MapTest {
  protected:
    void startEngine() {
        MapTest::startEngine();
        optionsEngineStarted_ = true;
    }
    // GameData is filled after the engine start and before openMap(), so the map is built for the
    // wanted account. It can be called again in one test, for another account or after restart();
    // the engine flag stays set, so only the map is opened anew.
    WorldMapScene& openOptions(bool guest = true) {
        if (!optionsEngineStarted_) {
            startEngine();
        }
        data().clearedStages = 3;
        data().nowStage = 3;
        data().isGuest = guest;
        data().userId = guest ? "guest_7" : "mina01";
        WorldMapScene& shown = openMap();
        kite::Widget* option = nullptr;
        for (const auto& button : shown.mainButtons()) {
            if (button->getTag() == TAG_OPTION) {
                option = button.get();
            }
        }
        // EXPECT rather than ASSERT here, because a failing ASSERT returns without a value and
        // this function has to return a reference.
        EXPECT_NE(option, nullptr);
        tap(option);
        stepSeconds(0.5F);  // the popup's opening scale
        EXPECT_NE(shown.popupNode(), nullptr);
        return shown;
    }
    // Each call opens the settings file anew, so an expectation sees what has reached the disk and
    // not a value still held in memory.
    kite::SettingsStore stored() const {
        return kite::SettingsStore(userFolder() / kSettingsFileName);
    }
    bool musicPlaying() { return audio().isMusicPlaying(); }

    // Every text the language switch renders anew, with the key it shows.
    static std::vector<std::pair<kite::Node*, std::string>> optionTexts(WorldMapScene& shown) {
        // The last key holds for a guest only, since a member's button shows LOGOUT; tests using
        // this list open the popup as a guest.
        std::vector<std::pair<kite::Node*, std::string>> texts = {
            {shown.optionTitleText(), "OPTION"},
            {shown.optionBgmText(), "BGM"},
            {shown.optionFxText(), "FX"},
            {shown.loginButton(), "LOGIN"},
            {shown.membershipButton(), "GET_MEMBERSHIP"},
        };
        // A land node's own name doubles as its text key, while the visible words sit in its child
        // "text".
        for (const auto& land : shown.landNode()->getChildren()) {
            texts.emplace_back(land->getChildByName("text"), land->getName());
        }
        return texts;
    }

  private:
    bool optionsEngineStarted_ = false;
};

TEST_F(OptionsPopupTest, OpeningShowsTheStoredSwitchesAndTheLanguage) {
    // Set before the map opens, so the tap on the options button must already be silent and the
    // popup must show the effects switch dark.
    Globals::getInstance()->isFX = false;
    WorldMapScene& shown = openOptions();
    EXPECT_EQ(soundsPlayed("fx_select"), 0U) << "effects are off";
    EXPECT_FALSE(shown.isMapEnabled());
    EXPECT_FALSE(shown.isEntryShown());
    EXPECT_TRUE(shown.bgmButton()->isBright());
    EXPECT_FALSE(shown.fxButton()->isBright());
    EXPECT_TRUE(shown.englishButton()->isBright());
    EXPECT_FALSE(shown.koreaButton()->isBright());
    EXPECT_FLOAT_EQ(shown.popupNode()->getScale(), 1.0F);
    for (const auto& [node, key] : optionTexts(shown)) {
        EXPECT_EQ(shownText(node), data().text(key)) << key;
    }
}

TEST_F(OptionsPopupTest, TheShownLanguagesButtonChangesNothing) {
    WorldMapScene& shown = openOptions();
    // Marks a reload would overwrite.
    setNodeText(shown.optionTitleText(), "unchanged");
    kite::Node* landText = shown.landNode()->getChildren().front()->getChildByName("text");
    setNodeText(landText, "unchanged");
    {
        // Written past the game, in a block that drops this store before the tap. A handler that
        // stored the language again would replace "marker" with "en".
        kite::SettingsStore store = stored();
        store.setString("LANGUAGE", "marker");
        store.flush();
    }
    tap(shown.englishButton());
    EXPECT_EQ(shownText(shown.optionTitleText()), "unchanged");
    EXPECT_EQ(shownText(landText), "unchanged");
    EXPECT_EQ(stored().getString("LANGUAGE", ""), "marker");
    EXPECT_EQ(Globals::getInstance()->language, "en");
    EXPECT_TRUE(shown.englishButton()->isBright());
    EXPECT_FALSE(shown.koreaButton()->isBright());
}

TEST_F(OptionsPopupTest, KoreanAndBackRendersEveryTextEachTime) {
    WorldMapScene& shown = openOptions();
    std::vector<std::string> english;
    // Taken before any switch, as the reference for both directions: Korean must differ from these
    // texts and English must match them again.
    for (const auto& [node, key] : optionTexts(shown)) {
        english.push_back(shownText(node));
    }
    ASSERT_EQ(shownText(shown.optionTitleText()), "Options");
    struct Step {
        // A pointer to the getter, so the table can name a button before there is a scene call to
        // fetch it.
        kite::Button* (WorldMapScene::*button)() const;
        const char* code;
        const char* title;
    };
    // Two full rounds, so a switch that works only the first time, or only away from English, is
    // caught.
    const Step steps[] = {{&WorldMapScene::koreaButton, "kr", "설정"},
                          {&WorldMapScene::englishButton, "en", "Options"},
                          {&WorldMapScene::koreaButton, "kr", "설정"},
                          {&WorldMapScene::englishButton, "en", "Options"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.code);
        kite::Button* touched = (shown.*step.button)();
        tap(touched);
        EXPECT_TRUE(touched->isBright());
        // Exactly one of the two language buttons may be bright.
        EXPECT_NE(shown.koreaButton()->isBright(), shown.englishButton()->isBright());
        EXPECT_EQ(Globals::getInstance()->language, step.code);
        EXPECT_EQ(stored().getString("LANGUAGE", ""), step.code);
        EXPECT_EQ(shownText(shown.optionTitleText()), step.title);
        std::size_t i = 0;
        for (const auto& [node, key] : optionTexts(shown)) {
            EXPECT_EQ(shownText(node), data().text(key)) << key;
            // The check above passes even if neither the table nor the popup changed, since both
            // would still say "Options". Comparing with the English text catches that case.
            if (std::string(step.code) == "kr") {
                EXPECT_NE(shownText(node), english[i]) << key << " still in English";
            } else {
                EXPECT_EQ(shownText(node), english[i]) << key;
            }
            ++i;
        }
    }
}

TEST_F(OptionsPopupTest, TheAccountButtonsFitAGuestOrAMember) {
    struct Case {
        bool guest;
        const char* membershipKey;
        bool loginActive;
    };
    // A guest may join or log in; a member may only log out, so the login button keeps its text
    // but is dark and takes no touch.
    const Case cases[] = {{true, "GET_MEMBERSHIP", true}, {false, "LOGOUT", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.membershipKey);
        WorldMapScene& shown = openOptions(c.guest);
        EXPECT_EQ(shownText(shown.membershipButton()), data().text(c.membershipKey));
        EXPECT_TRUE(shown.membershipButton()->isEnabled());
        EXPECT_EQ(shownText(shown.loginButton()), data().text("LOGIN"));
        EXPECT_EQ(shown.loginButton()->isEnabled(), c.loginActive);
        EXPECT_EQ(shown.loginButton()->isBright(), c.loginActive);
        // A member's switch to Korean keeps the member's button text.
        tap(shown.koreaButton());
        EXPECT_EQ(shownText(shown.membershipButton()), data().text(c.membershipKey));
        EXPECT_EQ(shown.loginButton()->isEnabled(), c.loginActive);
        // The language outlives the popup, so it is put back before the next case opens the map.
        tap(shown.englishButton());
    }
}

TEST_F(OptionsPopupTest, MusicStopsAtOnceAndTheMapMusicComesBack) {
    WorldMapScene& shown = openOptions();
    ASSERT_TRUE(musicPlaying());
    tap(shown.bgmButton());
    EXPECT_FALSE(musicPlaying());
    EXPECT_FALSE(shown.bgmButton()->isBright());
    EXPECT_FALSE(Globals::getInstance()->isBGM);
    // The default is the opposite of the expected value, so an entry that was never written fails
    // the check; the other switch checks do the same.
    EXPECT_FALSE(stored().getBool("ISBGM", true));
    audio().clearCalls();
    tap(shown.bgmButton());
    EXPECT_TRUE(musicPlaying());
    EXPECT_EQ(audio().loadedMusic(), kWorldMapMusic);
    EXPECT_TRUE(shown.bgmButton()->isBright());
    EXPECT_TRUE(stored().getBool("ISBGM", false));
}

TEST_F(OptionsPopupTest, EffectsGoSilentAndSayWhenBackOn) {
    WorldMapScene& shown = openOptions();
    tap(shown.fxButton());
    EXPECT_FALSE(Globals::getInstance()->isFX);
    EXPECT_FALSE(stored().getBool("ISFX", true));
    // Opening the popup already played fx_select, so the count has to start from nothing here.
    audio().clearCalls();
    // Played through Globals and not by a button, so it is the switch itself that must hold the
    // sound back.
    Globals::getInstance()->playEffect(kMapSelectSound);
    EXPECT_EQ(soundsPlayed("fx_select"), 0U);
    tap(shown.fxButton());
    EXPECT_TRUE(Globals::getInstance()->isFX);
    EXPECT_TRUE(stored().getBool("ISFX", false));
    EXPECT_TRUE(musicPlaying()) << "the effects switch leaves the music alone";
}

TEST_F(OptionsPopupTest, TheSwitchesAreThereAgainAfterARestart) {
    WorldMapScene& shown = openOptions();
    tap(shown.bgmButton());
    tap(shown.fxButton());
    tap(shown.koreaButton());
    restart();
    Globals* globals = Globals::getInstance();
    EXPECT_FALSE(globals->isBGM);
    EXPECT_FALSE(globals->isFX);
    EXPECT_EQ(globals->language, "kr");
    // The texts live in GameData, apart from the language code in Globals, so they are loaded for
    // the restored code before the map is built.
    GameData::getInstance()->loadLanguage(globals->language);
    WorldMapScene& again = openOptions();
    EXPECT_FALSE(musicPlaying());
    EXPECT_FALSE(again.bgmButton()->isBright());
    EXPECT_FALSE(again.fxButton()->isBright());
    EXPECT_TRUE(again.koreaButton()->isBright());
    EXPECT_FALSE(again.englishButton()->isBright());
    EXPECT_EQ(shownText(again.optionTitleText()), "설정");
}

TEST_F(OptionsPopupTest, ClosingGivesTheMapBackWithNothingChanged) {
    WorldMapScene& shown = openOptions();
    // The half second that follows covers the closing animation; popupNode() must be null after
    // it.
    tap(findNode(shown.popupNode(), "button_Close"));
    stepSeconds(0.5F);
    EXPECT_EQ(shown.popupNode(), nullptr);
    EXPECT_TRUE(shown.isMapEnabled());
    EXPECT_EQ(soundsPlayed("fx_cancel"), 1U);
    EXPECT_TRUE(Globals::getInstance()->isBGM);
}

// The account decides which button leads out: a member leaves by the membership button, a guest by
// the login button. The text in what also becomes the test's name, so it may hold only letters,
// digits and underscores.
struct LeaveCase {
    const char* what;
    bool guest;
    kite::Button* (WorldMapScene::*button)() const;
};

class LeaveForTitleTest : public OptionsPopupTest,
                          public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveForTitleTest, ForgetsEveryWayBackIntoTheAccount) {
    const LeaveCase& c = GetParam();
    // Started by hand because the tokens must be saved before the map opens; openOptions() then
    // skips its own start.
    startEngine();
    Globals* globals = Globals::getInstance();
    globals->saveAutoLogin(true);
    globals->saveAutoLoginToken("account-secret");
    globals->saveSessionToken("session-secret");
    PlumoNetwork::destroyInstance();  // takes the stored session, as a new run would
    // Without a session proven to be there, the later check that it is gone would prove nothing.
    ASSERT_EQ(PlumoNetwork::getInstance()->sessionToken(), "session-secret");
    WorldMapScene& shown = openOptions(c.guest);
    audio().clearCalls();
    tap((shown.*c.button)());
    EXPECT_TRUE(shown.loggingOut);
    EXPECT_EQ(soundsPlayed("fx_select"), 1U);
    EXPECT_FALSE(audio().callsOf("stopMusic").empty()) << "the map music stops";
    EXPECT_NE(audio().loadedMusic(), kWorldMapMusic) << "the title plays its own";
    EXPECT_FALSE(shown.isMapEnabled());
    EXPECT_FALSE(stored().getBool("AUTOLOGIN", true));
    EXPECT_EQ(stored().getString(kAutoLoginTokenKey, "gone"), "");
    EXPECT_EQ(stored().getString("SESSION_TOKEN", "gone"), "");
    EXPECT_EQ(PlumoNetwork::getInstance()->sessionToken(), "");
    // A second touch while the fade runs sends the player nowhere twice.
    tap((shown.*c.button)());
    EXPECT_EQ(soundsPlayed("fx_select"), 1U);
    // While the fade runs, the driver's scene is the transition itself, so the wait ends only when
    // that has gone and a title layer is found in the scene left behind.
    EXPECT_TRUE(stepUntil([&] {
        return dynamic_cast<kite::TransitionFade*>(driver().scene()) == nullptr &&
               screenLayerOf<TitleScene>(driver().scene()) != nullptr;
    }));
}

INSTANTIATE_TEST_SUITE_P(
    TheAccountButtons, LeaveForTitleTest,
    ::testing::Values(LeaveCase{"MemberLogsOut", false, &WorldMapScene::membershipButton},
                      LeaveCase{"GuestGoesToLogIn", true, &WorldMapScene::loginButton}),
    [](const ::testing::TestParamInfo<LeaveCase>& param) { return std::string(param.param.what); });

}  // namespace
}  // namespace quibo::testing

#endif
