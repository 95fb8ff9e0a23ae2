// Kept apart from the engine itself: only the process-wide instance reads through Files.
#include <memory>

#include "kite/audio/audio_engine.hpp"
#include "kite/audio/null_audio_backend.hpp"
#include "kite/files/files.hpp"

namespace kite {
namespace {

// A function-local static is built on first use, so it doesn't depend on the order in which other
// globals are initialized.
std::unique_ptr<AudioEngine>& instanceSlot() {
    static std::unique_ptr<AudioEngine> engine;
    return engine;
}

}  // namespace

SoundReader soundReaderFor(const Files& files) {
    // Captures a reference, so `files` must outlive every engine that holds this reader.
    return [&files](std::string_view name) { return files.readBytes(name); };
}

AudioEngine& AudioEngine::instance() {
    std::unique_ptr<AudioEngine>& slot = instanceSlot();
    // Also true after shutdownInstance(): the next call then opens a fresh default engine.
    if (!slot) {
        slot =
            std::make_unique<AudioEngine>(openDefaultBackend(), soundReaderFor(Files::instance()));
    }
    return *slot;
}

void AudioEngine::shutdownInstance() {
    instanceSlot().reset();
}

AudioEngine& AudioEngine::installInstance(std::unique_ptr<AudioEngine> engine) {
    // Destroys the previous engine, so references to it dangle. Passing null makes instance()
    // build the default one.
    instanceSlot() = std::move(engine);
    return instance();
}

AudioEngine& AudioEngine::installNullInstance() {
    return installInstance(std::make_unique<AudioEngine>(std::make_unique<NullAudioBackend>(),
                                                         soundReaderFor(Files::instance())));
}

}  // namespace kite
