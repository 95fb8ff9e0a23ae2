// A stage on the baked asset tree, opened the way the developer launcher opens it: it asks for
// no missing asset and takes a drag. The stage is a replay, so its tutorial stays away and the
// drag is free.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app_delegate.hpp"
#include "app/scene_flow.hpp"
#include "data/game_data.hpp"
#include "kite/audio/audio_engine.hpp"
#include "kite/core/director.hpp"
#include "kite/files/files.hpp"
#include "kite/files/missing_assets.hpp"
#include "kite/testing/driver.hpp"
#include "stage/game_scene.hpp"
#include "support/baked_game_fixture.hpp"

namespace quibo {
namespace {

class BakedStageTest : public testing::BakedGame {
  protected:
    // Steps until the stage runs and waits for the player (pictures load on worker threads,
    // so this polls in real time as well).
    GameScene* openReplayedStage(int stage) {
        launch(LaunchOptions{.language = "kr", .stage = stage});
        GameData::getInstance()->clearedStages = stage + 1;
        for (int frame = 0; frame < 60 * 60; ++frame) {
            auto* game = screenLayerOf<GameScene>(driver_->director().getRunningScene());
            if (game != nullptr && game->gameState == STATE_IDLE && game->movesLeft > 0 &&
                dynamic_cast<kite::TransitionFade*>(driver_->director().getRunningScene()) ==
                    nullptr) {
                driver_->advance(3.0);  // the entrance
                return game;
            }
            driver_->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return nullptr;
    }
};

TEST_F(BakedStageTest, FirstStageOpensWithEveryAssetAndTakesADrag) {
    GameScene* game = openReplayedStage(0);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(kite::missing_assets::names(), std::vector<std::string>{});
    const int moves = game->movesLeft;
    const kite::Vec2 from = game->cellCentre(3, 3);
    driver_->drag(from, from + kite::Vec2{0, 150}, 4);
    driver_->advance(3.0);
    EXPECT_EQ(game->movesLeft, moves - 1);
}

}  // namespace
}  // namespace quibo
