#pragma once
// What the audio engine needs from a sound system. Sounds are named by the key the engine
// gives them (the asset name); the backend decodes the bytes it is handed and keeps what it
// decoded until it is unloaded. Effects play on numbered channels. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace kite {

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    virtual const char* name() const = 0;
    // How many effects can sound at once; channels are 0 .. channelCount()-1.
    virtual int channelCount() const = 0;

    // Music: one piece is loaded at a time; loading another replaces (and stops) it.
    virtual bool loadMusic(const std::string& key, std::vector<std::uint8_t> bytes) = 0;
    virtual const std::string& loadedMusic() const = 0;
    virtual void playMusic(bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // Started, not stopped, not paused, not run out.
    virtual bool isMusicPlaying() const = 0;
    virtual bool isMusicPaused() const = 0;
    virtual void setMusicVolume(float volume) = 0;

    // Effects.
    virtual bool loadEffect(const std::string& key, const std::vector<std::uint8_t>& bytes) = 0;
    virtual bool hasEffect(const std::string& key) const = 0;
    virtual void unloadEffect(const std::string& key) = 0;
    // The channel it plays on, or -1. Pan is -1 (left) .. 1 (right); volume 0 .. 1.
    virtual int playEffect(const std::string& key, bool loop, float pitch, float pan,
                           float volume) = 0;
    virtual bool isChannelPlaying(int channel) const = 0;
    virtual void setChannelVolume(int channel, float volume) = 0;
    virtual void stopChannel(int channel) = 0;
    virtual void stopAllChannels() = 0;
    virtual void pauseAllChannels() = 0;
    virtual void resumeAllChannels() = 0;
};

}  // namespace kite
