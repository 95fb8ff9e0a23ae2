#pragma once
// A fresh run of the game with the engine headless, a real HTTP server on 127.0.0.1 standing
// in for the game server (named by the run's own "server.json"), and a host that writes down
// the busy indicator's calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/host_bridge.hpp"
#include "app/internet_error_layer.hpp"
#include "http_test_server.hpp"
#include "kite/audio/audio_engine.hpp"
#include "kite/audio/null_audio_backend.hpp"
#include "kite/base/main_thread.hpp"
#include "kite/core/director.hpp"
#include "kite/core/scene.hpp"
#include "kite/testing/driver.hpp"
#include "net/plumo_network.hpp"
#include "net/server_settings.hpp"
#include "support/client_game_fixture.hpp"
#include "support/recording_host.hpp"

namespace quibo::testing {

// The reply texts one listener received.
struct Received {
    std::vector<std::string> replies;
};

class NetTest : public ClientGame {
  protected:
    void SetUp() override {
        FreshGame::SetUp();
        startClient(std::make_unique<RecordingHost>(hostCalls), {{"baseUrl", server.url("")}});
    }

    // Listens under `type` as a screen does: the listener keeps a copy of each reply text.
    std::shared_ptr<Received> listen(const std::string& type) {
        auto received = std::make_shared<Received>();
        events().addCustomEventListener(type, [received](kite::EventCustom& event) {
            received->replies.push_back(PlumoNetwork::replyText(event));
        });
        return received;
    }

    // Steps frames until `done` holds; false if it does not within a few seconds.
    bool stepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            driver().step();
        }
        return true;
    }
    // Until every request sent has had its completion run.
    // Replies are handed over without moving the game's clock, so timers (the bulb countdown)
    // see exactly the frames a test steps, however long the network takes.
    bool settle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (network().pendingRequests() != 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            kite::MainThreadQueue::instance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The player has not pressed OK yet, but the next case starts with no warning up.
    void removeOverlays() {
        std::vector<kite::Node*> shown;
        for (const auto& child : driver().scene()->getChildren()) {
            if (dynamic_cast<InternetErrorLayer*>(child.get()) != nullptr) {
                shown.push_back(child.get());
            }
        }
        for (kite::Node* overlay : shown) {
            overlay->removeFromParent();
        }
    }

    int hostCount(const std::string& call) const {
        return static_cast<int>(std::count(hostCalls.begin(), hostCalls.end(), call));
    }
    // The title's music, playing as it would be when a request goes out.
    void startMusic() const {
        const auto path = assets() / "sound" / "bgm.mp3";
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "not really music";
        Globals::getInstance()->playBG("sound/bgm.mp3");
    }
    static bool musicPlaying() { return kite::AudioEngine::instance().backend().isMusicPlaying(); }
    bool loggedContaining(std::string_view part) const {
        return std::any_of(log.begin(), log.end(), [part](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    }

    quibo::test::HttpTestServer server;
    std::vector<std::string> hostCalls;
};

}  // namespace quibo::testing
