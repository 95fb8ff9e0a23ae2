/*
 * Tests the audio engine's own bookkeeping without making a sound. The engine plays through a null
 * backend that records the calls it gets, and reads files through a helper that counts the reads,
 * so a test can check both what the engine reports and what it asked of the backend. Log lines are
 * caught in a list to check how failures are reported. Together these cover caching, effect ids,
 * volumes and the two separate reasons for silence: a pause by the player and a pause of
 * everything.
 */
#include "kite/audio/audio_engine.hpp"

#include <gtest/gtest.h>

#include "kite/audio/null_audio_backend.hpp"
#include "kite/base/log.hpp"
#include "sound_files.hpp"

namespace kite {
namespace {

class AudioEngineTest : public ::testing::Test {
  protected:
    // The engine takes ownership of the backend, so its raw pointer is saved before the move and
    // is good for as long as the engine lives. Four channels keep the test that fills them short.
    AudioEngineTest() {
        auto backend = std::make_unique<NullAudioBackend>(4);
        null = backend.get();
        engine = std::make_unique<AudioEngine>(std::move(backend), sounds.reader());
        previous_ = setLogSink([this](std::string_view line) { logged.emplace_back(line); });
    }
    // The sink writes into `logged` through `this`, so it must be replaced before the members are
    // destroyed.
    ~AudioEngineTest() override { setLogSink(std::move(previous_)); }

    // Declared before the engine, which holds its reader, so that it is destroyed after it.
    test::SoundFiles sounds;
    NullAudioBackend* null = nullptr;
    std::unique_ptr<AudioEngine> engine;
    std::vector<std::string> logged;

  private:
    LogSink previous_;
};

TEST_F(AudioEngineTest, MusicStateFollowsPlayPauseResumeStop) {
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    ASSERT_TRUE(engine->playBackgroundMusic("tone.mp3", true));
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->pauseBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->resumeBackgroundMusic();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->stopBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    const auto plays = null->callsOf("playMusic");
    ASSERT_EQ(plays.size(), 1U);
    EXPECT_EQ(plays[0].key, "tone.mp3");
    EXPECT_TRUE(plays[0].loop);
}

// Stopping keeps the piece loaded: two plays, but one load and one read. Music has a single slot,
// so playing another piece loads again and takes its place.
TEST_F(AudioEngineTest, StoppedMusicStartsAgainWithoutReadingTheFile) {
    ASSERT_TRUE(engine->playBackgroundMusic("tone.mp3", false));
    engine->stopBackgroundMusic();
    ASSERT_TRUE(engine->playBackgroundMusic("tone.mp3", false));
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    EXPECT_EQ(sounds.readsOf("tone.mp3"), 1);
    EXPECT_EQ(null->callsOf("loadMusic").size(), 1U);
    EXPECT_EQ(null->callsOf("playMusic").size(), 2U);

    ASSERT_TRUE(engine->playBackgroundMusic("click.wav", true));  // another piece replaces it
    EXPECT_EQ(null->loadedMusic(), "click.wav");
    EXPECT_EQ(null->callsOf("loadMusic").size(), 2U);
}

TEST_F(AudioEngineTest, MissingFilesLogOnceAndPlayNothing) {
    EXPECT_EQ(engine->playEffect("nope.wav"), kInvalidEffectId);
    EXPECT_FALSE(engine->preloadEffect("nope.wav"));
    EXPECT_FALSE(engine->playBackgroundMusic("nope.mp3"));
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    // One line for each failed call, not for each file: nope.wav fails as an effect and again as a
    // preload, which puts nope.mp3 at index 2.
    ASSERT_EQ(logged.size(), 3U);
    EXPECT_NE(logged[0].find("nope.wav"), std::string::npos);
    EXPECT_NE(logged[2].find("nope.mp3"), std::string::npos);
    EXPECT_TRUE(null->callsOf("playEffect").empty());
    EXPECT_TRUE(null->callsOf("playMusic").empty());
    // The invalid id must be stopped in the engine and not reach the backend as a channel number.
    engine->stopEffect(kInvalidEffectId);  // harmless
    EXPECT_TRUE(null->callsOf("stopChannel").empty());
}

// Two plays of one sound share the loaded data but get different ids, so that they can be stopped
// separately. After unloading, the next play has to read the file again, which makes the count 2.
TEST_F(AudioEngineTest, PreloadedEffectPlaysFromTheCache) {
    ASSERT_TRUE(engine->preloadEffect("click.wav"));
    const EffectId first = engine->playEffect("click.wav");
    const EffectId second = engine->playEffect("click.wav");
    EXPECT_NE(first, kInvalidEffectId);
    EXPECT_NE(second, kInvalidEffectId);
    EXPECT_NE(first, second);
    EXPECT_EQ(sounds.readsOf("click.wav"), 1);
    EXPECT_EQ(null->callsOf("loadEffect").size(), 1U);

    engine->unloadEffect("click.wav");
    EXPECT_FALSE(engine->isEffectPlaying(first));  // unloading stops what played it
    EXPECT_NE(engine->playEffect("click.wav"), kInvalidEffectId);
    EXPECT_EQ(sounds.readsOf("click.wav"), 2);
}

TEST_F(AudioEngineTest, EffectParametersReachTheBackend) {
    engine->setEffectsVolume(0.5F);
    // The last argument is this effect's own gain. The backend gets it multiplied by the effects
    // volume: 0.5 * 0.5 = 0.25.
    const EffectId id = engine->playEffect("click.wav", true, 1.5F, -0.25F, 0.5F);
    ASSERT_NE(id, kInvalidEffectId);
    const auto plays = null->callsOf("playEffect");
    ASSERT_EQ(plays.size(), 1U);
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].pitch, 1.5F);
    EXPECT_FLOAT_EQ(plays[0].pan, -0.25F);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.25F);  // gain times the effects volume

    // The engine must remember the gain of 0.5 and multiply anew, 0.5 * 1.0 = 0.5; scaling by the
    // new volume alone would give 1.0. The single recorded change also shows that the earlier
    // setEffectsVolume, made with nothing playing, touched no channel.
    engine->setEffectsVolume(1.0F);  // a playing effect follows the new volume
    const auto changes = null->callsOf("setChannelVolume");
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0].channel, plays[0].channel);
    EXPECT_FLOAT_EQ(changes[0].volume, 0.5F);
}

// Both effects loop, so neither can end by itself and blur the result.
TEST_F(AudioEngineTest, StopEffectStopsOnlyThatEffect) {
    const EffectId a = engine->playEffect("click.wav", true);
    const EffectId b = engine->playEffect("click.wav", true);
    engine->stopEffect(a);
    EXPECT_FALSE(engine->isEffectPlaying(a));
    EXPECT_TRUE(engine->isEffectPlaying(b));
    engine->stopAllEffects();
    EXPECT_FALSE(engine->isEffectPlaying(b));
}

// A sound that ran out frees its channel; the next sound there must not answer to the old id.
TEST_F(AudioEngineTest, StaleIdDoesNotTouchTheChannelsNextSound) {
    const EffectId old = engine->playEffect("click.wav");
    const int channel = null->callsOf("playEffect").back().channel;
    // Goes past the engine, which is not told and still has the old id on record.
    null->stopChannel(channel);  // as if it ended
    const EffectId next = engine->playEffect("click.wav", true);
    // Without this reuse of the channel, the checks below would prove nothing.
    ASSERT_EQ(null->callsOf("playEffect").back().channel, channel);
    EXPECT_FALSE(engine->isEffectPlaying(old));
    // Empties the record so that the direct stopChannel above does not count as one made by the
    // engine.
    null->clearCalls();
    engine->stopEffect(old);
    EXPECT_TRUE(null->callsOf("stopChannel").empty());
    EXPECT_TRUE(engine->isEffectPlaying(next));
}

// Looping sounds keep their channels, so the play after the last free one must fail rather than
// cut off a sound already playing.
TEST_F(AudioEngineTest, AllChannelsBusyGivesAnInvalidId) {
    for (int i = 0; i < null->channelCount(); ++i) {
        EXPECT_NE(engine->playEffect("click.wav", true), kInvalidEffectId);
    }
    EXPECT_EQ(engine->playEffect("click.wav", true), kInvalidEffectId);
}

// Two pauses are kept apart, and music is heard only when neither holds. A resumeBackgroundMusic
// during pauseAll is ignored, not saved for later: in the second case the music is still paused
// after resumeAll.
TEST_F(AudioEngineTest, BackgroundPauseKeepsWhatThePlayerPaused) {
    struct Case {
        const char* what;
        bool playerPausedMusic;
    };
    for (const Case c : {Case{"music playing", false}, Case{"music paused by player", true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(engine->playBackgroundMusic("tone.mp3"));
        if (c.playerPausedMusic) {
            engine->pauseBackgroundMusic();
        }
        engine->pauseAll();
        EXPECT_FALSE(engine->isBackgroundMusicPlaying());
        engine->resumeBackgroundMusic();  // still in the background: stays quiet
        EXPECT_FALSE(engine->isBackgroundMusicPlaying());
        engine->resumeAll();
        EXPECT_EQ(engine->isBackgroundMusicPlaying(), !c.playerPausedMusic);
        engine->stopBackgroundMusic();
    }
    // One pauseAll and one resumeAll in each of the two cases.
    EXPECT_EQ(null->callsOf("pauseAllChannels").size(), 2U);
    EXPECT_EQ(null->callsOf("resumeAllChannels").size(), 2U);
}

// Starting while everything is paused succeeds and gives a usable id, but stays silent until
// resumeAll. Starting the music adds no channel pause; only the effect does.
TEST_F(AudioEngineTest, SoundStartedInTheBackgroundWaitsForResume) {
    engine->pauseAll();
    ASSERT_TRUE(engine->playBackgroundMusic("tone.mp3"));
    const EffectId id = engine->playEffect("click.wav", true);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    EXPECT_EQ(null->callsOf("pauseAllChannels").size(), 2U);  // once going away, once for it
    engine->resumeAll();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    EXPECT_TRUE(engine->isEffectPlaying(id));
}

TEST_F(AudioEngineTest, VolumesAreClamped) {
    engine->setBackgroundMusicVolume(3.0F);
    EXPECT_FLOAT_EQ(engine->backgroundMusicVolume(), 1.0F);
    engine->setEffectsVolume(-1.0F);
    EXPECT_FLOAT_EQ(engine->effectsVolume(), 0.0F);
    EXPECT_FLOAT_EQ(null->callsOf("setMusicVolume").back().volume, 1.0F);
}

// An engine given neither a backend nor a reader must still answer calls, with failures instead of
// a crash.
TEST(AudioEngineBackend, NoBackendFallsBackToNull) {
    AudioEngine engine(nullptr, {});
    EXPECT_STREQ(engine.backend().name(), "null");
    EXPECT_EQ(engine.playEffect("x.wav"), kInvalidEffectId);
}

}  // namespace
}  // namespace kite
