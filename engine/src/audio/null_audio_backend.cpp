/*
 * Implements the audio interface without making a sound. Calls that change something are recorded
 * with their arguments, and just enough state is kept to answer the queries as a device would. No
 * time passes here: an effect holds its channel until it is stopped or unloaded, and music plays
 * until it is stopped or replaced.
 */
#include "kite/audio/null_audio_backend.hpp"

#include <algorithm>

namespace kite {

// A count below 1 is raised to 1, so there is a channel to play on.
NullAudioBackend::NullAudioBackend(int channels)
    : channels_(static_cast<std::size_t>(std::max(channels, 1))) {}

// Returns copies in the order the calls were made; an `op` that was never recorded gives an empty
// list.
std::vector<AudioCall> NullAudioBackend::callsOf(const std::string& op) const {
    std::vector<AudioCall> out;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
                 [&op](const AudioCall& call) { return call.op == op; });
    return out;
}

// The bytes are ignored, so any data counts as loadable. Music that was playing stops, and
// playMusic() is needed to start the new track.
bool NullAudioBackend::loadMusic(const std::string& key, std::vector<std::uint8_t> /*bytes*/) {
    record({.op = "loadMusic", .key = key});
    music_ = key;
    musicOn_ = false;
    musicPaused_ = false;
    return true;
}

void NullAudioBackend::playMusic(bool loop) {
    record({.op = "playMusic", .key = music_, .loop = loop});
    // With nothing loaded the call is recorded but no music counts as playing.
    musicOn_ = !music_.empty();
    musicPaused_ = false;
}

void NullAudioBackend::stopMusic() {
    record({.op = "stopMusic", .key = music_});
    musicOn_ = false;
    musicPaused_ = false;
}

void NullAudioBackend::pauseMusic() {
    record({.op = "pauseMusic", .key = music_});
    // Pausing has no effect on stopped music, so paused always implies that music was started.
    musicPaused_ = musicOn_;
}

void NullAudioBackend::resumeMusic() {
    record({.op = "resumeMusic", .key = music_});
    musicPaused_ = false;
}

void NullAudioBackend::setMusicVolume(float volume) {
    record({.op = "setMusicVolume", .volume = volume});
}

bool NullAudioBackend::loadEffect(const std::string& key,
                                  const std::vector<std::uint8_t>& /*bytes*/) {
    record({.op = "loadEffect", .key = key});
    // Each key is listed once, however often it is loaded.
    if (!hasEffect(key)) {
        effects_.push_back(key);
    }
    return true;
}

bool NullAudioBackend::hasEffect(const std::string& key) const {
    return std::find(effects_.begin(), effects_.end(), key) != effects_.end();
}

void NullAudioBackend::unloadEffect(const std::string& key) {
    record({.op = "unloadEffect", .key = key});
    for (Channel& channel : channels_) {
        if (channel.key == key) {
            // An empty key marks a channel as free, so this also ends the sound that was playing
            // there.
            channel = {};
        }
    }
    effects_.erase(std::remove(effects_.begin(), effects_.end(), key), effects_.end());
}

int NullAudioBackend::playEffect(const std::string& key, bool loop, float pitch, float pan,
                                 float volume) {
    // Stays -1 for an effect that isn't loaded or when all channels are taken, and the failed
    // attempt is recorded with that value.
    int chosen = -1;
    if (hasEffect(key)) {
        // Takes the lowest free channel: with two channels, three plays give 0, 1 and -1, and
        // after channel 0 is stopped the next play gets 0 again.
        const auto free = std::find_if(channels_.begin(), channels_.end(),
                                       [](const Channel& c) { return c.key.empty(); });
        if (free != channels_.end()) {
            chosen = static_cast<int>(free - channels_.begin());
            *free = {key, false};
        }
    }
    record({.op = "playEffect",
            .key = key,
            .loop = loop,
            .pitch = pitch,
            .pan = pan,
            .volume = volume,
            .channel = chosen});
    return chosen;
}

bool NullAudioBackend::validChannel(int channel) const {
    return channel >= 0 && channel < channelCount();
}

bool NullAudioBackend::isChannelPlaying(int channel) const {
    // The paused flag is not consulted, so a paused effect still counts as playing.
    return validChannel(channel) && !channels_[static_cast<std::size_t>(channel)].key.empty();
}

void NullAudioBackend::setChannelVolume(int channel, float volume) {
    record({.op = "setChannelVolume", .volume = volume, .channel = channel});
}

void NullAudioBackend::stopChannel(int channel) {
    record({.op = "stopChannel", .channel = channel});
    // A channel out of range is recorded but changes nothing.
    if (validChannel(channel)) {
        channels_[static_cast<std::size_t>(channel)] = {};
    }
}

void NullAudioBackend::stopAllChannels() {
    record({.op = "stopAllChannels"});
    std::fill(channels_.begin(), channels_.end(), Channel{});
}

void NullAudioBackend::pauseAllChannels() {
    record({.op = "pauseAllChannels"});
    for (Channel& channel : channels_) {
        // Free channels are never marked paused.
        channel.paused = !channel.key.empty();
    }
}

void NullAudioBackend::resumeAllChannels() {
    record({.op = "resumeAllChannels"});
    for (Channel& channel : channels_) {
        channel.paused = false;
    }
}

}  // namespace kite
