#pragma once
// A fresh run of the game with its server client ready: the engine headless, the null audio
// engine, a test's own host bridge, and the run's own "server.json" naming the server to talk
// to. Settings from the environment are cleared so the machine running the tests cannot steer
// where requests go.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/host_bridge.hpp"
#include "app/internet_error_layer.hpp"
#include "data/game_data.hpp"
#include "kite/audio/audio_engine.hpp"
#include "kite/core/director.hpp"
#include "kite/core/scene.hpp"
#include "kite/testing/driver.hpp"
#include "net/plumo_network.hpp"
#include "net/server_settings.hpp"
#include "support/game_fixture.hpp"

namespace quibo::testing {

class ClientGame : public FreshGame {
  protected:
    void startClient(std::unique_ptr<HostBridge> host, const nlohmann::json& serverSettings) {
        for (const char* name :
             {kServerUrlVariable, kAutoLoginPassCodeVariable, kServerCaFileVariable}) {
            unsetenv(name);
        }
        kite::AudioEngine::installNullInstance();
        setHostBridge(std::move(host));
        writeServerSettings(serverSettings);
        kite::testing::DriverOptions options;
        options.assetRoot = assets().string();
        driver_ = std::make_unique<kite::testing::Driver>(options);
        driver_->runScene(kite::Scene::create());
    }
    void TearDown() override {
        // The client goes first so no reply can arrive into a half torn-down run.
        PlumoNetwork::destroyInstance();
        GameData::destroyInstance();
        driver_.reset();
        setHostBridge(nullptr);
        FreshGame::TearDown();
        kite::AudioEngine::shutdownInstance();
    }

    void writeServerSettings(const nlohmann::json& settings) const {
        std::filesystem::create_directories(userFolder());
        std::ofstream(userFolder() / kServerSettingsFileName) << settings.dump();
    }

    kite::testing::Driver& driver() { return *driver_; }
    kite::EventDispatcher& events() { return driver_->director().getEventDispatcher(); }
    PlumoNetwork& network() { return *PlumoNetwork::getInstance(); }

    // Connection-error overlays over the running scene.
    int overlays() {
        int count = 0;
        for (const auto& child : driver_->scene()->getChildren()) {
            count += dynamic_cast<InternetErrorLayer*>(child.get()) != nullptr ? 1 : 0;
        }
        return count;
    }

  private:
    std::unique_ptr<kite::testing::Driver> driver_;
};

}  // namespace quibo::testing
