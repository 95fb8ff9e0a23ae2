// What the stage shows on the baked tree, frame by frame: the time bonus keeps its own colours
// and leaves the score readable, the skills' pictures stay on the screen from their first
// frame to their last, and the score labels of neighbouring blocks stay apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/globals.hpp"
#include "baked_stage_fixture.hpp"
#include "data/game_data.hpp"
#include "kite/core/director.hpp"
#include "kite/gfx/label_atlas.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/testing/driver.hpp"
#include "stage/game_scene.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo {
namespace {

constexpr int kPictureTag = 777;
constexpr int kPictureZ = 20;
constexpr int kScoreLabelZ = 12;

// The node's own rectangle in world space (nothing here is rotated).
kite::Rect worldBox(const kite::Node& node) {
    const kite::Size size = node.getContentSize();
    const kite::Vec2 a = node.convertToWorldSpace({0.0F, 0.0F});
    const kite::Vec2 b = node.convertToWorldSpace({size.width, size.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool inside(const kite::Rect& box, const kite::Rect& screen) {
    return box.minX() >= screen.minX() && box.maxX() <= screen.maxX() &&
           box.minY() >= screen.minY() && box.maxY() <= screen.maxY();
}

std::string describe(const kite::Rect& r) {
    return "(" + std::to_string(r.minX()) + ", " + std::to_string(r.minY()) + ") to (" +
           std::to_string(r.maxX()) + ", " + std::to_string(r.maxY()) + ")";
}

class BakedStageLook : public testing::BakedStage {
  protected:
    void SetUp() override {
        BakedStage::SetUp();
        startEngine(7);
    }

    // A cleared stage, so that no tutorial comes in between, run until the player may move.
    GameScene* openToPlay(int stage) {
        GameScene* game = open(stage);
        if (game != nullptr) {
            settle(*game);
        }
        return game;
    }

    kite::Rect screen() const {
        kite::Director& director = driver_->director();
        const kite::Vec2 origin = director.getVisibleOrigin();
        const kite::Size size = director.getVisibleSize();
        return {origin.x, origin.y, size.width, size.height};
    }
};

TEST_F(BakedStageLook, TimeBonusKeepsItsColoursAndLeavesTheScoreReadable) {
    GameScene* game = openToPlay(5);  // time only
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->timeGauge);
    ASSERT_TRUE(game->scoreLabel);
    game->scoreLabel->setString("888888");  // as wide as a score gets in a stage
    game->drawMoveTimePlus();
    const kite::Rect score = worldBox(*game->scoreLabel);
    int shown = 0;
    for (int frame = 0; frame < 90; ++frame) {
        for (const auto& child : game->timeGauge->getChildren()) {
            if (dynamic_cast<kite::Sprite*>(child.get()) == nullptr) {
                continue;
            }
            ++shown;
            // The gauge's own tint is the gauge's; the banner on it keeps its picture's colours.
            EXPECT_EQ(child->getDisplayedColor(), kite::Color3B::WHITE) << "frame " << frame;
            const kite::Rect banner = worldBox(*child);
            EXPECT_FALSE(banner.intersects(score))
                << "frame " << frame << ": the banner at " << describe(banner)
                << " covers the score at " << describe(score);
            EXPECT_TRUE(inside(banner, screen())) << describe(banner);
        }
        driver_->step();
    }
    EXPECT_GT(shown, 60) << "the banner shows for 1.2 s";
    EXPECT_EQ(game->timeGauge->getDisplayedColor(), (kite::Color3B{255, 0, 162}));
}

bool isBlock(GameScene& game, const kite::Node& node) {
    for (int c = 0; c < kBoardColumns; ++c) {
        for (int r = 0; r < kBoardRows; ++r) {
            const PuzzleBlock* block = game.blockAt(c, r);
            if (block->sprite.get() == &node || block->matchSprite.get() == &node) {
                return true;
            }
        }
    }
    return false;
}

// The pictures up now: the scene's sprites at the pictures' depth (blocks aside) and the
// pictures on the skill button.
std::vector<kite::Node*> pictures(GameScene& game) {
    std::vector<kite::Node*> out;
    for (const auto& child : game.getChildren()) {
        if (child->getLocalZOrder() == kPictureZ &&
            dynamic_cast<kite::Sprite*>(child.get()) != nullptr && !isBlock(game, *child)) {
            out.push_back(child.get());
        }
    }
    if (kite::Button* button = game.getSkillButton()) {
        for (const auto& child : button->getChildren()) {
            if (child->getTag() == kPictureTag) {
                out.push_back(child.get());
            }
        }
    }
    return out;
}

// Every skill picture of a land, from its first frame at scale 1.5 to its last.
class SkillPictures : public BakedStageLook, public ::testing::WithParamInterface<int> {};

TEST_P(SkillPictures, StayOnTheScreen) {
    GameScene* game = openToPlay(GetParam());
    ASSERT_NE(game, nullptr);
    game->skillGauge = 100;
    game->glowSKillButton();
    ASSERT_NE(game->skillReady, nullptr);
    driver_->tap(game->getSkillButton()->convertToWorldSpaceAR({0.0F, 0.0F}));
    int seen = 0;
    for (int frame = 0; frame < 150; ++frame) {
        driver_->step();
        for (kite::Node* picture : pictures(*game)) {
            ++seen;
            const kite::Rect box = worldBox(*picture);
            EXPECT_TRUE(inside(box, screen()))
                << "frame " << frame << ": a picture at " << describe(box);
        }
    }
    EXPECT_GT(seen, 0) << "the land's skill showed no picture";
}

// One stage of each land; 33 and 34 show land 3's time and moves pictures.
INSTANTIATE_TEST_SUITE_P(Lands, SkillPictures,
                         ::testing::Values(6, 13, 24, 33, 34, 49, 57, 63, 78, 86, 99),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return "Stage" + std::to_string(param.param);
                         });

TEST_F(BakedStageLook, FeverBannerStaysOnTheScreen) {
    GameScene* game = openToPlay(6);
    ASSERT_NE(game, nullptr);
    game->drawFeverStart();
    int seen = 0;
    for (int frame = 0; frame < 66; ++frame) {  // until it has faded
        driver_->step();
        for (kite::Node* picture : pictures(*game)) {
            ++seen;
            const kite::Rect box = worldBox(*picture);
            EXPECT_TRUE(inside(box, screen())) << "frame " << frame << ": " << describe(box);
        }
    }
    EXPECT_GT(seen, 0);
}

TEST_F(BakedStageLook, ScoreLabelsOfNeighbouringBlocksStayApart) {
    GameScene* game = openToPlay(6);
    ASSERT_NE(game, nullptr);
    // The plain score of a removal (10) and the highest combo's (200), three in a row.
    for (const int combo : {0, 4}) {
        SCOPED_TRACE("combo level " + std::to_string(combo));
        game->comboLevel = combo;
        game->matchList = {2, 3, 4};
        game->drawBlockScore();
        game->matchList.clear();
        std::vector<kite::Rect> boxes;
        for (const auto& child : game->getChildren()) {
            if (child->getLocalZOrder() == kScoreLabelZ &&
                dynamic_cast<kite::LabelAtlas*>(child.get()) != nullptr) {
                boxes.push_back(worldBox(*child));
            }
        }
        ASSERT_EQ(boxes.size(), 3U);
        for (std::size_t i = 1; i < boxes.size(); ++i) {
            EXPECT_FALSE(boxes[i].intersects(boxes[i - 1]))
                << describe(boxes[i - 1]) << " and " << describe(boxes[i]);
        }
        driver_->advance(1.0);  // the labels rise, fade and go
    }
}

}  // namespace
}  // namespace quibo

#endif
