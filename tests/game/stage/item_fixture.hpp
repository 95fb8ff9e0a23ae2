#pragma once
// A stage whose server is a real HTTP server on 127.0.0.1, so the items' reports arrive
// somewhere a test can look, with the sounds and stock the help of a stage uses.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "http_test_server.hpp"
#include "kite/base/main_thread.hpp"
#include "net/plumo_network.hpp"
#include "net/server_settings.hpp"
#include "stage_fixture.hpp"

namespace quibo::testing {

class ItemStageTest : public StageTest {
  protected:
    void SetUp() override {
        StageTest::SetUp();
        for (const char* name :
             {kServerUrlVariable, kAutoLoginPassCodeVariable, kServerCaFileVariable}) {
            unsetenv(name);
        }
        std::filesystem::create_directories(userFolder());
        std::ofstream(userFolder() / kServerSettingsFileName)
            << nlohmann::json{{"baseUrl", server.url("")}}.dump();
        server.route("*", "/use_item/",
                     quibo::test::HttpReply::json(200, R"({"TYPE": "USE_ITEM"})"));
        for (int i = 0; i < 4; ++i) {
            writeFile(formatText("sound/fx_item_use_%d.mp3", i), "not really sound");
        }
        for (const char* sound : {"sound/fx_skill_ready.mp3", "sound/fx_fever.mp3",
                                  "sound/fx_result_star.mp3", "sound/fx_lightning.mp3"}) {
            writeFile(sound, "not really sound");
        }
        GameData::getInstance()->userId = "player one";
    }
    void TearDown() override {
        // The client goes first so no reply can arrive into a half torn-down run.
        PlumoNetwork::destroyInstance();
        StageTest::TearDown();
    }

    // Presses and releases the item button of `index` as a finger would.
    void tapItem(int index) {
        kite::Button& button = *game_->itemButtons.at(static_cast<std::size_t>(index));
        driver().tap(button.convertToWorldSpaceAR({0.0F, 0.0F}));
    }

    int count(int index) const {
        return GameData::getInstance()->itemCounts.at(static_cast<std::size_t>(index));
    }

    // Steps until every report sent has been answered; false after a few seconds.
    // Waits for the server's replies without moving the game's clock, so how long the network
    // takes never changes what the stage has done by the next check.
    bool settleNetwork() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (PlumoNetwork::getInstance()->pendingRequests() != 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            kite::MainThreadQueue::instance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    quibo::test::HttpTestServer server;
};

}  // namespace quibo::testing
