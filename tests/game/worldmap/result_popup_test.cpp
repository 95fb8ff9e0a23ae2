// The mission result popup after a stage: the stars its score earns, the progress it counts,
// its buttons' layout, the lock puzzle it asks for, and where Close, Retry and Next lead.

#include <gtest/gtest.h>

#include <string>

#include "app/loading_scene.hpp"
#include "kite/base/random.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "story/dialog_layer.hpp"
#include "worldmap/result_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

// Stage numbers in these tests are zero-based: index 3 is the stage the popup titles "4", since
// the title is built from stage + 1.
constexpr int kStarStage = 3;

// The tested score is starScore(kStarStage, threshold) + offset, so offset -1 is one point short
// of a star and offset 0 lands exactly on it.
struct StarCase {
    const char* name;
    int threshold;  // the star score the score is measured from
    int offset;
    int stars;
};

class ResultStarsTest : public ResultTest, public ::testing::WithParamInterface<StarCase> {};

// Thresholds are inclusive and counted from 0: reaching threshold 1 exactly gives two stars, while
// one point less leaves the single star that threshold 0 earned.
TEST_P(ResultStarsTest, AScoreReachingAThresholdEarnsItsStar) {
    const StarCase& c = GetParam();
    const int score = starScore(kStarStage, c.threshold) + c.offset;
    WorldMapScene& screen =
        returnFromStage({.stage = kStarStage, .cleared = kStarStage, .score = score});
    // The third star comes about two seconds after the first and its sound half a second later, so
    // three more seconds cover the longest run before anything is counted.
    stepSeconds(3.0F);
    EXPECT_EQ(starsShown(screen), c.stars);
    // Comparing the sounds with the star count also proves that a score below the first threshold
    // stays silent.
    EXPECT_EQ(soundsPlayed("fx_star.wav"), static_cast<std::size_t>(c.stars));
}

// The last argument names each test after its case. GoogleTest needs these names to be unique
// within the suite and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Scores, ResultStarsTest,
    ::testing::Values(StarCase{"belowTheFirst", 0, -1, 0}, StarCase{"atTheFirst", 0, 0, 1},
                      StarCase{"justBelowTheSecond", 1, -1, 1}, StarCase{"atTheSecond", 1, 0, 2},
                      StarCase{"atTheThird", 2, 0, 3}, StarCase{"farAbove", 2, 100000, 3}),
    [](const auto& param) { return std::string(param.param.name); });

// Times count from the popup's opening, with returnFromStage handing it over at 0.4 s. The checks
// then fall at 0.6 s (first sound), 1.1 s (second star) and 2.1 s (third star), each a little past
// the moment it looks for.
TEST_F(ResultTest, StarsComeOnePerSecondTurnedOutwardsEachWithItsSoundHalfASecondLater) {
    WorldMapScene& screen = returnFromStage(
        {.stage = kStarStage, .cleared = kStarStage, .score = starScore(kStarStage, 2)});
    // The popup has been open 0.4 s: the first star is in, its sound not yet.
    EXPECT_EQ(starsShown(screen), 1);
    EXPECT_EQ(soundsPlayed("fx_star.wav"), 0U);
    stepSeconds(0.2F);
    EXPECT_EQ(soundsPlayed("fx_star.wav"), 1U);
    stepSeconds(0.5F);
    EXPECT_EQ(starsShown(screen), 2);
    stepSeconds(1.0F);
    EXPECT_EQ(starsShown(screen), 3);
    // The stars are added under the background by name, resultStar_0 to resultStar_2, which is how
    // the tests tell one that has come from one that has not.
    kite::Node* background = resultPart(screen, "spriteBG");
    EXPECT_FLOAT_EQ(background->getChildByName("resultStar_0")->getRotation(), -30.0F);
    EXPECT_FLOAT_EQ(background->getChildByName("resultStar_1")->getRotation(), 0.0F);
    EXPECT_FLOAT_EQ(background->getChildByName("resultStar_2")->getRotation(), 30.0F);
    EXPECT_EQ(background->getChildByName("resultStar_2")->getPosition(),
              findNode(background, "spriteStarHole_2")->getPosition());
}

// The field clearedAfter is the number of cleared stages expected once the popup is up. A case
// that leaves success out relies on the default of StageOutcome, which is a cleared play.
struct ProgressCase {
    const char* name;
    StageOutcome outcome;
    int clearedAfter;
};

class ResultProgressTest : public ResultTest, public ::testing::WithParamInterface<ProgressCase> {};

// The cleared count is also the index of the furthest stage reached. Clearing stage 5 with a count
// of 5 raises it to 6, while clearing stage 2 with the same count leaves it at 5.
TEST_P(ResultProgressTest, OnlyTheFirstClearOfTheFurthestStageCountsAndAFailureChangesNothing) {
    const ProgressCase& c = GetParam();
    WorldMapScene& screen = returnFromStage(c.outcome);
    const auto at = static_cast<std::size_t>(c.outcome.stage);
    EXPECT_EQ(data().clearedStages, c.clearedAfter);
    // A failed first try must leave the flag unset: for stage 5 with 5 cleared, 5 < 5 is false. A
    // failed replay of stage 2 keeps it set, because 2 < 5.
    EXPECT_EQ(data().introSeen[at], c.outcome.success || c.outcome.stage < c.outcome.cleared);
    EXPECT_FALSE(screen.isMapEnabled());
    // Any success leaves the move to the next stage pending, a replay's too, even though the
    // cleared count does not change.
    EXPECT_EQ(screen.nextPending, c.outcome.success);
    // The score stands where the scene file's text was, which is hidden.
    const auto* score =
        dynamic_cast<kite::LabelAtlas*>(findNode(screen.popupNode(), "resultScore"));
    // The cast gives null for a missing node and for one of another class, so the test has to end
    // here before score is dereferenced.
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->getString(), std::to_string(c.outcome.score));
    EXPECT_FALSE(resultPart(screen, "textTotal")->isVisible());
    EXPECT_EQ(score->getPosition(), resultPart(screen, "textTotal")->getPosition());
    EXPECT_FLOAT_EQ(score->getScale(), 1.5F);
    EXPECT_EQ(shown(resultPart(screen, "spriteMissionSuccess")), c.outcome.success);
    EXPECT_EQ(shown(resultPart(screen, "spriteSuccessDeco")), c.outcome.success);
    EXPECT_EQ(shown(resultPart(screen, "spriteMissionFail")), !c.outcome.success);
    EXPECT_EQ(shownText(resultPart(screen, "textStage")),
              data().text("STAGE") + " " + std::to_string(c.outcome.stage + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ResultProgressTest,
    ::testing::Values(
        ProgressCase{"firstClear", {.stage = 5, .cleared = 5, .score = 9000}, 6},
        ProgressCase{"replayOfAnEarlierStage", {.stage = 2, .cleared = 5, .score = 9000}, 5},
        ProgressCase{"failure", {.stage = 5, .cleared = 5, .success = false, .score = 700}, 5},
        ProgressCase{"failedReplay", {.stage = 2, .cleared = 5, .success = false, .score = 10}, 5}),
    [](const auto& param) { return std::string(param.param.name); });

// The field next says whether the Next button is shown, and puzzle whether the popup leaves the
// land's lock puzzle pending.
struct LayoutCase {
    const char* name;
    StageOutcome outcome;
    bool next;
    bool puzzle;
};

class ResultLayoutTest : public ResultTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ResultLayoutTest, NextShowsWhenThereIsANextStageToGoToAndRetryCentresWithoutIt) {
    const LayoutCase& c = GetParam();
    WorldMapScene& screen = returnFromStage(c.outcome);
    // The expected x comes from a fresh load of the scene file, so moving Retry in the editor
    // needs no change here. Only the float outlives this statement; the loaded tree is released at
    // its end.
    const float retryX = kite::SceneReader::load("images/ui/popup_mission_complete.csb")
                             ->findDescendantByName("button_Retry")
                             ->getPositionX();
    kite::Node* background = resultPart(screen, "spriteBG");
    EXPECT_EQ(shown(resultPart(screen, "button_NextStage")), c.next);
    // Without Next, Retry sits at half the background's width, so the expected value is in the
    // background's own coordinates.
    EXPECT_FLOAT_EQ(resultPart(screen, "button_Retry")->getPositionX(),
                    c.next ? retryX : background->getContentSize().width / 2.0F);
    EXPECT_TRUE(shown(resultPart(screen, "button_Close")));
    EXPECT_EQ(screen.puzzlePending, c.puzzle);
}

// The cases turn on whether stage + 1 exists and is open. A failure at stage 5 of 5 finds stage 6
// closed, a failure at 2 of 5 finds stage 3 open, and 99 has no successor. Stages 9 and 19 end
// their lands, so only there can the puzzle come up, and only while the land after is still
// closed.
INSTANTIATE_TEST_SUITE_P(
    Stages, ResultLayoutTest,
    ::testing::Values(
        LayoutCase{"clearedMidLand", {.stage = 5, .cleared = 5, .score = 9000}, true, false},
        LayoutCase{"failedWithTheNextClosed",
                   {.stage = 5, .cleared = 5, .success = false, .score = 1},
                   false,
                   false},
        LayoutCase{"failedWithTheNextOpen",
                   {.stage = 2, .cleared = 5, .success = false, .score = 1},
                   true,
                   false},
        LayoutCase{"lastStageCleared", {.stage = 99, .cleared = 99, .score = 90000}, false, false},
        LayoutCase{"lastOfALandCleared", {.stage = 9, .cleared = 9, .score = 9000}, true, true},
        LayoutCase{"lastOfAClosedLandFailed",
                   {.stage = 9, .cleared = 9, .success = false, .score = 1},
                   false,
                   true},
        // Land 1 opened when the map was built: a replay asks for no jigsaw again.
        LayoutCase{"lastOfALandJustOpenedReplayed",
                   {.stage = 9, .cleared = 10, .success = false, .score = 1},
                   true,
                   false},
        LayoutCase{"lastOfAnOpenLandReplayed",
                   {.stage = 19, .cleared = 25, .success = false, .score = 1},
                   true,
                   false}),
    [](const auto& param) { return std::string(param.param.name); });

// The score is 50 points past the third threshold, so all three stars would come if the popup
// stayed open.
TEST_F(ResultTest, CloseBeforeAllStarsStopsTheRest) {
    WorldMapScene& screen = returnFromStage(
        {.stage = kStarStage, .cleared = 10, .score = starScore(kStarStage, 2) + 50});
    // This reference keeps the popup alive after the map drops it, so its stars can still be
    // looked up below.
    const kite::Ptr<kite::Node> popup(screen.popupNode());
    press(screen, "button_Close");
    EXPECT_EQ(soundsPlayed("fx_cancel"), 1U);
    // Four seconds is longer than the whole run of stars, so one that is missing afterwards was
    // stopped and is not merely late.
    stepSeconds(4.0F);
    EXPECT_EQ(screen.popupNode(), nullptr);
    EXPECT_EQ(popup->getParent(), nullptr);
    const kite::Node* background = findNode(popup.get(), "spriteBG");
    EXPECT_NE(background->getChildByName("resultStar_0"), nullptr);
    EXPECT_EQ(background->getChildByName("resultStar_1"), nullptr);
    EXPECT_EQ(background->getChildByName("resultStar_2"), nullptr);
    // The first star's sound is due close to the moment of closing, so it may or may not have
    // played. Only a second one would be wrong.
    EXPECT_LE(soundsPlayed("fx_star.wav"), 1U);
}

// Closing works in two steps: the popup goes and the stage is marked open within 0.4 s, then dots
// 10 and 11 fade in while the map still refuses touches. The map is enabled once that animation
// ends.
TEST_F(ResultTest, CloseAfterAFirstClearOpensTheNextStageAlongItsDots) {
    WorldMapScene& screen = returnFromStage({.stage = 5, .cleared = 5, .score = 9000});
    EXPECT_FALSE(data().stageOpen[6]);
    EXPECT_EQ(screen.dots()[10]->getOpacity(), 0);
    press(screen, "button_Close");
    stepSeconds(0.4F);
    EXPECT_EQ(screen.popupNode(), nullptr);
    EXPECT_FALSE(screen.isMapEnabled());
    EXPECT_TRUE(data().stageOpen[6]);
    stepSeconds(3.0F);
    EXPECT_EQ(screen.dots()[10]->getOpacity(), 255);
    EXPECT_EQ(screen.dots()[11]->getOpacity(), 255);
    EXPECT_EQ(soundsPlayed("fx_stage_open.wav"), 1U);
    EXPECT_TRUE(screen.isMapEnabled());
    // Opening stage 6 does not move the player to it; only the tap below does.
    EXPECT_EQ(data().nowStage, 5);
    EXPECT_FALSE(screen.bonusShowing);
    // The opened stage can be entered.
    tap(screen.stageButtons()[6].get());
    EXPECT_EQ(data().nowStage, 6);
}

// A seed whose first roll gives the offer (or not).
unsigned seedRolling(bool offer) {
    // The search has no upper bound and relies on both outcomes being reachable. Testing a seed
    // uses up its first number, so a caller must set the returned seed again before the roll it
    // wants to steer.
    for (unsigned seed = 1;; ++seed) {
        kite::setRandomSeed(seed);
        if (WorldMapScene::bonusRollWins(kite::randomU32()) == offer) {
            return seed;
        }
    }
}

TEST_F(ResultTest, CloseWithTheNextStageAlreadyOpenRollsForTheBonus) {
    for (const bool offer : {true, false}) {
        SCOPED_TRACE(offer ? "offered" : "not offered");
        WorldMapScene& screen = returnFromStage({.stage = 2, .cleared = 5, .score = 9000});
        // Seeding comes right before the press, after the map is built and the search is done, so
        // that the roll made by Close takes the first number of the chosen seed.
        kite::setRandomSeed(seedRolling(offer));
        // Sounds add up over both rounds of the loop, so each round compares with the count taken
        // before its own press.
        const std::size_t soundsBefore = soundsPlayed("fx_bonus_open");
        press(screen, "button_Close");
        stepSeconds(0.5F);
        EXPECT_EQ(screen.bonusShowing, offer);
        EXPECT_EQ(screen.bonusNode() != nullptr, offer);
        EXPECT_TRUE(screen.isMapEnabled());
        // The stage under the offer stays shut while the rest of the map opens.
        EXPECT_EQ(screen.stageButtons()[2]->isEnabled(), !offer);
        EXPECT_TRUE(screen.stageButtons()[1]->isEnabled());
        EXPECT_EQ(soundsPlayed("fx_bonus_open") - soundsBefore, offer ? 1U : 0U);
    }
}

// What limits the ending to once per run is endingStarted in the Globals singleton, which outlives
// the first map and is still set when the second one opens.
TEST_F(ResultTest, TheLastStageAsksForTheEndingOncePerRun) {
    WorldMapScene& first = returnFromStage({.stage = 99, .cleared = 99, .score = 90000});
    EXPECT_EQ(data().clearedStages, 100);
    press(first, "button_Close");
    stepSeconds(0.4F);
    EXPECT_TRUE(Globals::getInstance()->endingStarted);
    EXPECT_TRUE(first.endingRequested);
    // No one is logged in here, so the ending follows without the server's answer.
    ASSERT_TRUE(stepUntil([&] { return screenLayerOf<LoadingScene>(driver().scene()); }));

    // Played again in the same run: the ending is not asked for a second time.
    WorldMapScene& again = returnFromStage({.stage = 99, .cleared = 100, .score = 90000});
    // A losing seed keeps a bonus offer from appearing, so the checks below see only whether the
    // ending is asked for.
    kite::setRandomSeed(seedRolling(false));
    press(again, "button_Close");
    stepSeconds(2.0F);
    EXPECT_FALSE(again.endingRequested);
    EXPECT_EQ(map(), &again);
    EXPECT_TRUE(again.isMapEnabled());
}

// Here the last stage is opened from the map and closed without a play. A cleared count of 100
// stands for the end story told, 99 for not yet.
TEST_F(ResultTest, ClosingTheLastStagesEntryAsksForTheEndingOnlyAfterItsEndStory) {
    for (const bool told : {false, true}) {
        SCOPED_TRACE(told ? "end story told" : "end story not told");
        ensureEngine();
        // The flag belongs to a singleton and is not reset by building a new map, so each round
        // clears it by hand.
        Globals::getInstance()->endingStarted = false;
        data().clearedStages = told ? 100 : 99;
        data().nowStage = 99;
        data().resultPopupPending = false;
        WorldMapScene& screen = openMap();
        // With the start story marked as seen, the tap leads straight to the entry popup instead
        // of the story.
        data().introSeen[99] = true;
        tap(screen.stageButtons()[99].get());
        ASSERT_TRUE(screen.isEntryShown());
        stepSeconds(0.4F);
        tap(findWidget(screen.popupNode(), "button_Enter_Close"));
        EXPECT_EQ(screen.endingRequested, told);
        EXPECT_EQ(Globals::getInstance()->endingStarted, told);
    }
}

TEST_F(ResultTest, RetryOpensTheSameStagesEntryWhileTheNextStageOpensBehindIt) {
    WorldMapScene& screen = returnFromStage({.stage = 5, .cleared = 5, .score = 9000});
    press(screen, "button_Retry");
    EXPECT_EQ(soundsPlayed("fx_select"), 1U);
    // No one is logged in: no ranking can be asked for, so the entry opens at once.
    ASSERT_TRUE(stepUntil([&] { return screen.isEntryShown(); }));
    EXPECT_EQ(data().nowStage, 5);
    EXPECT_EQ(shownText(findNode(screen.popupNode(), "text_Title")), data().text("STAGE") + " 6");
    // This outlasts the dots' animation, so the checks below see the state after the opening has
    // finished behind the entry.
    stepSeconds(3.5F);
    EXPECT_TRUE(data().stageOpen[6]);
    EXPECT_EQ(screen.dots()[11]->getOpacity(), 255);
    // The animation's end leaves the map to the entry popup, and goes nowhere.
    EXPECT_FALSE(screen.isMapEnabled());
    EXPECT_EQ(data().nowStage, 5);
    // Retry has to drop the pending move; otherwise the end of the animation could still carry the
    // player on to stage 6.
    EXPECT_FALSE(screen.nextPending);
}

// Where a node of the map stands on the screen, whichever layer of the map holds it.
kite::Vec2 onScreen(const kite::Node& node) {
    // A node's position is relative to its parent, so the parent does the conversion. The node
    // must therefore have one.
    return node.getParent()->convertToWorldSpace(node.getPosition());
}

// A failed ASSERT leaves only this helper and the calling test goes on. The half-unit tolerance
// absorbs rounding from converting through different layers.
void expectMarkOn(WorldMapScene& screen, int stage) {
    ASSERT_NE(screen.currentMark(), nullptr);
    const kite::Vec2 mark = onScreen(*screen.currentMark());
    const kite::Vec2 node = onScreen(*screen.stageNodes().at(static_cast<std::size_t>(stage)));
    EXPECT_NEAR(mark.x, node.x, 0.5) << "stage " << stage;
    EXPECT_NEAR(mark.y, node.y, 0.5) << "stage " << stage;
}

// With 5 cleared, stage 3 is already open and behind the furthest stage, so Next needs neither the
// opening animation nor a story, and the mark moves at once.
TEST_F(ResultTest, NextGoesStraightToAnOpenStageWhoseStoryWasTold) {
    WorldMapScene& screen = returnFromStage({.stage = 2, .cleared = 5, .score = 9000});
    press(screen, "button_NextStage");
    ASSERT_TRUE(stepUntil([&] { return screen.isEntryShown(); }));
    EXPECT_EQ(data().nowStage, 3);
    EXPECT_EQ(data().nowLand, 0);
    expectMarkOn(screen, 3);
    EXPECT_FALSE(screen.nextPending);
    EXPECT_EQ(screen.getChildByTag(kDialogLayerTag), nullptr);
}

TEST_F(ResultTest, NextAfterAFirstClearOpensTheStageThenTellsItsStartStory) {
    WorldMapScene& screen = returnFromStage({.stage = 5, .cleared = 5, .score = 9000});
    press(screen, "button_NextStage");
    // At this point the opening animation is still running, and the current stage and its mark
    // must not move before it ends.
    stepSeconds(2.5F);
    EXPECT_EQ(data().nowStage, 5);  // still opening
    expectMarkOn(screen, 5);
    ASSERT_TRUE(stepUntil([&] {
        // The tap is sent only while the story's layer is up. Without this check it would land on
        // the map or on the entry popup.
        if (screen.getChildByTag(kDialogLayerTag) != nullptr) {
            driver().tap({600.0F, 1300.0F});
        }
        return screen.isEntryShown();
    }));
    EXPECT_EQ(data().nowStage, 6);
    expectMarkOn(screen, 6);
    EXPECT_TRUE(data().introSeen[6]);
    EXPECT_TRUE(data().stageOpen[6]);
}

}  // namespace
}  // namespace quibo::testing

#endif
