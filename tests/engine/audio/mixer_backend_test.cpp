/*
 * Runs the audio engine on the real SDL_mixer backend, so that loading, decoding, channels and the
 * end of a sound are tested with the library and not a recorder. SDL's dummy driver stands in for
 * the device, which lets sounds run for their real length on a machine without one. The fixture
 * opens the backend anew for each test and hands it to the engine, and the tests judge by the
 * engine's state, the count of file reads and the caught log lines. The last test opens the
 * default backend itself with a driver that does not exist.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "kite/audio/audio_engine.hpp"
#include "kite/audio/mixer_audio_backend.hpp"
#include "kite/base/log.hpp"
#include "sound_files.hpp"

namespace kite {
namespace {

// The real SDL_mixer on SDL's dummy driver: mixes in real time into nothing.
class MixerTest : public ::testing::Test {
  protected:
    // Work that may fail sits here and not in a constructor, where ASSERT cannot be used. The
    // driver must be chosen before the backend opens the device, and the sink set before it too,
    // so that a failure to open can be printed with the reason logged.
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        previous_ = setLogSink([this](std::string_view line) { logged.emplace_back(line); });
        std::unique_ptr<AudioBackend> backend = openMixerBackend();
        ASSERT_NE(backend, nullptr) << (logged.empty() ? "" : logged.back());
        engine = std::make_unique<AudioEngine>(std::move(backend), sounds.reader());
    }
    void TearDown() override {
        // Closed while the sink is still in place, so that lines logged during closing go to
        // `logged`. If SetUp failed, the engine is null and this does nothing.
        engine.reset();
        setLogSink(std::move(previous_));
    }

    test::SoundFiles sounds;
    std::unique_ptr<AudioEngine> engine;
    std::vector<std::string> logged;

  private:
    LogSink previous_;
};

TEST_F(MixerTest, MusicPlaysPausesResumesAndStops) {
    EXPECT_STREQ(engine->backend().name(), "sdl_mixer");
    ASSERT_TRUE(engine->playBackgroundMusic("tone.mp3", true)) << ::testing::PrintToString(logged);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->pauseBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    // Paused and stopped music both count as not playing, so the backend is asked which of the two
    // it is.
    EXPECT_TRUE(engine->backend().isMusicPaused());
    engine->resumeBackgroundMusic();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->stopBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    ASSERT_TRUE(engine->playBackgroundMusic("tone.mp3", true));
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    // The second play after a stop uses the music already loaded.
    EXPECT_EQ(sounds.readsOf("tone.mp3"), 1);
}

// The sounds loop because the clip is so short that it could end between two checks. Stopping one
// channel must leave the other playing, and so must a pause and resume of everything.
TEST_F(MixerTest, EffectsPlayOnChannelsAndStop) {
    ASSERT_TRUE(engine->preloadEffect("click.wav"));
    const EffectId looped = engine->playEffect("click.wav", true, 1.0F, 0.8F, 0.7F);
    const EffectId left = engine->playEffect("click.wav", true, 1.0F, -1.0F, 1.0F);
    ASSERT_NE(looped, kInvalidEffectId);
    ASSERT_NE(left, kInvalidEffectId);
    EXPECT_TRUE(engine->isEffectPlaying(looped));
    engine->stopEffect(looped);
    EXPECT_FALSE(engine->isEffectPlaying(looped));
    EXPECT_TRUE(engine->isEffectPlaying(left));
    engine->pauseAll();
    engine->resumeAll();
    EXPECT_TRUE(engine->isEffectPlaying(left));
    engine->stopAllEffects();
    EXPECT_FALSE(engine->isEffectPlaying(left));
    EXPECT_EQ(sounds.readsOf("click.wav"), 1);
}

// Two pitches of the same sound come from a single read of the file. Unloading names the sound
// alone, yet must stop both pitched effects, since they were made from it.
TEST_F(MixerTest, PitchedEffectsPlayFromTheirOwnCopyAndGoWithTheirSound) {
    const EffectId high = engine->playEffect("click.wav", true, 2.0F, 0.0F, 1.0F);
    const EffectId low = engine->playEffect("click.wav", true, 0.5F, 0.0F, 1.0F);
    ASSERT_NE(high, kInvalidEffectId);
    ASSERT_NE(low, kInvalidEffectId);
    EXPECT_TRUE(engine->isEffectPlaying(high));
    EXPECT_TRUE(engine->isEffectPlaying(low));
    engine->unloadEffect("click.wav");
    EXPECT_FALSE(engine->isEffectPlaying(high));
    EXPECT_FALSE(engine->isEffectPlaying(low));
    EXPECT_EQ(sounds.readsOf("click.wav"), 1);
}

TEST_F(MixerTest, ShortEffectEndsByItself) {
    const EffectId id = engine->playEffect("click.wav");  // 50 ms
    ASSERT_NE(id, kInvalidEffectId);
    // Nothing stops the effect here; it must be seen to end in real time. The limit of 3 seconds
    // is far above the clip's length, so a slow machine passes and a sound that never ends fails
    // instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (engine->isEffectPlaying(id) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(engine->isEffectPlaying(id));
}

// Effects are not limited to WAV: an MP3 has to decode through the effect path as well, which is
// separate from the one for music.
TEST_F(MixerTest, CompressedEffectDecodesIntoTheCache) {
    EXPECT_TRUE(engine->preloadEffect("tone.mp3")) << ::testing::PrintToString(logged);
}

// Two kinds of failure: the first file can be read but not decoded, as an effect or as music, and
// the last cannot be read at all. Each call logs one line, in the order of the calls.
TEST_F(MixerTest, UndecodableFilesLogAndPlayNothing) {
    EXPECT_EQ(engine->playEffect("not_a_sound.wav"), kInvalidEffectId);
    EXPECT_FALSE(engine->playBackgroundMusic("not_a_sound.wav"));
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    EXPECT_EQ(engine->playEffect("missing.wav"), kInvalidEffectId);
    ASSERT_EQ(logged.size(), 3U);
    EXPECT_NE(logged[0].find("cannot decode effect not_a_sound.wav"), std::string::npos);
    EXPECT_NE(logged[1].find("cannot decode music not_a_sound.wav"), std::string::npos);
    EXPECT_NE(logged[2].find("missing.wav"), std::string::npos);
}

TEST(MixerOpen, NoDeviceFallsBackToTheNullBackendWithOneLine) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::vector<std::string> logged;
    LogSink previous = setLogSink([&](std::string_view line) { logged.emplace_back(line); });
    std::unique_ptr<AudioBackend> backend = AudioEngine::openDefaultBackend();
    // The sink refers to the local `logged`, and a failed ASSERT returns at once, so both the sink
    // and the driver setting are put back before the first check.
    setLogSink(std::move(previous));
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(backend, nullptr);
    EXPECT_STREQ(backend->name(), "null");
    ASSERT_EQ(logged.size(), 1U);
    EXPECT_NE(logged[0].find("sound is off"), std::string::npos);
}

}  // namespace
}  // namespace kite
