/*
 * Gives the game sounds by path and effect ids on top of a replaceable backend. A path is also the
 * cache key: bytes come from the reader only when the backend doesn't hold that key yet. Each
 * started effect gets an id mapped to its channel, and ids are checked against the backend because
 * sounds end without notice. Two flags carry the background state: one says the game is in the
 * background, the other that the music should resume afterwards.
 */
#include "kite/audio/audio_engine.hpp"

#include <algorithm>

#include "kite/audio/mixer_audio_backend.hpp"
#include "kite/audio/null_audio_backend.hpp"
#include "kite/base/log.hpp"

namespace kite {
namespace {

float unit(float v) {
    return std::clamp(v, 0.0F, 1.0F);
}

}  // namespace

std::unique_ptr<AudioBackend> AudioEngine::openDefaultBackend() {
    // Without a working mixer the game runs on silently, so callers get a usable backend either
    // way.
    if (std::unique_ptr<AudioBackend> mixer = openMixerBackend()) {
        return mixer;
    }
    return std::make_unique<NullAudioBackend>();
}

// A null backend is replaced here, which is why the other methods use backend_ without checking
// it.
AudioEngine::AudioEngine(std::unique_ptr<AudioBackend> backend, SoundReader reader)
    : backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()),
      reader_(std::move(reader)) {}

// --- Music ----------------------------------------------------------------------------------

bool AudioEngine::playBackgroundMusic(std::string_view path, bool loop) {
    const std::string key(path);
    // A track that is already loaded is restarted without being read again. An empty path has to
    // go to the reader, since it would otherwise match a backend with no music loaded.
    if (backend_->loadedMusic() != key || key.empty()) {
        std::optional<std::vector<std::uint8_t>> bytes =
            reader_ ? reader_(path) : std::optional<std::vector<std::uint8_t>>{};
        if (!bytes) {
            kite::log("audio: no music file \"%s\"", key.c_str());
            return false;
        }
        if (!backend_->loadMusic(key, std::move(*bytes))) {
            return false;
        }
        // Applies the volume kept by the engine, which may have been set before there was any
        // music.
        backend_->setMusicVolume(musicVolume_);
    }
    backend_->playMusic(loop);
    // Started while in the background: it waits, paused, for resumeAll().
    musicPausedByBackground_ = pausedByBackground_;
    if (pausedByBackground_) {
        backend_->pauseMusic();
    }
    return true;
}

void AudioEngine::stopBackgroundMusic() {
    backend_->stopMusic();
    // Cleared so that resumeAll() doesn't try to bring back music that was stopped meanwhile.
    musicPausedByBackground_ = false;
}

void AudioEngine::pauseBackgroundMusic() {
    backend_->pauseMusic();
    // An explicit pause in the background cancels the automatic resume, so the music stays paused
    // on return.
    musicPausedByBackground_ = false;
}

void AudioEngine::resumeBackgroundMusic() {
    // Ignored in the background, where nothing may sound; music that pauseAll() interrupted comes
    // back through resumeAll().
    if (!pausedByBackground_) {
        backend_->resumeMusic();
    }
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return backend_->isMusicPlaying();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = unit(volume);
    backend_->setMusicVolume(musicVolume_);
}

// --- Effects --------------------------------------------------------------------------------

bool AudioEngine::ensureEffect(const std::string& key) {
    if (backend_->hasEffect(key)) {
        return true;
    }
    std::optional<std::vector<std::uint8_t>> bytes =
        reader_ ? reader_(key) : std::optional<std::vector<std::uint8_t>>{};
    if (!bytes) {
        kite::log("audio: no sound file \"%s\"", key.c_str());
        return false;
    }
    return backend_->loadEffect(key, *bytes);
}

EffectId AudioEngine::playEffect(std::string_view path, bool loop, float pitch, float pan,
                                 float gain) {
    const std::string key(path);
    if (!ensureEffect(key)) {
        return kInvalidEffectId;
    }
    // The sound's own gain is kept apart from the shared volume: gain 0.5 at effects volume 0.8
    // plays at 0.4, and setEffectsVolume(1) can later raise it to 0.5.
    const float g = unit(gain);
    const int channel = backend_->playEffect(key, loop, pitch, pan, g * effectsVolume_);
    if (channel < 0) {
        return kInvalidEffectId;
    }
    if (pausedByBackground_) {
        // Nothing may sound while the game is in the background.
        backend_->pauseAllChannels();
    }
    // Must come before the new entry is added, or it would be removed too. It leaves at most one
    // id per channel.
    forget(channel);
    const EffectId id = nextId_++;
    if (nextId_ <= 0) {
        nextId_ = 1;
    }
    playing_.emplace(id, Playing{channel, g, key});
    return id;
}

// A channel is reused once its sound ends; the id that played there before is then stale.
void AudioEngine::forget(int channel) {
    std::erase_if(playing_,
                  [channel](const auto& entry) { return entry.second.channel == channel; });
}

// An entry can outlive its sound, so finding the id is not enough: the backend must also report
// the channel as playing.
std::optional<int> AudioEngine::liveChannel(EffectId id) const {
    const auto it = playing_.find(id);
    if (it == playing_.end() || !backend_->isChannelPlaying(it->second.channel)) {
        return std::nullopt;
    }
    return it->second.channel;
}

bool AudioEngine::isEffectPlaying(EffectId id) const {
    return liveChannel(id).has_value();
}

void AudioEngine::stopEffect(EffectId id) {
    // Only a live channel is stopped, but the entry goes in either case.
    if (const std::optional<int> channel = liveChannel(id)) {
        backend_->stopChannel(*channel);
    }
    playing_.erase(id);
}

void AudioEngine::stopAllEffects() {
    backend_->stopAllChannels();
    playing_.clear();
}

bool AudioEngine::preloadEffect(std::string_view path) {
    return ensureEffect(std::string(path));
}

void AudioEngine::unloadEffect(std::string_view path) {
    const std::string key(path);
    backend_->unloadEffect(key);
    // The backend drops the sound's data, so ids started from it must no longer lead to a channel.
    std::erase_if(playing_, [&key](const auto& entry) { return entry.second.key == key; });
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = unit(volume);
    for (const auto& [id, playing] : playing_) {
        // Entries of finished sounds stay until their channel is reused, so they are skipped here.
        if (backend_->isChannelPlaying(playing.channel)) {
            backend_->setChannelVolume(playing.channel, playing.gain * effectsVolume_);
        }
    }
}

// --- Background -----------------------------------------------------------------------------

void AudioEngine::pauseAll() {
    // A second call would find the music already paused, clear the flag below and so keep
    // resumeAll() from restarting it.
    if (pausedByBackground_) {
        return;
    }
    pausedByBackground_ = true;
    // Music the game had paused itself is not marked, so it stays paused on return.
    musicPausedByBackground_ = backend_->isMusicPlaying();
    if (musicPausedByBackground_) {
        backend_->pauseMusic();
    }
    backend_->pauseAllChannels();
}

void AudioEngine::resumeAll() {
    if (!pausedByBackground_) {
        return;
    }
    pausedByBackground_ = false;
    if (musicPausedByBackground_) {
        backend_->resumeMusic();
    }
    musicPausedByBackground_ = false;
    backend_->resumeAllChannels();
}

}  // namespace kite
