// A new player's first steps, end to end on the real server: the first stage's start story and
// entry, a bulb spent, the stage won, its end story, the result popup that reports the clear,
// and Next into the second stage's story and entry popup.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "kite/core/scene.hpp"
#include "stage/game_scene.hpp"
#include "story/dialog_layer.hpp"
#include "worldmap/result_server_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

using JourneyTest = ResultServerTest;

template <class Screen>
Screen* settledScreen(kite::Scene* running) {
    if (dynamic_cast<kite::TransitionFade*>(running) != nullptr) {
        return nullptr;
    }
    return screenLayerOf<Screen>(running);
}

TEST_F(JourneyTest, FromAFreshAccountThroughTheFirstStageWonIntoTheSecondStagesEntry) {
    ASSERT_EQ(data().clearedStages, 0);
    WorldMapScene& first = openMap();
    // Each touch completes the story's line or moves on, until the entry popup opens.
    const auto throughStory = [&](WorldMapScene& screen, const std::function<bool()>& done) {
        return stepUntil(
            [&] {
                if (screen.getChildByTag(kDialogLayerTag) != nullptr) {
                    driver().tap({600.0F, 1300.0F});
                }
                return done();
            },
            60);
    };
    tap(first.stageButtons()[0].get());
    ASSERT_TRUE(throughStory(first, [&] { return first.isEntryShown(); })) << server.log();
    stepSeconds(0.5F);
    tap(findWidget(first.popupNode(), "button_Start"));

    // The stage, once its pictures are in: its mission is met at the first chance.
    GameScene* stage = nullptr;
    ASSERT_TRUE(stepUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stage = settledScreen<GameScene>(driver().scene());
            return stage != nullptr && stage->gameState == STATE_IDLE;
        },
        60))
        << server.log();
    stepSeconds(1.0F);
    ASSERT_EQ(stage->gameState, STATE_IDLE);
    for (const auto& label : stage->missionLabels) {
        label->setString("0");
    }
    stage->checkGameClear();

    // Back on the map: the end story, then the result.
    WorldMapScene* back = nullptr;
    ASSERT_TRUE(stepUntil(
        [&] {
            back = settledScreen<WorldMapScene>(driver().scene());
            return back != nullptr;
        },
        60));
    ASSERT_NE(back, &first);
    EXPECT_TRUE(data().lastResultSuccess);
    const int score = data().stageScore;
    ASSERT_TRUE(throughStory(*back, [&] { return back->popupNode() != nullptr; }));
    EXPECT_TRUE(data().outroSeen[0]);
    EXPECT_FALSE(data().outroPending);
    ASSERT_EQ(back->popupNode()->getName(), "missionResult");
    EXPECT_EQ(data().clearedStages, 1);
    stepSeconds(3.0F);  // the stars come in

    // The server keeps the clear with the score and the stars the popup showed.
    ASSERT_TRUE(settle()) << server.log();
    const json record = account();
    EXPECT_EQ(record.value("STAGE_CLEAR", -1), 1) << record.dump();
    EXPECT_EQ(record["STAR"][0], data().stageStars[0]);
    EXPECT_EQ(starsShown(*back), data().stageStars[0]);
    EXPECT_GT(score, 0);

    press(*back, "button_NextStage");
    ASSERT_TRUE(throughStory(*back, [&] { return back->isEntryShown(); })) << server.log();
    EXPECT_EQ(data().nowStage, 1);
    EXPECT_TRUE(data().stageOpen[1]);
    EXPECT_TRUE(data().introSeen[1]);
    EXPECT_EQ(back->dots()[0]->getOpacity(), 255);
    EXPECT_EQ(back->dots()[1]->getOpacity(), 255);
    stepSeconds(0.5F);
    EXPECT_EQ(shownText(findNode(back->popupNode(), "text_Title")), data().text("STAGE") + " 2");
    EXPECT_EQ(shownText(findNode(back->popupNode(), "button_Start")), "\t" + data().text("START"));
}

}  // namespace
}  // namespace quibo::testing

#endif
