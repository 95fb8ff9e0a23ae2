#pragma once
// A backend that plays nothing and writes down every call: for tests, and for machines with
// no audio device. It keeps the same state a real backend would (what is loaded, what plays),
// except that nothing ever runs out on its own.

#include <string>
#include <vector>

#include "kite/audio/audio_backend.hpp"

namespace kite {

struct AudioCall {
    std::string op{};   // the backend method, e.g. "playEffect"
    std::string key{};  // the sound, when the call names one
    bool loop = false;
    float pitch = 1.0F;
    float pan = 0.0F;
    float volume = 1.0F;
    int channel = -1;  // the channel played, stopped or changed
};

class NullAudioBackend : public AudioBackend {
  public:
    explicit NullAudioBackend(int channels = 16);

    const std::vector<AudioCall>& calls() const { return calls_; }
    // The calls named op, in order.
    std::vector<AudioCall> callsOf(const std::string& op) const;
    void clearCalls() { calls_.clear(); }

    const char* name() const override { return "null"; }
    int channelCount() const override { return static_cast<int>(channels_.size()); }

    bool loadMusic(const std::string& key, std::vector<std::uint8_t> bytes) override;
    const std::string& loadedMusic() const override { return music_; }
    void playMusic(bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return musicOn_ && !musicPaused_; }
    bool isMusicPaused() const override { return musicOn_ && musicPaused_; }
    void setMusicVolume(float volume) override;

    bool loadEffect(const std::string& key, const std::vector<std::uint8_t>& bytes) override;
    bool hasEffect(const std::string& key) const override;
    void unloadEffect(const std::string& key) override;
    int playEffect(const std::string& key, bool loop, float pitch, float pan,
                   float volume) override;
    bool isChannelPlaying(int channel) const override;
    void setChannelVolume(int channel, float volume) override;
    void stopChannel(int channel) override;
    void stopAllChannels() override;
    void pauseAllChannels() override;
    void resumeAllChannels() override;

  private:
    struct Channel {
        std::string key;  // empty when silent
        bool paused = false;
    };
    void record(AudioCall call) { calls_.push_back(std::move(call)); }
    bool validChannel(int channel) const;

    std::vector<AudioCall> calls_;
    std::vector<Channel> channels_;
    std::vector<std::string> effects_;
    std::string music_;
    bool musicOn_ = false;
    bool musicPaused_ = false;
};

}  // namespace kite
