#pragma once
// The headless engine the game's benchmarks run in: quiet log, no sound, a writable folder of
// its own that is removed afterwards, and the baked asset tree named by QUIBO_BENCH_ASSETS
// (without it, an empty folder, so every picture is the engine's placeholder).

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "kite/audio/audio_engine.hpp"
#include "kite/base/log.hpp"
#include "kite/files/files.hpp"
#include "kite/testing/driver.hpp"

namespace quibo::bench {

struct BakedBenchEngine {
    // `name` tells the temporary folders of concurrent benchmark programs apart.
    BakedBenchEngine(const std::string& name, kite::testing::DriverOptions options = {}) {
        kite::setLogSink([](std::string_view) {});
        const char* baked = std::getenv("QUIBO_BENCH_ASSETS");
        baked_ = baked != nullptr && *baked != '\0';
        root_ = std::filesystem::temp_directory_path() /
                ("quibo_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "assets");
        std::filesystem::create_directories(root_ / "user");
        const std::filesystem::path assets =
            baked_ ? std::filesystem::path(baked) : root_ / "assets";
        kite::Files::instance().setAssetRoot(assets);
        kite::Files::instance().setWritablePath(root_ / "user");
        kite::AudioEngine::installNullInstance();
        options.assetRoot = assets.string();
        driver = std::make_unique<kite::testing::Driver>(options);
    }
    BakedBenchEngine(const BakedBenchEngine&) = delete;
    BakedBenchEngine& operator=(const BakedBenchEngine&) = delete;
    ~BakedBenchEngine() {
        driver.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Whether QUIBO_BENCH_ASSETS named a baked tree.
    bool baked() const { return baked_; }

    std::unique_ptr<kite::testing::Driver> driver;

  private:
    bool baked_ = false;
    std::filesystem::path root_;
};

}  // namespace quibo::bench
