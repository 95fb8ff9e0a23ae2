// The mission bar of the baked stage layout, with the largest goals a stage may give: every
// picture and count stays inside the bar, clear of its caption box and of the pause button,
// and the goal is also written out above the bar.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "app/app_delegate.hpp"
#include "app/globals.hpp"
#include "app/scene_flow.hpp"
#include "baked_stage_fixture.hpp"
#include "data/game_data.hpp"
#include "kite/core/director.hpp"
#include "kite/files/missing_assets.hpp"
#include "kite/ui/label.hpp"
#include "stage/game_scene.hpp"
#include "stage/mission_layout.hpp"

namespace quibo {
namespace {

// Room kept between the bar's rounded rim and anything drawn on it.
constexpr float kRimRoom = 24.0F;
// Room kept above and below, in the bar's own units like kRimRoom. Both are multiplied by the
// bar's scale before they are compared with world boxes.
constexpr float kEdgeRoom = 6.0F;

// Opens real stages with changed goals and measures what is drawn. openStage launches the app,
// edits the stage's record and waits; missionNodes collects the mission's nodes, and worldBox
// brings them into one coordinate space where they can be compared.
class BakedMissionBarTest : public testing::BakedStage {
  protected:
    // Opens `stage` as a replay (no tutorial), its record changed by `change` first.
    GameScene* openStage(int stage, const std::function<void(StageData&)>& change) {
        launch(LaunchOptions{.language = "en", .stage = stage});
        GameData& data = *GameData::getInstance();
        // One past the stage's number, so stage 3 gives 4 and the stage itself counts as cleared
        // already.
        data.clearedStages = stage + 1;
        for (const auto& record : data.stageList) {
            if (record->stageNo == stage) {
                // The record has to change before the wait below lets the game run on, since the
                // stage is meant to open with these goals.
                change(*record);
            }
        }
        // Only an idle stage is handed back, so nothing is measured during the opening. The result
        // can be null and the caller has to check it.
        return waitForStage([](const GameScene& game) { return game.gameState == STATE_IDLE; });
    }

    // What the mission put on the bar.
    static std::vector<kite::Node*> missionNodes(const GameScene& game) {
        // Borrowed pointers: the scene owns the nodes, so the list is good only while that scene
        // lives.
        std::vector<kite::Node*> nodes;
        for (const auto* list : {&game.missionIcons, &game.missionSigns, &game.pieceSlots}) {
            for (const auto& node : *list) {
                nodes.push_back(node.get());
            }
        }
        for (const auto& label : game.missionLabels) {
            nodes.push_back(label.get());
        }
        // The casts give the braces a single element type. Null entries are skipped, as a mission
        // need not create each of these nodes.
        for (kite::Node* node : {static_cast<kite::Node*>(game.missionCaptionOn.get()),
                                 static_cast<kite::Node*>(game.missionSign.get()),
                                 static_cast<kite::Node*>(game.missionLabel.get())}) {
            if (node != nullptr) {
                nodes.push_back(node);
            }
        }
        return nodes;
    }

    // Converts two opposite corners and orders them, so a flipped node still gets a positive size:
    // corners at x 50 and x 20 give a box starting at 20, 30 wide.
    static kite::Rect worldBox(const kite::Node& node) {
        const kite::Size size = node.getContentSize();
        const kite::Vec2 a = node.convertToWorldSpace({0.0F, 0.0F});
        const kite::Vec2 b = node.convertToWorldSpace({size.width, size.height});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
};

TEST_F(BakedMissionBarTest, TheLargestGoalsStayInsideTheBarAndTheGoalIsWrittenAbove) {
    struct Case {
        const char* name;
        int stage;
        std::function<void(StageData&)> change;
        std::size_t shown;  // pictures and counts the mission puts on the bar
    };
    // The counts follow from the goals: three kinds make 9 nodes, three for each kind, and six
    // pieces make 6, one for each piece.
    const Case cases[] = {
        {"combos, with moves", 3, [](StageData& s) { s.comboGoal = 99; }, 3},
        {"skill uses, with moves", 7, [](StageData& s) { s.skillGoal = 99; }, 3},
        {"three kinds, with moves", 0,
         [](StageData& s) {
             // Kinds and counts are matched by index, so both lists need the same length.
             s.goalBlockKinds = {0, 1, 2};
             s.goalBlockCounts = {99, 99, 99};
         },
         9},
        {"three kinds, against the clock", 5,
         [](StageData& s) {
             s.goalBlockKinds = {0, 3, 4};
             s.goalBlockCounts = {99, 99, 99};
         },
         9},
        {"six pieces", 9,
         [](StageData& s) {
             s.pieceGoal = 6;
             s.pieceSchedule = {200, 210, 220, 230, 240, 250};
         },
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* game = openStage(c.stage, c.change);
        ASSERT_NE(game, nullptr);
        // Comes before the measuring, as the box of a picture that was not found would prove
        // nothing.
        EXPECT_EQ(kite::missing_assets::names(), std::vector<std::string>{});
        kite::Node& bar = *game->missionPanel;
        const kite::Rect barBox = worldBox(bar);
        const kite::Rect pause = worldBox(*game->pauseButton);
        // The bar's own caption and the moves count come first on the left.
        float captionRight = 0.0F;
        // Either caption may be absent or hidden; only a visible one takes up room.
        for (const char* name : {"textMove", "textGoal"}) {
            if (kite::Node* caption = bar.getChildByName(name); caption && caption->isVisible()) {
                captionRight = std::max(captionRight, worldBox(*caption).maxX());
            }
        }
        if (game->movesLabel) {
            captionRight = std::max(captionRight, worldBox(*game->movesLabel).maxX());
        }
        // Turns bar units into world units: a bar 1000 units wide drawn 500 wide gives 0.5, and
        // the rim room of 24 becomes 12.
        const float scale = barBox.size.width / bar.getContentSize().width;
        const std::vector<kite::Node*> nodes = missionNodes(*game);
        // With an empty list the loop below would pass without checking anything, so the count is
        // compared as well.
        EXPECT_EQ(nodes.size(), c.shown);
        for (kite::Node* node : nodes) {
            const kite::Rect box = worldBox(*node);
            EXPECT_GE(box.minX(), captionRight);
            EXPECT_LE(box.maxX(), barBox.maxX() - kRimRoom * scale);
            EXPECT_LT(box.maxX(), pause.minX());
            EXPECT_GE(box.minY(), barBox.minY() + kEdgeRoom * scale);
            EXPECT_LE(box.maxY(), barBox.maxY() - kEdgeRoom * scale);
        }

        // The goal text is a sibling of the bar, not its child, hence the search through the
        // parent.
        kite::Node* goal = bar.getParent()->getChildByName(kMissionGoalName);
        ASSERT_NE(goal, nullptr);
        auto* text = dynamic_cast<kite::Label*>(goal->getChildByName("text"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(),
                  GameData::getInstance()->text(formatText("MISSION_%d", game->missionType)));
        const kite::Rect goalBox = worldBox(*goal);
        // World y grows upwards: the goal's lower edge lies above the bar's top, and its upper
        // edge below the bottom of spriteTop.
        EXPECT_GT(goalBox.minY(), barBox.maxY());
        EXPECT_LT(goalBox.maxY(), worldBox(*game->spriteTop).minY());
        EXPECT_LE(text->getTextSize().width, goal->getContentSize().width);
        EXPECT_EQ(text->getLineCount(), 1);
        // The driver and the delegate go before the singletons, and the next case starts with
        // fresh stage records. After this the game pointer is dead.
        driver_.reset();
        delegate_.reset();
        GameData::destroyInstance();
        Globals::destroyInstance();
    }
}

}  // namespace
}  // namespace quibo
