// The map drawn from the player's progress: which stages are open, the path dots, the locks and
// clouds of lands still closed, the marks, the stars, the bulb counter and the "new" mark.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kite/scenes/scene_reader.hpp"
#include "worldmap/map_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

int openStages(const GameData& data) {
    int open = 0;
    for (bool flag : data.stageOpen) {
        open += flag ? 1 : 0;
    }
    return open;
}

// Only full opacity counts, so a dot that is dimmed or partway through a fade is left out.
int opaqueDots(const WorldMapScene& map) {
    int count = 0;
    for (const auto& dot : map.dots()) {
        count += dot->getOpacity() == 255 ? 1 : 0;
    }
    return count;
}

// The land a cloud covers, from its name "land_<n>"; 0 for any other name.
int cloudLand(const kite::Node& cloud) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The digits begin after the five characters of the prefix: "land_7" gives 7, and a suffix
    // that is no number gives 0.
    const std::string& name = cloud.getName();
    return name.rfind("land_", 0) == 0 ? std::atoi(name.c_str() + 5) : 0;
}

// Clouds of the shipped map covering lands after `openLands`.
std::size_t cloudsBeyond(int openLands) {
    // The expected count comes from the scene file itself, so it follows the clouds the map really
    // has. A file or node that cannot be found counts as no clouds.
    kite::Ptr<kite::Node> file = kite::SceneReader::load(kWorldMapSceneFile);
    kite::Node* clouds = file ? file->findDescendantByName("node_Hidden_Cloud") : nullptr;
    std::size_t count = 0;
    for (const auto& cloud :
         clouds != nullptr ? clouds->getChildren() : std::vector<kite::Ptr<kite::Node>>{}) {
        count += cloudLand(*cloud) > openLands ? 1U : 0U;
    }
    return count;
}

// One row of expectations: the number of stages cleared before the map is built, and what the
// built map must then show.
struct ProgressCase {
    const char* name;
    int cleared;
    int openStages;
    int opaqueDots;
    std::size_t locksLeft;
};

class MapProgressTest : public MapTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(MapProgressTest, StagesDotsLocksAndCloudsFollowTheClearedStages) {
    const ProgressCase& c = GetParam();
    startEngine();
    data().clearedStages = c.cleared;
    // The stage index starts at 0, so it is capped for a player who has cleared everything: 100
    // cleared gives 99, the last stage.
    data().nowStage = std::min(c.cleared, kStageCount - 1);
    // Flags left from an earlier map must not survive a rebuild.
    data().stageOpen.fill(true);
    // Filled before openMap, because building the map is what has to reset them. If it did not,
    // the "nine" row would count every stage as open instead of 10.
    data().landFlags.fill(true);
    WorldMapScene& map = openMap();

    EXPECT_EQ(openStages(data()), c.openStages);
    EXPECT_TRUE(data().stageOpen[0]);
    // The index equal to the cleared count is the next stage to play, open but with its story
    // still untold. With everything cleared that index would lie past the end of the arrays, so
    // the check is skipped.
    if (c.cleared < kStageCount) {
        EXPECT_TRUE(data().stageOpen[static_cast<std::size_t>(c.cleared)]);
        EXPECT_FALSE(data().introSeen[static_cast<std::size_t>(c.cleared)]);
    }
    EXPECT_EQ(opaqueDots(map), c.opaqueDots);
    EXPECT_EQ(map.lockNodes().size(), c.locksLeft);
    EXPECT_EQ(map.lockOpenNodes().size(), c.locksLeft);
    // Exactly the clouds of the lands still closed stay, on the map and in the list.
    const int openLands = c.cleared / 10;
    // Whole tens of cleared stages open a land: 55 / 10 gives 5, so the clouds from land_6 onwards
    // stay, while 9 / 10 gives 0 and every numbered cloud stays.
    EXPECT_EQ(map.hiddenClouds().size(), cloudsBeyond(openLands));
    EXPECT_EQ(map.scrollView()->findDescendantByName("node_Hidden_Cloud")->getChildren().size(),
              map.hiddenClouds().size());
    // Equal counts would not show that the right clouds were removed, so each one left is checked
    // by its land.
    for (const auto& cloud : map.hiddenClouds()) {
        EXPECT_GT(cloudLand(*cloud), openLands) << cloud->getName();
    }
    // What left the lists left the map too.
    EXPECT_EQ(map.scrollView()->findDescendantByName("node_Lock")->getChildren().size(),
              c.locksLeft);
    // Fatal, because the loop below indexes the list up to kStageCount. Each button's tag must
    // equal its place in the list, counted from 0.
    ASSERT_EQ(map.stageButtons().size(), static_cast<std::size_t>(kStageCount));
    for (int stage = 0; stage < kStageCount; ++stage) {
        EXPECT_EQ(map.stageButtons()[static_cast<std::size_t>(stage)]->getTag(), stage);
    }
}

// Open stages are the cleared ones plus the next, up to 100. Each open stage after the first adds
// two opaque dots, so 55 cleared gives 56 open and 110 dots, and all cleared gives 99 * 2 = 198.
// Each full ten takes away one of nine locks: 55 leaves 4, and 100 leaves none.
INSTANTIATE_TEST_SUITE_P(Cleared, MapProgressTest,
                         ::testing::Values(ProgressCase{"none", 0, 1, 0, 9},
                                           ProgressCase{"nine", 9, 10, 18, 9},
                                           ProgressCase{"ten", 10, 11, 20, 8},
                                           ProgressCase{"fiftyFive", 55, 56, 110, 4},
                                           ProgressCase{"all", 100, 100, 198, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

struct MarkCase {
    int nowStage;
    bool pantryol;
};

class MapMarkTest : public MapTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MapMarkTest, TheCurrentStageIsMarkedAndPantryolWaitsTwoAhead) {
    startEngine();
    // With everything cleared, each nowStage in the table is a stage the player could really stand
    // on, the last one included.
    data().clearedStages = 100;
    data().nowStage = GetParam().nowStage;
    WorldMapScene& map = openMap();
    const auto& node = map.stageNodes()[static_cast<std::size_t>(GetParam().nowStage)];
    ASSERT_NE(map.currentMark(), nullptr);
    EXPECT_NEAR(map.currentMark()->getPositionX(), node->getPositionX(), 0.01F);
    EXPECT_EQ(map.pantryolMark() != nullptr, GetParam().pantryol);
    // The current stage is on screen after the jump.
    const kite::Vec2 onScreen = node->convertToWorldSpace({0.0F, 0.0F});
    // The node's origin is converted to world space, so the scroll offset is included; a map that
    // had not scrolled to the stage could put it outside this range.
    EXPECT_GE(onScreen.y, 0.0F);
    EXPECT_LE(onScreen.y, 2600.0F);
}

// The second mark needs a stage two places ahead: from 97 that is 99, the last index, while 98 and
// 99 would point past the end and get no mark.
INSTANTIATE_TEST_SUITE_P(NowStage, MapMarkTest,
                         ::testing::Values(MarkCase{0, true}, MarkCase{50, true},
                                           MarkCase{97, true}, MarkCase{98, false},
                                           MarkCase{99, false}));

TEST_F(MapTest, StarsShowAsManyFirstChildrenAsTheStageEarned) {
    startEngine();
    data().clearedStages = 3;
    // A cleared stage with no stars shows that clearing alone lights none.
    data().stageStars[0] = 0;
    data().stageStars[1] = 3;
    data().stageStars[2] = 1;
    WorldMapScene& map = openMap();
    // Returns the visibility in child order rather than a count, so one star must light the first
    // child and not just any of the three.
    const auto visibleStars = [&](int stage) {
        std::vector<bool> seen;
        for (const auto& star : map.stageNodes()[static_cast<std::size_t>(stage)]
                                    ->getChildByName("nodeStar")
                                    ->getChildren()) {
            seen.push_back(star->isVisible());
        }
        return seen;
    };
    EXPECT_EQ(visibleStars(0), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(visibleStars(1), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(visibleStars(2), (std::vector<bool>{true, false, false}));
}

struct BulbCase {
    int bulbs;
    bool max;
    const char* clock;
};

class MapBulbTest : public MapTest, public ::testing::WithParamInterface<BulbCase> {};

TEST_P(MapBulbTest, FullBulbsReadMaxAndFewerShowTheCountdown) {
    startEngine();
    data().bulbCount = GetParam().bulbs;
    // Minutes and seconds; the seconds are padded to two digits, so {4, 7} must read "4:07".
    data().bulbClock = {4, 7};
    WorldMapScene& map = openMap();
    EXPECT_EQ(map.bulbMaxText()->isVisible(), GetParam().max);
    EXPECT_EQ(map.bulbTimeText()->isVisible(), !GetParam().max);
    EXPECT_EQ(map.bulbCountLabel()->getString(), std::to_string(GetParam().bulbs));
    // The countdown's text and its thread are checked only below the full count; a full row leaves
    // its clock string empty.
    if (!GetParam().max) {
        EXPECT_EQ(map.bulbTimeText()->getString(), GetParam().clock);
        EXPECT_TRUE(data().isBulbThreadRunning());
    }
    // The counter follows the record once a second, whatever changed it.
    data().bulbCount = 5;
    // 66 steps, just past the one-second refresh. The rows that began with 4 or 0 bulbs must now
    // switch from the countdown to the full display.
    stepSeconds(1.1F);
    EXPECT_TRUE(map.bulbMaxText()->isVisible());
    EXPECT_FALSE(map.bulbTimeText()->isVisible());
    EXPECT_EQ(map.bulbCountLabel()->getString(), "5");
}

INSTANTIATE_TEST_SUITE_P(Bulbs, MapBulbTest,
                         ::testing::Values(BulbCase{5, true, ""}, BulbCase{4, false, "4:07"},
                                           BulbCase{0, false, "4:07"}));

TEST_F(MapTest, OneNewMarkHoweverManyInventionsArrive) {
    startEngine();
    // Set before the map is built, so the two later calls come on top of whatever building has
    // already drawn.
    data().newInventionMark = true;
    WorldMapScene& map = openMap();
    map.drawNewInvention();
    map.drawNewInvention();
    kite::Widget* invention = nullptr;
    for (const auto& button : map.mainButtons()) {
        invention = button->getTag() == TAG_INVENTION ? button.get() : invention;
    }
    ASSERT_NE(invention, nullptr);
    int marks = 0;
    // The mark is looked for among the button's siblings, since it hangs on the button's parent
    // and not on the button.
    for (const auto& child : invention->getParent()->getChildren()) {
        marks += child->getTag() == kNewMarkTag ? 1 : 0;
    }
    EXPECT_EQ(marks, 1);
}

TEST_F(MapTest, LandLabelsTakeTheTextOfTheirNodeName) {
    startEngine();
    // In Korean, so a label the scene file already wrote in English cannot pass for it.
    Globals::getInstance()->language = "kr";
    data().loadLanguage("kr");
    WorldMapScene& map = openMap();
    // Without this an empty list would let the loop pass with no label checked. The name of each
    // land node doubles as the key of its text.
    ASSERT_FALSE(map.landNode()->getChildren().empty());
    for (const auto& land : map.landNode()->getChildren()) {
        EXPECT_EQ(shownText(land->getChildByName("text")), data().text(land->getName()));
    }
}

TEST_F(MapTest, EnablingKeepsTheStageUnderTheBonusClosed) {
    startEngine();
    // Twenty cleared stages open both 3 and 4, so a disabled button 4 can come only from the bonus
    // shown on it.
    data().clearedStages = 20;
    WorldMapScene& map = openMap();
    map.bonusShowing = true;
    map.bonusStage = 4;
    // Everything is switched off first, so the states checked below come from the second call and
    // not from how the map was built.
    map.enableButton(false);
    map.enableButton(true);
    EXPECT_FALSE(map.stageButtons()[4]->isEnabled());
    EXPECT_TRUE(map.stageButtons()[3]->isEnabled());
    EXPECT_TRUE(map.bulbPlusButton()->isEnabled());
    EXPECT_TRUE(map.scrollView()->isTouchEnabled());
}

TEST_F(MapTest, TheBackKeyAsksToLeave) {
    startEngine();
    openMap();
    driver().key(kite::KeyCode::Back);
    driver().step();
    // Fatal, because back() must not be called on an empty list. The message is then searched for
    // as a part of the recorded call.
    ASSERT_FALSE(hostCalls.empty());
    EXPECT_NE(hostCalls.back().find(data().text("EXIT_MESSAGE")), std::string::npos);
}

}  // namespace
}  // namespace quibo::testing

#endif
