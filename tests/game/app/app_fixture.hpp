/*
 * Gives each test a null audio engine, a host bridge that records into hostCalls, and helpers that
 * write small assets below assets(). A test writes the scenes it needs first, then calls launch()
 * to run the game under an AppDelegate, or startEngine() for the bare engine. driver() may be used
 * only after one of these two. stored() reads the settings from the user folder, apart from the
 * state the running game holds in memory.
 */
#pragma once
// A fresh run of the game driven headless, with the assets the application shell needs
// written into the run's own asset root.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_delegate.hpp"
#include "app/host_bridge.hpp"
#include "data/table_writer.hpp"
#include "kite/audio/audio_engine.hpp"
#include "kite/audio/null_audio_backend.hpp"
#include "kite/core/director.hpp"
#include "kite/core/node.hpp"
#include "kite/files/settings_store.hpp"
#include "kite/testing/driver.hpp"
#include "support/game_fixture.hpp"
#include "support/recording_host.hpp"

namespace quibo::testing {

class AppTest : public FreshGame {
  protected:
    void SetUp() override {
        FreshGame::SetUp();
        kite::AudioEngine::installNullInstance();
        setHostBridge(std::make_unique<RecordingHost>(hostCalls));
        writeLocalization("kr", {{"NOTICE", "알림"},
                                 {"EXIT_MESSAGE", "종료할까요?"},
                                 {"INTERNET_ERROR", "연결 오류"},
                                 {"OK", "확인"},
                                 {"HELLO", "안녕"}});
        // The same keys as in the Korean table, so the text found for a key tells which language
        // is loaded: HELLO gives "Hello" only here.
        writeLocalization("en", {{"NOTICE", "Notice"},
                                 {"EXIT_MESSAGE", "Leave the game?"},
                                 {"INTERNET_ERROR", "No connection"},
                                 {"OK", "OK"},
                                 {"HELLO", "Hello"}});
        writeFile("sound/fx_select.mp3", "not really sound");
    }
    // The driver was given a plain pointer to the delegate, so it has to go first. The bridge is
    // removed while hostCalls still exists, and the audio engine stays until the base class has
    // finished its own teardown.
    void TearDown() override {
        driver_.reset();
        delegate_.reset();
        setHostBridge(nullptr);
        FreshGame::TearDown();
        kite::AudioEngine::shutdownInstance();
    }

    // Starts the game as the program does.
    kite::testing::Driver& launch(LaunchOptions options = {}) {
        // Ends an earlier run before its delegate is replaced below. It also keeps two drivers
        // from existing at once, since make_unique builds the new one before the assignment would
        // destroy the old.
        driver_.reset();
        delegate_ = std::make_unique<AppDelegate>(std::move(options));
        // The driver only borrows the delegate; delegate_ keeps the ownership.
        driver_ = std::make_unique<kite::testing::Driver>(driverOptions(), delegate_.get());
        return *driver_;
    }
    // Only the engine, in the game's design space; the test runs the scenes.
    kite::testing::Driver& startEngine() {
        driver_.reset();
        // No delegate is passed, so no game screen opens by itself and the test must run a scene
        // of its own.
        driver_ = std::make_unique<kite::testing::Driver>(driverOptions());
        return *driver_;
    }
    kite::testing::Driver& driver() { return *driver_; }

    // The cast is to a reference, so it throws std::bad_cast if the installed backend is not the
    // null one.
    kite::NullAudioBackend& audio() {
        return dynamic_cast<kite::NullAudioBackend&>(kite::AudioEngine::instance().backend());
    }
    // Builds a new store on the settings file at each call, so it shows what has been saved, not
    // what Globals currently holds.
    kite::SettingsStore stored() const {
        return kite::SettingsStore(userFolder() / kSettingsFileName);
    }

    // Creates the folders on the way, so names may contain subfolders. The stream is a temporary
    // that closes at the end of its statement, so the file is complete when the method returns.
    void writeFile(const std::string& name, const std::string& bytes) const {
        const auto path = assets() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void writePng(const std::string& name) const {
        static constexpr unsigned char kPng[] = {
            0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
            0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04,
            0x08, 0x06, 0x00, 0x00, 0x00, 0xa9, 0xf1, 0x9e, 0x7e, 0x00, 0x00, 0x00,
            0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0x8f, 0x06, 0x18,
            0x48, 0x17, 0x00, 0x00, 0x78, 0x3c, 0x3f, 0xc1, 0x58, 0xee, 0x29, 0xa8,
            0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
        // The length is passed explicitly because the data contains zero bytes, at which a plain C
        // string would end.
        writeFile(name, std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
    }
    void writeLocalization(const std::string& code,
                           const std::vector<std::pair<std::string, std::string>>& entries) const {
        // Keys and texts are put into the XML as they are, so they must not contain characters
        // that XML reserves, such as an ampersand.
        std::string plist =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
        for (const auto& [key, text] : entries) {
            plist += "<key>" + key + "</key><string>" + text + "</string>";
        }
        writeFile("data/localization/" + code + ".plist", plist + "</dict></plist>\n");
    }
    // A file-name list in the data table container.
    void writeList(const std::string& name, const std::vector<std::string>& paths) const {
        // The row count is fixed up front, and the single column takes exactly one string2 call
        // for each row.
        TableWriter list({"filename"}, static_cast<int>(paths.size()));
        for (const auto& path : paths) {
            list.string2(path);
        }
        list.save(assets() / name);
    }
    void writeTips(const std::vector<std::vector<std::string>>& tips) const {
        // Each tip must hold four values in the order of these columns. The loops write whatever
        // they are given, row after row, without checking the count.
        TableWriter table({"kr", "en", "ma", "image"}, static_cast<int>(tips.size()));
        for (const auto& tip : tips) {
            for (const auto& value : tip) {
                table.string2(value);
            }
        }
        table.save(assets() / "data/loading/loading.data");
    }
    // The buttons are 150 high and centred 600 apart, so a tap on one cannot hit the other. Tests
    // find them by name.
    void writeLanguageScene() const {
        writeFile("images/title/node_language.csb", R"({"version": 1, "root": {"name": "root",
            "children": [
              {"type": "button", "name": "button_Korea", "tag": 0, "size": [400, 150],
               "position": [0, 300]},
              {"type": "button", "name": "button_English", "tag": 1, "size": [400, 150],
               "position": [0, -300]}]}})");
    }
    void writeLoadingScene() const {
        // The pictures are written along with the scene because the description below refers to
        // them by these paths.
        writePng("images/loading/bg.png");
        writePng("images/loading/bar.png");
        writeFile("images/loading/loading_2.csb", R"({"version": 1, "root": {"name": "root",
            "children": [
              {"type": "sprite", "name": "spriteBG", "picture": "images/loading/bg.png"},
              {"type": "text", "name": "text", "text": "placeholder tip", "fontSize": 30},
              {"type": "sprite", "name": "spriteBarBG", "picture": "images/loading/bg.png",
               "children": [{"type": "loadingBar", "name": "loadingBar",
                             "picture": "images/loading/bar.png", "percent": 60}]}]}})");
    }
    // Both texts start empty, so whatever a test reads from them was put there by the code under
    // test.
    void writeWarningScene() const {
        writeFile("images/ui/node_warning.csb", R"({"version": 1, "root": {"name": "root",
            "children": [
              {"type": "text", "name": "textTitle", "text": "", "fontSize": 40,
               "position": [0, 200]},
              {"type": "text", "name": "text", "text": "", "fontSize": 30},
              {"type": "button", "name": "button", "size": [300, 120],
               "position": [0, -250]}]}})");
    }

    // Where a node's anchor lies on screen, for tapping it.
    static kite::Vec2 worldPosition(const kite::Node* node) {
        // The AR variant measures from the anchor point, so the zero vector is the anchor itself
        // rather than the node's lower left corner.
        return node->convertToWorldSpaceAR({0.0F, 0.0F});
    }

    // Steps frames until `done` holds, for work finished by engine threads; false if it never
    // does within a few seconds.
    bool stepUntil(const std::function<bool()>& done) {
        // The condition is checked before the first step, so no frame runs if it already holds.
        // The deadline is looked at only between frames, so a slow step can run past the five
        // seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            driver().step();
        }
        return true;
    }

    std::vector<std::string> hostCalls;

  private:
    kite::testing::DriverOptions driverOptions() const {
        kite::testing::DriverOptions options;
        options.assetRoot = assets().string();
        // A fixed seed makes the random choices the same in each run.
        options.seed = 7;
        return options;
    }

    // Declared before driver_ and therefore destroyed after it, which keeps the borrowed pointer
    // valid even without TearDown.
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<kite::testing::Driver> driver_;
};

}  // namespace quibo::testing
