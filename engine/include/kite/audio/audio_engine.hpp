#pragma once
// Background music and sound effects. Sound files are read through a SoundReader (normally
// kite::Files, so downloaded updates win) and handed to a backend: SDL_mixer, or the recording
// null backend when there is no audio device. A missing or undecodable file logs one line and
// plays nothing. Main thread only.
//
// Pitch is applied by playing a resampled copy of the effect (kept per hundredth of pitch).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kite/audio/audio_backend.hpp"

namespace kite {

class Files;

using EffectId = int;
inline constexpr EffectId kInvalidEffectId = -1;

using SoundReader = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view)>;
// Reads sounds through these files (search paths, update folder first).
SoundReader soundReaderFor(const Files& files);

class AudioEngine {
  public:
    // The process-wide engine: SDL_mixer when a device opens, else the null backend; sounds
    // come through Files::instance().
    static AudioEngine& instance();
    // Closes the process-wide engine (and the audio device); instance() opens a new one.
    static void shutdownInstance();
    // Makes `engine` the process-wide one (headless runs and tests install the recording
    // null backend this way).
    static AudioEngine& installInstance(std::unique_ptr<AudioEngine> engine);
    // The process-wide engine playing nothing and recording every call, reading through Files.
    static AudioEngine& installNullInstance();
    // SDL_mixer when a device opens, else the null backend.
    static std::unique_ptr<AudioBackend> openDefaultBackend();

    AudioEngine(std::unique_ptr<AudioBackend> backend, SoundReader reader);
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    AudioBackend& backend() { return *backend_; }

    // Music. Playing the piece already loaded starts it again without reading the file.
    bool playBackgroundMusic(std::string_view path, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float volume);
    float backgroundMusicVolume() const { return musicVolume_; }

    // Effects. Pan is -1 (left) .. 1 (right), gain 0 .. 1 on top of the effects volume.
    EffectId playEffect(std::string_view path, bool loop = false, float pitch = 1.0F,
                        float pan = 0.0F, float gain = 1.0F);
    bool isEffectPlaying(EffectId id) const;
    void stopEffect(EffectId id);
    void stopAllEffects();
    bool preloadEffect(std::string_view path);
    void unloadEffect(std::string_view path);
    void setEffectsVolume(float volume);
    float effectsVolume() const { return effectsVolume_; }

    // Going to the background and back: what the player paused stays paused.
    void pauseAll();
    void resumeAll();

  private:
    struct Playing {
        int channel = -1;
        float gain = 1.0F;
        std::string key;
    };
    bool ensureEffect(const std::string& key);
    std::optional<int> liveChannel(EffectId id) const;
    void forget(int channel);

    std::unique_ptr<AudioBackend> backend_;
    SoundReader reader_;
    float musicVolume_ = 1.0F;
    float effectsVolume_ = 1.0F;
    bool pausedByBackground_ = false;
    bool musicPausedByBackground_ = false;
    EffectId nextId_ = 1;
    std::map<EffectId, Playing> playing_;  // at most one entry per channel
};

}  // namespace kite
