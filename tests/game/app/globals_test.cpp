/*
 * Checks how Globals keeps options, language and player keys across a restart, what it passes to
 * the host bridge, and how its sound switches act on the audio engine. Tests that cover storage
 * change a value, save it, call restart() and then ask getInstance() again. The settings file is
 * also read directly through a separate store, to tell a default held in memory from a value
 * really written.
 */
#include "app/globals.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "app/host_bridge.hpp"
#include "kite/audio/audio_engine.hpp"
#include "kite/audio/null_audio_backend.hpp"
#include "kite/files/settings_store.hpp"
#include "support/game_fixture.hpp"

namespace quibo {
namespace {

// Writes every call into the caller's list, so the order across different methods can be checked.
// The list is held by reference and must outlive the bridge.
class RecordingBridge final : public HostBridge {
  public:
    explicit RecordingBridge(std::vector<std::string>& calls) : calls_(calls) {}
    int isInternetConnected() override {
        calls_.emplace_back("network");
        // A value that can be recognised when Globals hands it back and logs it.
        return -1;
    }
    void drawActivity() override { calls_.emplace_back("draw"); }
    void hideActivity() override { calls_.emplace_back("hide"); }
    void drawExitPopup(const std::string& title, const std::string& message) override {
        calls_.push_back("exit " + title + "|" + message);
    }

  private:
    std::vector<std::string>& calls_;
};

class GlobalsTest : public testing::FreshGame {
  protected:
    kite::SettingsStore stored() const {
        return kite::SettingsStore(userFolder() / kSettingsFileName);
    }
};

TEST_F(GlobalsTest, FirstStartSwitchesSoundOnAndWritesTheOptionKeys) {
    // Nothing is saved explicitly in this test; getting the instance for the first time is enough
    // to write the three keys.
    Globals* g = Globals::getInstance();
    EXPECT_TRUE(g->isBGM);
    EXPECT_TRUE(g->isFX);
    const kite::SettingsStore store = stored();
    EXPECT_TRUE(store.getBool("ISOPTION"));
    EXPECT_TRUE(store.getBool("ISBGM"));
    EXPECT_TRUE(store.getBool("ISFX"));
}

TEST_F(GlobalsTest, StoredOptionsAreReadBack) {
    Globals::getInstance()->isFX = false;
    Globals::getInstance()->saveOption();
    restart();
    EXPECT_FALSE(Globals::getInstance()->isFX);
    // Saving with only isFX changed must leave the other switch as it was.
    EXPECT_TRUE(Globals::getInstance()->isBGM);
}

TEST_F(GlobalsTest, LanguageDefaultsToKoreanWithoutWritingAndSurvivesARestart) {
    Globals* g = Globals::getInstance();
    EXPECT_FALSE(g->isLanguage);
    EXPECT_EQ(g->language, "kr");
    // The default "kr" lives only in memory. With no key written, a player who has not chosen yet
    // can be told from one who chose Korean.
    EXPECT_FALSE(stored().contains("ISLANGUAGE"));
    EXPECT_FALSE(stored().contains("LANGUAGE"));
    g->language = "en";
    g->saveLanguage();
    restart();
    EXPECT_TRUE(Globals::getInstance()->isLanguage);
    EXPECT_EQ(Globals::getInstance()->language, "en");
}

TEST_F(GlobalsTest, PlayerKeysRoundTrip) {
    Globals* g = Globals::getInstance();
    EXPECT_FALSE(g->loadAutoLogin());
    EXPECT_EQ(g->loadID(), "");
    EXPECT_FALSE(g->loadPairTutorial());
    g->saveAutoLogin(true);
    g->saveIsGuest(true);
    g->saveID("tester");
    g->savePairTutorial();
    restart();
    // The instance is fetched again, as the pointer taken before restart() belongs to the earlier
    // run.
    g = Globals::getInstance();
    EXPECT_TRUE(g->loadAutoLogin());
    EXPECT_TRUE(g->loadIsGuest());
    EXPECT_EQ(g->loadID(), "tester");
    EXPECT_TRUE(g->loadPairTutorial());
}

TEST_F(GlobalsTest, BusyIndicatorNestsAndExitPopupPassesTextsOn) {
    std::vector<std::string> calls;
    setHostBridge(std::make_unique<RecordingBridge>(calls));
    Globals* g = Globals::getInstance();
    // Of these four calls only two reach the host. Hiding with nothing shown does nothing, the
    // first draw sends "draw", the second sends nothing more, and a single hide then sends "hide".
    g->hideActivity();
    g->drawActivity();
    g->drawActivity();
    g->hideActivity();
    EXPECT_FALSE(g->activityShown);
    EXPECT_EQ(g->check3GWifi(), -1);
    g->drawExitPopup("알림", "종료?");
    // Takes the bridge away before the local list it writes to goes out of scope.
    setHostBridge(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"draw", "hide", "network", "exit 알림|종료?"}));
    EXPECT_TRUE(logged("result = -1"));
}

TEST_F(GlobalsTest, SoundObeysTheSwitchesButStopAlwaysStops) {
    std::filesystem::create_directories(assets() / "sound");
    std::filesystem::copy_file(std::string(QUIBO_TEST_DATA_DIR) + "/audio/click.wav",
                               assets() / "sound/fx.wav");
    std::filesystem::copy_file(std::string(QUIBO_TEST_DATA_DIR) + "/audio/click.wav",
                               assets() / "sound/bg.wav");
    // The engine is installed for this test alone and shut down at its end. The backend reference
    // is good only in between.
    auto& audio = kite::AudioEngine::installNullInstance();
    auto& backend = dynamic_cast<kite::NullAudioBackend&>(audio.backend());
    Globals* g = Globals::getInstance();
    g->playBG("sound/bg.wav");
    g->playEffect("sound/fx.wav");
    ASSERT_EQ(backend.callsOf("playEffect").size(), 1U);
    const kite::AudioCall effect = backend.callsOf("playEffect")[0];
    EXPECT_FALSE(effect.loop);
    EXPECT_FLOAT_EQ(effect.pitch, 1.0F);
    EXPECT_FLOAT_EQ(effect.pan, 0.0F);
    ASSERT_EQ(backend.callsOf("playMusic").size(), 1U);
    EXPECT_TRUE(backend.callsOf("playMusic")[0].loop);

    // The switches are set while the music from above is still playing, so stopBG() below has
    // something to stop.
    g->isBGM = false;
    g->isFX = false;
    backend.clearCalls();
    g->playBG("sound/bg.wav");
    g->playEffect("sound/fx.wav");
    EXPECT_TRUE(backend.callsOf("playMusic").empty());
    EXPECT_TRUE(backend.callsOf("playEffect").empty());
    g->stopBG();
    // Stopping ignores the switch; otherwise music started before it was turned off could not be
    // silenced.
    EXPECT_EQ(backend.callsOf("stopMusic").size(), 1U);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    kite::AudioEngine::shutdownInstance();
}

}  // namespace
}  // namespace quibo
