/*
 * Plays sound through SDL_mixer. The opening function initializes the audio subsystem, decoders
 * and device in turn, and the backend's destructor closes them again. Effects are decoded into
 * chunks kept by key, with resampled copies made when another pitch is asked for, while music
 * streams from a byte buffer the backend keeps. SDL_mixer reads all this memory during playback,
 * so a channel or the music is halted before its data is freed.
 */
#include "kite/audio/mixer_audio_backend.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "kite/base/log.hpp"

namespace kite {
namespace {

struct ChunkFree {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
struct MusicFree {
    void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;
using MusicPtr = std::unique_ptr<Mix_Music, MusicFree>;

// SDL reads the bytes in place, so they must outlive the returned reader. Null is returned for no
// bytes or for more than the int size SDL accepts.
SDL_RWops* readerOver(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        return nullptr;
    }
    return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

int mixVolume(float volume) {
    // Maps 0..1 to SDL_mixer's 0..128, so 0.5 becomes 64.
    return static_cast<int>(std::lround(std::clamp(volume, 0.0F, 1.0F) * MIX_MAX_VOLUME));
}

// Full level on the side panned to, fading on the other: centre leaves both at full.
void applyPan(int channel, float pan) {
    const float p = std::clamp(pan, -1.0F, 1.0F);
    // Pan 0.5 gives left 128 and right 255; pan -1 gives left 255 and right 0.
    const auto left = static_cast<Uint8>(std::lround(255.0F * std::min(1.0F, 1.0F - p)));
    const auto right = static_cast<Uint8>(std::lround(255.0F * std::min(1.0F, 1.0F + p)));
    Mix_SetPanning(channel, left, right);
}

// A copy of `source` that plays `pitch` times faster (and so higher): SDL's resampler treats
// the samples as recorded at pitch x the device rate and converts them to the device rate.
ChunkPtr makePitched(const Mix_Chunk& source, float pitch) {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // Zero means the device isn't open, so there is no rate to convert to.
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        return nullptr;
    }
    // At a device rate of 44100 and pitch 1.5 the samples are declared as 66150 Hz, so the result
    // has about two thirds as many.
    const int sourceRate = static_cast<int>(std::lround(static_cast<float>(frequency) * pitch));
    SDL_AudioStream* stream = SDL_NewAudioStream(format, static_cast<Uint8>(channels), sourceRate,
                                                 format, static_cast<Uint8>(channels), frequency);
    if (stream == nullptr) {
        return nullptr;
    }
    SDL_AudioStreamPut(stream, source.abuf, static_cast<int>(source.alen));
    // Without the flush the resampler would hold back its last samples, waiting for more input,
    // and the end of the sound would be missing.
    SDL_AudioStreamFlush(stream);
    const int available = SDL_AudioStreamAvailable(stream);
    // SDL's allocator is needed because Mix_FreeChunk later releases the buffer. At least one byte
    // is requested, so null means only that allocation failed.
    auto* buffer =
        static_cast<Uint8*>(SDL_malloc(static_cast<std::size_t>(std::max(available, 1))));
    const int got = buffer != nullptr ? SDL_AudioStreamGet(stream, buffer, available) : -1;
    SDL_FreeAudioStream(stream);
    if (got <= 0) {
        SDL_free(buffer);
        return nullptr;
    }
    // The chunk refers to the buffer without copying or owning it, so a failure here has to free
    // the buffer by hand.
    ChunkPtr chunk(Mix_QuickLoad_RAW(buffer, static_cast<Uint32>(got)));
    if (!chunk) {
        SDL_free(buffer);
        return nullptr;
    }
    chunk->allocated = 1;  // Mix_FreeChunk then frees the buffer too
    return chunk;
}

// Pitches are kept per hundredth, so a game varying them slightly shares the copies.
std::string pitchedKey(const std::string& key, float pitch) {
    // Pitch 1.234 of "hit.wav" becomes "hit.wav@123".
    return key + "@" + std::to_string(std::lround(pitch * 100.0F));
}

// Owns the open audio device along with the loaded sounds. The size of channelKeys_ is the number
// of mixer channels, and channel numbers index it directly.
class MixerBackend final : public AudioBackend {
  public:
    // SDL_mixer returns how many channels it really allocated, and the key table takes that size.
    explicit MixerBackend(int effectChannels)
        : channelKeys_(static_cast<std::size_t>(Mix_AllocateChannels(effectChannels))) {}

    ~MixerBackend() override {
        // Playback stops first, so that the mixer isn't reading music or samples while they are
        // freed. Closing the device and the subsystem then mirrors the order in which they were
        // opened.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        music_.reset();
        chunks_.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // A copy would close the same device a second time.
    MixerBackend(const MixerBackend&) = delete;
    MixerBackend& operator=(const MixerBackend&) = delete;

    const char* name() const override { return "sdl_mixer"; }
    int channelCount() const override { return static_cast<int>(channelKeys_.size()); }

    bool loadMusic(const std::string& key, std::vector<std::uint8_t> bytes) override {
        // The old music must be halted and freed before its bytes are replaced below, since it
        // streams from them.
        Mix_HaltMusic();
        music_.reset();
        musicKey_.clear();
        musicBytes_ = std::move(bytes);
        // The music streams from these bytes while it plays, so they live as long as it does.
        SDL_RWops* rw = readerOver(musicBytes_);
        // The 1 hands the reader to SDL_mixer, which closes it even if decoding fails.
        music_.reset(rw != nullptr ? Mix_LoadMUS_RW(rw, 1) : nullptr);
        if (!music_) {
            kite::log("audio: cannot decode music %s: %s", key.c_str(), Mix_GetError());
            // The key is left empty after a failure, so the next request for this track loads it
            // again instead of taking it for loaded.
            musicBytes_.clear();
            return false;
        }
        musicKey_ = key;
        return true;
    }
    const std::string& loadedMusic() const override { return musicKey_; }

    void playMusic(bool loop) override {
        // Music counts plays, so 1 is once; effects count repeats, so there once is 0. In both, -1
        // loops without end.
        if (music_ && Mix_PlayMusic(music_.get(), loop ? -1 : 1) != 0) {
            kite::log("audio: cannot play music %s: %s", musicKey_.c_str(), Mix_GetError());
        }
    }
    void stopMusic() override { Mix_HaltMusic(); }
    void pauseMusic() override { Mix_PauseMusic(); }
    void resumeMusic() override { Mix_ResumeMusic(); }
    bool isMusicPlaying() const override {
        // SDL_mixer reports paused music as playing too, so the pause state has to be asked for
        // separately.
        return music_ && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
    }
    bool isMusicPaused() const override {
        return music_ && Mix_PlayingMusic() != 0 && Mix_PausedMusic() != 0;
    }
    void setMusicVolume(float volume) override { Mix_VolumeMusic(mixVolume(volume)); }

    bool loadEffect(const std::string& key, const std::vector<std::uint8_t>& bytes) override {
        SDL_RWops* rw = readerOver(bytes);
        // The whole sound is decoded here, so the caller's bytes aren't needed afterwards.
        ChunkPtr chunk(rw != nullptr ? Mix_LoadWAV_RW(rw, 1) : nullptr);
        if (!chunk) {
            kite::log("audio: cannot decode effect %s: %s", key.c_str(), Mix_GetError());
            return false;
        }
        // Runs only once decoding has succeeded, so a bad file leaves the earlier sound in place.
        // It also drops pitched copies made from the old samples.
        unloadEffect(key);
        chunks_.emplace(key, std::move(chunk));
        return true;
    }
    bool hasEffect(const std::string& key) const override { return chunks_.count(key) != 0; }
    void unloadEffect(const std::string& key) override {
        const auto it = chunks_.find(key);
        if (it == chunks_.end()) {
            return;
        }
        // Channels using this sound or one of its pitched copies must stop before the memory is
        // freed; both are recorded under the plain key.
        for (std::size_t c = 0; c < channelKeys_.size(); ++c) {
            if (channelKeys_[c] == key) {
                Mix_HaltChannel(static_cast<int>(c));
                channelKeys_[c].clear();
            }
        }
        chunks_.erase(it);
        std::erase_if(pitched_, [&](const auto& entry) { return entry.second.base == key; });
    }

    int playEffect(const std::string& key, bool loop, float pitch, float pan,
                   float volume) override {
        const auto it = chunks_.find(key);
        if (it == chunks_.end()) {
            return -1;
        }
        // Channel -1 takes the first free one; when all are busy the call returns -1.
        const int channel =
            Mix_PlayChannel(-1, chunkAtPitch(key, *it->second, pitch), loop ? -1 : 0);
        if (channel < 0 || channel >= channelCount()) {
            kite::log("audio: no free channel for %s", key.c_str());
            return -1;
        }
        channelKeys_[static_cast<std::size_t>(channel)] = key;
        // Volume and pan can be set only now that the channel is known. The volume must be set for
        // every sound, as a channel keeps the one from its previous sound.
        Mix_Volume(channel, mixVolume(volume));
        applyPan(channel, pan);
        return channel;
    }
    bool isChannelPlaying(int channel) const override {
        // A paused channel still counts as playing, so effect ids stay live while the game is in
        // the background.
        return channel >= 0 && channel < channelCount() && Mix_Playing(channel) != 0;
    }
    void setChannelVolume(int channel, float volume) override {
        Mix_Volume(channel, mixVolume(volume));
    }
    void stopChannel(int channel) override { Mix_HaltChannel(channel); }
    void stopAllChannels() override { Mix_HaltChannel(-1); }
    void pauseAllChannels() override { Mix_Pause(-1); }
    void resumeAllChannels() override { Mix_Resume(-1); }

  private:
    struct Pitched {
        // The key of the original sound, by which unloadEffect() finds its copies.
        std::string base;
        ChunkPtr chunk;
    };

    Mix_Chunk* chunkAtPitch(const std::string& key, Mix_Chunk& chunk, float pitch) {
        // The negated test also catches NaN. Pitches within half a hundredth of 1 need no copy:
        // 1.004 uses the original, while 1.006 gets "@101".
        if (!(pitch > 0.0F) || std::fabs(pitch - 1.0F) < 0.005F) {
            return &chunk;
        }
        // Clamping before naming makes pitch 10 share the "@400" copy with pitch 4.
        const std::string name = pitchedKey(key, std::clamp(pitch, 0.25F, 4.0F));
        auto found = pitched_.find(name);
        if (found == pitched_.end()) {
            // The copy has the exact pitch of the first request: after 1.234, a request for 1.231
            // finds "@123" and plays that copy. It is kept until its base sound is unloaded.
            ChunkPtr copy = makePitched(chunk, std::clamp(pitch, 0.25F, 4.0F));
            if (!copy) {
                return &chunk;  // plays at its own pitch rather than not at all
            }
            found = pitched_.emplace(name, Pitched{key, std::move(copy)}).first;
        }
        return found->second.chunk.get();
    }

    std::vector<std::string> channelKeys_;  // what each channel last played
    std::map<std::string, Pitched, std::less<>> pitched_;
    std::map<std::string, ChunkPtr, std::less<>> chunks_;
    std::vector<std::uint8_t> musicBytes_;
    MusicPtr music_;
    std::string musicKey_;
};

}  // namespace

std::unique_ptr<AudioBackend> openMixerBackend(const MixerOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        kite::log("audio: no audio device (%s); sound is off", SDL_GetError());
        return nullptr;
    }
    // Decoders missing from this build only matter when such a file is played.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(options.frequency, MIX_DEFAULT_FORMAT, options.channels, options.chunkSize) !=
        0) {
        kite::log("audio: cannot open the audio device (%s); sound is off", Mix_GetError());
        // The destructor won't run on this path, so what was initialized above is undone here.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<MixerBackend>(std::max(options.effectChannels, 1));
}

}  // namespace kite
