#pragma once
// Reads the test sounds from disk and counts the reads, so a test can see what came from the
// backend's cache.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "kite/audio/audio_engine.hpp"

namespace kite::test {

struct SoundFiles {
    std::filesystem::path folder = std::filesystem::path(QUIBO_TEST_DATA_DIR) / "audio";
    std::shared_ptr<std::map<std::string, int>> reads =
        std::make_shared<std::map<std::string, int>>();

    SoundReader reader() const {
        return [dir = folder,
                counts = reads](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
            ++(*counts)[std::string(name)];
            std::ifstream in(dir / name, std::ios::binary);
            if (!in) {
                return std::nullopt;
            }
            return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>());
        };
    }
    int readsOf(const std::string& name) const {
        const auto it = reads->find(name);
        return it != reads->end() ? it->second : 0;
    }
};

}  // namespace kite::test
