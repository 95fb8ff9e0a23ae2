#pragma once
// Stages of the baked tree: opened straight as a scene with a seeded driver of their own, or
// reached through the launcher as a player reaches them.

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/globals.hpp"
#include "app/scene_flow.hpp"
#include "data/game_data.hpp"
#include "kite/core/director.hpp"
#include "kite/testing/driver.hpp"
#include "stage/game_scene.hpp"
#include "support/baked_game_fixture.hpp"

namespace quibo::testing {

class BakedStage : public BakedGame {
  protected:
    void TearDown() override {
        scene_.reset();
        BakedGame::TearDown();
    }

    // A driver of its own whose random source starts from `seed`, with English texts.
    void startEngine(unsigned seed) {
        kite::testing::DriverOptions options;
        options.assetRoot = QUIBO_RESOURCES_DIR;
        options.seed = seed;
        driver_ = std::make_unique<kite::testing::Driver>(options);
        Globals::getInstance()->language = "en";
        data_ = GameData::getInstance();
    }

    // `cleared`: stages the player has cleared; a cleared stage is replayed without tutorial.
    GameScene* open(int stage, int cleared = kStageCount) {
        data_->clearedStages = cleared;
        data_->nowStage = stage;
        data_->nowLand = stage / 10;
        data_->findStageData();
        scene_ = GameScene::createScene();
        GameScene* game = GameScene::fromScene(scene_.get());
        if (game != nullptr) {
            driver_->runScene(scene_);
        }
        return game;
    }

    // Steps until the player may move (or ten seconds pass).
    void settle(const GameScene& game) {
        for (int frame = 0; frame < 600 && game.gameState != STATE_IDLE; ++frame) {
            driver_->step();
        }
    }

    // After a launch: steps (in real time too, as pictures load on worker threads) until the
    // stage has made its entrance and `ready` holds, then a second more; null after a minute.
    GameScene* waitForStage(const std::function<bool(const GameScene&)>& ready) {
        for (int frame = 0; frame < 60 * 60; ++frame) {
            kite::Scene* running = driver_->director().getRunningScene();
            auto* game = screenLayerOf<GameScene>(running);
            if (game != nullptr && ready(*game) &&
                dynamic_cast<kite::TransitionFade*>(running) == nullptr) {
                driver_->advance(1.0);
                return game;
            }
            driver_->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return nullptr;
    }

    kite::Ptr<kite::Scene> scene_;
    GameData* data_ = nullptr;
};

}  // namespace quibo::testing
