#pragma once
// The title on the baked asset tree, headless, against the real game server process on
// 127.0.0.1, with an update server (a plain HTTP server serving a folder) that the run's stored
// manifest names. By default the update server is up to date, so the title goes straight on
// to its way in; a test may publish a newer version before it opens the title.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/host_bridge.hpp"
#include "app/language_choice.hpp"
#include "app/node_text.hpp"
#include "app/scene_flow.hpp"
#include "http_test_server.hpp"
#include "kite/audio/audio_engine.hpp"
#include "kite/audio/null_audio_backend.hpp"
#include "kite/core/director.hpp"
#include "kite/files/files.hpp"
#include "kite/files/settings_store.hpp"
#include "kite/net/asset_manifest.hpp"
#include "kite/net/sha256.hpp"
#include "kite/testing/driver.hpp"
#include "kite/ui/text_input.hpp"
#include "net/plumo_network.hpp"
#include "net/server_settings.hpp"
#include "server_process.hpp"
#include "support/game_fixture.hpp"
#include "support/recording_host.hpp"
#include "support/screen_probes.hpp"
#include "title/title_scene.hpp"
#include "title/title_widgets.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {

// A host whose network state a test chooses.
class TitleHost final : public HostBridge {
  public:
    TitleHost(std::vector<std::string>& calls, int& network) : calls_(calls), network_(network) {}
    int isInternetConnected() override { return network_; }
    void drawActivity() override { calls_.emplace_back("drawActivity"); }
    void hideActivity() override { calls_.emplace_back("hideActivity"); }
    void drawExitPopup(const std::string& title, const std::string& message) override {
        calls_.push_back("exit " + title + "|" + message);
    }

  private:
    std::vector<std::string>& calls_;
    int& network_;
};

class TitleTest : public FreshGame {
  protected:
    static constexpr const char* kStoredVersion = "900.0";

    explicit TitleTest(std::vector<std::string> serverFlags = {})
        : server(std::move(serverFlags)) {}

    void SetUp() override {
        FreshGame::SetUp();
        ASSERT_TRUE(server.start()) << server.log();
        for (const char* name :
             {kServerUrlVariable, kAutoLoginPassCodeVariable, kServerCaFileVariable}) {
            unsetenv(name);
        }
        kite::Files::instance().setAssetRoot(QUIBO_RESOURCES_DIR);
        kite::AudioEngine::installNullInstance();
        setHostBridge(std::make_unique<TitleHost>(hostCalls, network));
        updates.serveFolder("/updates", updateFolder());
        std::filesystem::create_directories(updateFolder());
        publish(kStoredVersion, {});
        storeManifest(kStoredVersion, {});
        TitleScene::updateFailureCount() = 0;
    }
    void TearDown() override {
        PlumoNetwork::destroyInstance();
        driver_.reset();
        setHostBridge(nullptr);
        FreshGame::TearDown();
        kite::AudioEngine::shutdownInstance();
    }

    // The run's server settings and the engine; the settings store is ready after this.
    void startEngine(nlohmann::json serverSettings = {}, int windowHeight = 1300) {
        serverSettings["baseUrl"] = "http://127.0.0.1:" + std::to_string(server.port());
        std::filesystem::create_directories(userFolder());
        std::ofstream(userFolder() / kServerSettingsFileName) << serverSettings.dump();
        kite::testing::DriverOptions options;
        options.assetRoot = QUIBO_RESOURCES_DIR;
        options.seed = 7;
        options.windowHeight = windowHeight;
        driver_.reset();  // one engine at a time
        driver_ = std::make_unique<kite::testing::Driver>(options);
    }
    // Opens the title in `language` as the language screen does (the engine started first).
    TitleScene& openTitle(const std::string& language = "en") {
        if (!driver_) {
            startEngine();
        }
        storeLanguage(language);
        driver_->runScene(TitleScene::createScene());
        driver_->step();
        return title();
    }

    TitleScene& title() {
        TitleScene* scene = screenLayerOf<TitleScene>(driver_->scene());
        EXPECT_NE(scene, nullptr);
        return *scene;
    }
    kite::testing::Driver& driver() { return *driver_; }
    kite::SettingsStore stored() const {
        return kite::SettingsStore(userFolder() / kSettingsFileName);
    }
    kite::NullAudioBackend& audio() { return recordedAudio(); }
    std::size_t soundsPlayed(const std::string& file) { return effectsPlayed(file); }

    // Steps frames until `done` holds; false when it does not within ten seconds.
    bool stepUntil(const std::function<bool()>& done) { return testing::stepUntil(*driver_, done); }
    // Every request sent has had its reply handled.
    bool settle() {
        return stepUntil([] { return PlumoNetwork::getInstance()->pendingRequests() == 0; });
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
    // The tap alone, with no frame after it: what the press did before any reply can arrive.
    void press(const kite::Node* node) {
        ASSERT_NE(node, nullptr);
        driver_->press(centreOf(node));
        driver_->step();
        driver_->release(centreOf(node));
    }
    void tap(const kite::Node* panel, const char* name) {
        const kite::Node* node = findNode(panel, name);
        ASSERT_NE(node, nullptr) << name;
        tap(node);
    }
    // Taps the box and types as the keyboard does; an empty text only focuses the box.
    void type(kite::EditBox* box, const std::string& text) {
        ASSERT_NE(box, nullptr);
        tap(box);
        ASSERT_TRUE(box->isEditing());
        if (!text.empty()) {
            kite::TextInputRouter::instance().onTextInput(text);
        }
        kite::TextInputRouter::instance().onKey(kite::KeyCode::Enter);
        driver_->step();
    }
    static std::string textOf(const kite::Node* panel, const char* name) {
        return shownText(findNode(panel, name));
    }
    static bool shown(const kite::Node* node) {
        for (const kite::Node* n = node; n != nullptr; n = n->getParent()) {
            if (!n->isVisible()) {
                return false;
            }
        }
        return node != nullptr;
    }
    std::string text(const char* key) const { return GameData::getInstance()->text(key); }

    // An account made on the server directly; its reply (with the account's token).
    nlohmann::json signUpOnServer(const std::string& id, const std::string& password,
                                  const std::string& nickname) {
        const auto answer =
            server.call("/signup/?id=" + quibo::server::testing::encode(id) +
                        "&passwd=" + quibo::server::testing::encode(password) +
                        "&nickname=" + quibo::server::testing::encode(nickname) + "&avatar=0");
        EXPECT_EQ(answer.status, 200) << answer.text;
        return answer.body;
    }

    // The update server's newest version: a manifest listing `files` (name -> bytes), which
    // are written beside it.
    void publish(const std::string& version,
                 const std::vector<std::pair<std::string, std::string>>& files,
                 bool corrupt = false) {
        const nlohmann::json manifest = manifestFor(version, files, corrupt);
        for (const auto& [name, bytes] : files) {
            const auto path = updateFolder() / "assets" / name;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << bytes;
        }
        std::ofstream(updateFolder() / "project.manifest") << manifest.dump();
    }
    // The manifest the last download left in the storage folder.
    void storeManifest(const std::string& version,
                       const std::vector<std::pair<std::string, std::string>>& files) {
        const auto path = userFolder() / kUpdateFolder / kUpdateManifest;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << manifestFor(version, files, false).dump();
    }
    std::filesystem::path updateFolder() const { return userFolder().parent_path() / "updates"; }

    quibo::server::testing::ServerProcess server;
    quibo::test::HttpTestServer updates;
    std::vector<std::string> hostCalls;
    int network = 1;

  private:
    nlohmann::json manifestFor(const std::string& version,
                               const std::vector<std::pair<std::string, std::string>>& files,
                               bool corrupt) const {
        nlohmann::json assetsJson = nlohmann::json::object();
        for (const auto& [name, bytes] : files) {
            assetsJson[name] = {{"size", bytes.size()},
                                {"sha256", kite::sha256Hex(corrupt ? bytes + "!" : bytes)}};
        }
        return {{"version", version},
                {"remoteManifestUrl", updates.url("/updates/project.manifest")},
                {"packageUrl", updates.url("/updates/assets/")},
                {"assets", assetsJson}};
    }

    std::unique_ptr<kite::testing::Driver> driver_;
};

}  // namespace quibo::testing

#endif
