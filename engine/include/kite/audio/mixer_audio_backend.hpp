#pragma once
// The real backend on SDL_mixer: Mix_Music for music, decoded Mix_Chunks for effects.

#include <memory>

#include "kite/audio/audio_backend.hpp"

namespace kite {

struct MixerOptions {
    int frequency = 44100;
    int channels = 2;  // output channels (stereo)
    int chunkSize = 1024;
    int effectChannels = 24;
};

// Opens the audio device; nullptr (after one log line) when there is none.
std::unique_ptr<AudioBackend> openMixerBackend(const MixerOptions& options = {});

}  // namespace kite
