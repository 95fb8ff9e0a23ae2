// The shipped map on the baked tree, opened as the launcher's --map opens it: every node the
// map looks up is there, the progress shows on it, and it asks for no asset the tree lacks.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/scene_flow.hpp"
#include "data/game_data.hpp"
#include "kite/files/missing_assets.hpp"
#include "support/baked_game_fixture.hpp"
#include "worldmap/world_map_scene.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

class BakedMapTest : public BakedGame {
  protected:
    WorldMapScene* openMap(int cleared) {
        LaunchOptions options;
        options.language = "en";
        options.map = true;
        options.mapCleared = cleared;
        kite::testing::Driver& game = launch(options);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            game.step();
            if (dynamic_cast<kite::TransitionFade*>(game.scene()) == nullptr) {
                if (WorldMapScene* map = screenLayerOf<WorldMapScene>(game.scene())) {
                    return map;
                }
            }
        }
        return nullptr;
    }
};

TEST_F(BakedMapTest, TheLauncherOpensTheShippedMapWithTheGivenProgress) {
    WorldMapScene* map = openMap(12);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->stageNodes().size(), static_cast<std::size_t>(kStageCount));
    EXPECT_EQ(map->dots().size(), static_cast<std::size_t>(2 * (kStageCount - 1)));
    EXPECT_EQ(map->lockNodes().size(), 8U);
    for (const auto& cloud : map->hiddenClouds()) {
        EXPECT_NE(cloud->getName(), "land_1");
    }
    EXPECT_EQ(GameData::getInstance()->nowStage, 12);
    EXPECT_NE(map->pantryolMark(), nullptr);
    for (int frame = 0; frame < 120; ++frame) {
        driver_->step();
    }
    for (const std::string& name : kite::missing_assets::names()) {
        ADD_FAILURE() << "missing asset " << name;
    }
}

}  // namespace
}  // namespace quibo::testing

#endif
