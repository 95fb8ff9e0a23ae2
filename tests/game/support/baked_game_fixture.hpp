#pragma once
// A fresh run of the whole game on the baked asset tree (build/<preset>/Resources), started as
// the desktop program starts it; it records every asset asked for and not found.

#include <filesystem>
#include <memory>
#include <utility>

#include "app/app_delegate.hpp"
#include "kite/audio/audio_engine.hpp"
#include "kite/files/files.hpp"
#include "kite/files/missing_assets.hpp"
#include "kite/testing/driver.hpp"
#include "support/game_fixture.hpp"

namespace quibo::testing {

class BakedGame : public FreshGame {
  protected:
    void SetUp() override {
        FreshGame::SetUp();
        // The build bakes the tree before it builds these tests; a missing one was deleted.
        ASSERT_TRUE(std::filesystem::is_directory(QUIBO_RESOURCES_DIR))
            << "no baked asset tree at " << QUIBO_RESOURCES_DIR << ": build quibo_assets";
        kite::Files::instance().setAssetRoot(QUIBO_RESOURCES_DIR);
        kite::AudioEngine::installNullInstance();
        kite::missing_assets::clear();
    }
    void TearDown() override {
        driver_.reset();
        delegate_.reset();
        FreshGame::TearDown();
        kite::AudioEngine::shutdownInstance();
    }
    kite::testing::Driver& launch(LaunchOptions options) {
        delegate_ = std::make_unique<AppDelegate>(std::move(options));
        kite::testing::DriverOptions driverOptions;
        driverOptions.assetRoot = QUIBO_RESOURCES_DIR;
        driver_ = std::make_unique<kite::testing::Driver>(driverOptions, delegate_.get());
        return *driver_;
    }

    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<kite::testing::Driver> driver_;
};

}  // namespace quibo::testing
