/*
 * Sets up a null audio engine and a recording host, then starts an engine driver on demand and
 * steps it one frame at a time. A test calls startEngine, edits the GameData record and then calls
 * openMap, which builds the scene from that record; later taps and steps run on the same driver.
 * The order matters because progress, language and network are held in shared singletons, which
 * TearDown clears for the next test.
 */
#pragma once
// The world map headless on the baked tree (its scene files, tables and texts), with the
// player's progress set by the test before the map is built; a test may lay files of its own
// over the tree (writeOverlay).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/globals.hpp"
#include "app/host_bridge.hpp"
#include "app/language_choice.hpp"
#include "app/node_text.hpp"
#include "app/scene_flow.hpp"
#include "data/game_data.hpp"
#include "kite/audio/audio_engine.hpp"
#include "kite/audio/null_audio_backend.hpp"
#include "kite/core/director.hpp"
#include "kite/files/files.hpp"
#include "kite/testing/driver.hpp"
#include "net/plumo_network.hpp"
#include "net/server_settings.hpp"
#include "support/game_fixture.hpp"
#include "support/recording_host.hpp"
#include "support/screen_probes.hpp"
#include "title/title_widgets.hpp"
#include "worldmap/world_map_scene.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {

using nlohmann::json;

class MapTest : public FreshGame {
  protected:
    void SetUp() override {
        FreshGame::SetUp();
        // A fatal failure here leaves SetUp at once, so the test body is skipped, but TearDown
        // still runs and has to cope with a driver that was never made.
        ASSERT_TRUE(std::filesystem::is_directory(QUIBO_RESOURCES_DIR))
            << "no baked asset tree at " << QUIBO_RESOURCES_DIR << ": build quibo_assets";
        kite::AudioEngine::installNullInstance();
        setHostBridge(std::make_unique<RecordingHost>(hostCalls));
    }
    void TearDown() override {
        PlumoNetwork::destroyInstance();
        GameData::destroyInstance();
        driver_.reset();
        setHostBridge(nullptr);
        FreshGame::TearDown();
        kite::AudioEngine::shutdownInstance();
    }

    // The file lands under assets(), the folder startEngine makes the search path. A name with
    // subfolders gets them created, and the temporary stream closes within the statement, so the
    // file is complete on return.
    void writeOverlay(const std::string& name, const json& content) const {
        const auto path = assets() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << content.dump();
    }

    // The engine on the baked tree with the test's files searched first, in English.
    void startEngine(const json& serverSettings = json::object()) {
        std::filesystem::create_directories(userFolder());
        std::ofstream(userFolder() / kServerSettingsFileName) << serverSettings.dump();
        kite::testing::DriverOptions options;
        options.assetRoot = QUIBO_RESOURCES_DIR;
        options.seed = 5;
        driver_ = std::make_unique<kite::testing::Driver>(options);
        kite::Files::instance().setAssetRoot(QUIBO_RESOURCES_DIR);
        kite::Files::instance().setSearchPaths({assets()});
        // The language lives in three places: the stored choice, the Globals field and the loaded
        // texts. All three are set to English so they agree.
        storeLanguage("en");
        Globals::getInstance()->language = "en";
        GameData::getInstance()->loadLanguage("en");
    }

    GameData& data() { return *GameData::getInstance(); }

    // Builds the map from the progress the test set, and lets its entrance run.
    WorldMapScene& openMap() {
        // A test that needs its own server settings calls startEngine first and keeps that driver.
        if (!driver_) {
            startEngine();
        }
        driver_->runScene(WorldMapScene::createScene());
        driver_->step();
        WorldMapScene* map = screenLayerOf<WorldMapScene>(driver_->scene());
        EXPECT_NE(map, nullptr);
        return *map;
    }
    WorldMapScene* map() { return screenLayerOf<WorldMapScene>(driver_->scene()); }

    kite::testing::Driver& driver() { return *driver_; }
    kite::NullAudioBackend& audio() { return recordedAudio(); }
    std::size_t soundsPlayed(const std::string& file) { return effectsPlayed(file); }

    bool stepUntil(const std::function<bool()>& done, int seconds = 10) {
        return testing::stepUntil(*driver_, done, seconds);
    }
    // Counts 60 steps to the second and drops any fraction: 0.5 gives 30 steps.
    void stepSeconds(float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0F); ++frame) {
            driver_->step();
        }
    }

    static kite::Vec2 centreOf(const kite::Node* node) {
        return node->convertToWorldSpace(
            {node->getContentSize().width / 2.0F, node->getContentSize().height / 2.0F});
    }
    // The null check ends only this helper, not the calling test. The extra step gives whatever
    // the tap started one frame to run.
    void tap(const kite::Node* node) {
        ASSERT_NE(node, nullptr);
        driver_->tap(centreOf(node));
        driver_->step();
    }
    // One hidden ancestor is enough to hide a node, so the whole parent chain is walked. Null
    // gives false.
    static bool shown(const kite::Node* node) {
        for (const kite::Node* n = node; n != nullptr; n = n->getParent()) {
            if (!n->isVisible()) {
                return false;
            }
        }
        return node != nullptr;
    }
    bool loggedContaining(const std::string& part) const {
        for (const auto& line : log) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> hostCalls;

  private:
    // Null until startEngine runs; apart from openMap, the helpers that use it expect it to exist
    // already.
    std::unique_ptr<kite::testing::Driver> driver_;
};

}  // namespace quibo::testing

#endif
