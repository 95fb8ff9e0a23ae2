#pragma once
// What screen tests ask of a running game: the sounds it played through the recording audio
// backend, and stepping the driver until something holds.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "kite/audio/audio_engine.hpp"
#include "kite/audio/null_audio_backend.hpp"
#include "kite/testing/driver.hpp"

namespace quibo::testing {

inline kite::NullAudioBackend& recordedAudio() {
    return dynamic_cast<kite::NullAudioBackend&>(kite::AudioEngine::instance().backend());
}

// Effects played whose name contains `file`.
inline std::size_t effectsPlayed(const std::string& file) {
    std::size_t count = 0;
    for (const auto& call : recordedAudio().callsOf("playEffect")) {
        count += call.key.find(file) != std::string::npos ? 1U : 0U;
    }
    return count;
}

// Steps frames until `done` holds; false when it does not within `seconds` of real time
// (replies and pictures arrive from worker threads).
inline bool stepUntil(kite::testing::Driver& driver, const std::function<bool()>& done,
                      int seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        driver.step();
    }
    return true;
}

}  // namespace quibo::testing
