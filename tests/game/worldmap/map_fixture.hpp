#pragma once
// The world map headless on the baked tables and texts, with a map scene file and an entry
// popup of the test's own laid over the baked tree (every node name the map looks up, ten
// lands of ten stages), and the player's progress set by the test before the map is built.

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
#include "title/title_widgets.hpp"
#include "worldmap/world_map_scene.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {

using nlohmann::json;

inline constexpr int kTestLands = 10;
inline constexpr float kStageGap = 240.0F;

inline json namedNode(const std::string& name, json children = json::array()) {
    return {{"type", "node"}, {"name", name}, {"children", std::move(children)}};
}

inline json testMapFile() {
    json stages = json::array();
    for (int i = 0; i < kStageCount; ++i) {
        json stars = json::array();
        for (int s = 0; s < 3; ++s) {
            stars.push_back({{"type", "node"}, {"name", "star"}, {"visible", false}});
        }
        json stage = namedNode("stage_" + std::to_string(i), {namedNode("nodeStar", stars)});
        stage["position"] = {600.0F, 300.0F + kStageGap * static_cast<float>(i)};
        stages.push_back(stage);
    }
    json dots = json::array();
    for (int i = 0; i < 2 * (kStageCount - 1); ++i) {
        dots.push_back(namedNode("dot"));
    }
    json clouds = json::array();
    json locks = json::array();
    json opens = json::array();
    for (int land = 1; land < kTestLands; ++land) {
        // Two clouds a land, so lifting one land's clouds must take both and stop there.
        clouds.push_back(namedNode("land_" + std::to_string(land)));
        clouds.push_back(namedNode("land_" + std::to_string(land)));
        locks.push_back(namedNode("lock", {{{"type", "button"}, {"name", "button"}}}));
        opens.push_back(namedNode("lock_open"));
    }
    json lands = {namedNode("NOTICE", {{{"type", "text"}, {"name", "text"}, {"text", "?"}}})};
    json inner = {namedNode("node_Stage", stages), namedNode("node_Dots", dots),
                  namedNode("node_Land", lands),   namedNode("node_Hidden_Cloud", clouds),
                  namedNode("node_Lock", locks),   namedNode("node_Lock_Open", opens)};
    json scroll = {{"type", "scrollView"},
                   {"name", "scrollView"},
                   {"size", {1200, 2600}},
                   {"innerSize", {1200, 300 + kStageGap * kStageCount}},
                   {"children", inner}};
    json buttons = json::array();
    for (int tag : {TAG_OPTION, TAG_INVENTION, TAG_SHOP}) {
        buttons.push_back({{"type", "button"},
                           {"name", "button_" + std::to_string(tag)},
                           {"tag", tag},
                           {"size", {100, 100}},
                           {"position", {200 * tag, 200}}});
    }
    json background = namedNode("spriteBG", {scroll, namedNode("node_Buttons", buttons)});
    return {{"version", 1}, {"root", namedNode("root", {background})}};
}

inline json text(const std::string& name) {
    return {{"type", "text"}, {"name", name}, {"text", "-"}, {"fontSize", 30}};
}

inline json testEnterPopup() {
    json top3 = json::array();
    json near = json::array();
    for (int i = 0; i < 3; ++i) {
        top3.push_back(namedNode("row", {namedNode("spriteMedal"), text("textName"),
                                         text("textScore"), namedNode("spriteAvatarBG")}));
        near.push_back(namedNode("row", {text("textRank"), text("textName"), text("textScore"),
                                         namedNode("spriteAvatarBG")}));
    }
    json stars = json::array();
    for (int s = 0; s < 3; ++s) {
        stars.push_back({{"type", "node"}, {"name", "star"}, {"visible", false}});
    }
    json sprite =
        namedNode("sprite", {{{"type", "sprite"}, {"name", "spriteTalker"}},
                             namedNode("spriteBalloon", {text("textTalk")}),
                             {{"type", "button"},
                              {"name", "button_Enter_Close"},
                              {"tag", 1},
                              {"size", {100, 100}},
                              {"position", {100, 100}}},
                             {{"type", "button"},
                              {"name", "button_Start"},
                              {"tag", 0},
                              {"title", "-"},
                              {"size", {100, 100}},
                              {"position", {500, 100}}},
                             text("text_Title"),
                             text("text_Mission"),
                             namedNode("node_Star", stars),
                             {{"type", "button"}, {"name", "buttonRanking"}, {"title", "-"}},
                             text("textRanking"),
                             namedNode("nodeTop3", top3),
                             namedNode("nodeNear", near)});
    sprite["size"] = {1000, 1400};
    return {{"version", 1}, {"root", namedNode("popup", {sprite})}};
}

class MapTest : public FreshGame {
  protected:
    void SetUp() override {
        FreshGame::SetUp();
        ASSERT_TRUE(std::filesystem::is_directory(QUIBO_RESOURCES_DIR))
            << "no baked asset tree at " << QUIBO_RESOURCES_DIR << ": build quibo_assets";
        kite::AudioEngine::installNullInstance();
        setHostBridge(std::make_unique<RecordingHost>(hostCalls));
        writeOverlay(kWorldMapSceneFile, testMapFile());
        writeOverlay(kEnterPopupFile, testEnterPopup());
    }
    void TearDown() override {
        PlumoNetwork::destroyInstance();
        GameData::destroyInstance();
        driver_.reset();
        setHostBridge(nullptr);
        FreshGame::TearDown();
        kite::AudioEngine::shutdownInstance();
    }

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
        storeLanguage("en");
        Globals::getInstance()->language = "en";
        GameData::getInstance()->loadLanguage("en");
    }

    GameData& data() { return *GameData::getInstance(); }

    // Builds the map from the progress the test set, and lets its entrance run.
    WorldMapScene& openMap() {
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
    kite::NullAudioBackend& audio() {
        return dynamic_cast<kite::NullAudioBackend&>(kite::AudioEngine::instance().backend());
    }
    std::size_t soundsPlayed(const std::string& file) {
        std::size_t count = 0;
        for (const auto& call : audio().callsOf("playEffect")) {
            count += call.key.find(file) != std::string::npos ? 1U : 0U;
        }
        return count;
    }

    bool stepUntil(const std::function<bool()>& done, int seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            driver_->step();
        }
        return true;
    }
    void stepSeconds(float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0F); ++frame) {
            driver_->step();
        }
    }

    static kite::Vec2 centreOf(const kite::Node* node) {
        return node->convertToWorldSpace(
            {node->getContentSize().width / 2.0F, node->getContentSize().height / 2.0F});
    }
    void tap(const kite::Node* node) {
        ASSERT_NE(node, nullptr);
        driver_->tap(centreOf(node));
        driver_->step();
    }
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
    std::unique_ptr<kite::testing::Driver> driver_;
};

}  // namespace quibo::testing

#endif
