// The first stage's tutorial on the baked asset tree, as the game launches it: its move page
// and its picture page with the dialog find every picture and scene they name.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app_delegate.hpp"
#include "app/scene_flow.hpp"
#include "baked_stage_fixture.hpp"
#include "kite/core/director.hpp"
#include "kite/files/missing_assets.hpp"
#include "stage/game_scene.hpp"
#include "stage/tutorial_layer.hpp"
#include "story/dialog_layer.hpp"

namespace quibo::testing {
namespace {

class BakedTutorialTest : public BakedStage {
  protected:
    // Steps until the first stage has made its entrance (pictures load on worker threads, so
    // this polls in real time as well).
    GameScene* openFirstStage() {
        launch(LaunchOptions{.language = "kr", .stage = 0});
        return waitForStage([](const GameScene& game) { return game.tutorialLayer() != nullptr; });
    }

    static std::pair<int, int> cellOf(const GameScene& game, const PuzzleBlock* block) {
        for (int column = 0; column < kBoardColumns; ++column) {
            for (int row = 0; row < kVisibleRows; ++row) {
                if (game.blockAt(column, row) == block) {
                    return {column, row};
                }
            }
        }
        return {-1, -1};
    }
};

TEST_F(BakedTutorialTest, TheFirstStageTeachesAMoveAndThenItsMission) {
    GameScene* game = openFirstStage();
    ASSERT_NE(game, nullptr);
    TutorialLayer* page = game->tutorialLayer();
    ASSERT_EQ(page->getType(), 0);
    EXPECT_EQ(kite::missing_assets::names(), std::vector<std::string>{});

    const auto [fc, fr] = cellOf(*game, page->getBlockFrom());
    const auto [tc, tr] = cellOf(*game, page->getBlockTo());
    ASSERT_GE(fc, 0);
    ASSERT_GE(tc, 0);
    const int moves = game->movesLeft;
    driver_->tap(game->cellCentre(0, 7));
    const kite::Vec2 from = game->cellCentre(fc, fr);
    driver_->drag(from, from + kite::Vec2{150.0F * static_cast<float>(tc - fc),
                                          150.0F * static_cast<float>(tr - fr)});
    driver_->advance(4.0);
    EXPECT_EQ(game->movesLeft, moves - 1);

    page = game->tutorialLayer();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getType(), -1);
    auto* dialog = dynamic_cast<DialogLayer*>(page->getChildByTag(kDialogLayerTag));
    ASSERT_NE(dialog, nullptr);
    driver_->advance(4.0);
    EXPECT_FALSE(dialog->lineText->getString().empty());
    EXPECT_EQ(kite::missing_assets::names(), std::vector<std::string>{});

    driver_->tap(game->cellCentre(3, 3));
    driver_->advance(1.0);
    EXPECT_EQ(game->tutorialLayer(), nullptr);
    EXPECT_FALSE(game->tutorialRunning);
    EXPECT_TRUE(game->pauseButton->isTouchEnabled());
}

}  // namespace
}  // namespace quibo::testing
