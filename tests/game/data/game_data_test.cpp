/*
 * Checks the game's shared data record: what its construction loads, how it switches language, and
 * the values it derives. The fixture gives each test a fresh game and an assets directory, into
 * which the test writes tables and localization files. These must be in place before the first
 * getInstance call, since construction reads them. Later tests change the record directly and call
 * one method to see the result.
 */
#include "data/game_data.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "kite/core/actions_compound.hpp"
#include "kite/core/director.hpp"
#include "kite/core/node.hpp"
#include "kite/core/scene.hpp"
#include "kite/core/view.hpp"
#include "support/game_fixture.hpp"
#include "table_writer.hpp"

namespace quibo {
namespace {

class GameDataTest : public testing::FreshGame {
  protected:
    // The entries go into the dictionary unescaped, so callers must pass complete key and string
    // pairs in valid XML. The language code becomes the file name that loadLanguage looks for.
    void writeLocalization(const std::string& code, const std::string& entries) {
        std::filesystem::create_directories(assets() / "data/localization");
        std::ofstream(assets() / ("data/localization/" + code + ".plist"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            << entries << "</dict></plist>\n";
    }
};

TEST_F(GameDataTest, ConstructionLoadsEveryTableAndSetsDefaults) {
    writeLocalization("kr", "<key>OK</key><string>확인</string>");
    // The header names one column while the row holds four strings: the loader reads a fixed
    // sequence of values and does not go by the column count.
    testing::TableWriter tips({"tip"}, 1);
    tips.string2("팁").string2("Tip").string2("").string2("tip_0.png");
    tips.save(assets() / "data/loading/loading.data");
    testing::TableWriter names({"name"}, 2);
    names.string2("bulb.png").string2("phone.png");
    names.save(assets() / "data/puzzle/invention.data");
    testing::TableWriter shop({"a"}, 1);
    // The third value is a list inside a string; it is split at the commas into the integers
    // checked as contents below.
    shop.string2("x").i32(7).string2("0,0,0,0,5").f(100, 150).i32(1200).string2("");
    shop.string2("bulb_5").string2("BULB").f(1, 0).i32(0).i32(0);
    shop.save(assets() / "data/selling/selling.data");

    // The first call builds the record and reads all the files written above.
    GameData* data = GameData::getInstance();
    EXPECT_EQ(data->text("OK"), "확인");
    ASSERT_EQ(data->loadingTipList.size(), 1U);
    EXPECT_EQ(data->loadingTipList[0]->tipImage, "tip_0.png");
    EXPECT_EQ(data->puzzleInventionNames, (std::vector<std::string>{"bulb.png", "phone.png"}));
    ASSERT_EQ(data->sellingList.size(), 1U);
    EXPECT_EQ(data->sellingList[0]->contents, (std::vector<int>{0, 0, 0, 0, 5}));
    EXPECT_EQ(data->sellingList[0]->productKey, "BULB");
    EXPECT_TRUE(data->stageList.empty());  // its file is missing: logged, not fatal
    EXPECT_TRUE(logged("data file data/stage_data.data is missing"));

    EXPECT_EQ(data->itemCounts, (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(data->bulbCount, 5);
    EXPECT_EQ(data->nowStage, 0);
    EXPECT_TRUE(data->firstMapEntry);
    // The first stage is open before anything has been cleared, or the player could not begin.
    EXPECT_TRUE(data->stageOpen[0]);
    EXPECT_FALSE(data->stageOpen[1]);
    EXPECT_TRUE(data->landFlags[0]);
    EXPECT_EQ(log.back(), "End of GameData");
}

// Loading a language replaces the old entries instead of merging them, so a key found only in
// Korean is gone after the switch to English.
TEST_F(GameDataTest, SwitchingLanguageReplacesEveryEntry) {
    writeLocalization("kr",
                      "<key>OK</key><string>확인</string><key>ONLY_KR</key><string>한</string>");
    writeLocalization("en", "<key>OK</key><string>OK</string>");
    GameData* data = GameData::getInstance();
    EXPECT_EQ(data->text("ONLY_KR"), "한");
    data->loadLanguage("en");
    EXPECT_EQ(data->text("OK"), "OK");
    EXPECT_FALSE(data->localization.contains("ONLY_KR"));
    // A missing key shows itself and is logged once.
    EXPECT_EQ(data->text("ONLY_KR"), "ONLY_KR");
    // The second lookup of the same missing key must not add a second log line.
    EXPECT_EQ(data->text("ONLY_KR"), "ONLY_KR");
    EXPECT_EQ(std::count(log.begin(), log.end(), "localization key ONLY_KR is missing"), 1);
    data->loadLanguage("en");
    EXPECT_EQ(data->localization.size(), 1U);
}

// Open stages are the cleared ones plus the next, at most 100: 99 and 100 cleared both give 100.
// Lands go up by tens: 10 cleared stages give one land, 11 give two, 100 give ten.
TEST_F(GameDataTest, StageFlagsFollowTheClearedCount) {
    GameData* data = GameData::getInstance();
    struct Case {
        int cleared;
        int openCount;
        int landCount;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{1, 2, 1}, Case{10, 11, 1}, Case{11, 12, 2},
                          Case{99, 100, 10}, Case{100, 100, 10}}) {
        data->clearedStages = c.cleared;
        data->rebuildStageFlags();
        SCOPED_TRACE(c.cleared);
        EXPECT_EQ(std::count(data->stageOpen.begin(), data->stageOpen.end(), true), c.openCount);
        EXPECT_EQ(std::count(data->landFlags.begin(), data->landFlags.end(), true), c.landCount);
        EXPECT_EQ(std::count(data->introSeen.begin(), data->introSeen.end(), true),
                  std::min(c.cleared, 100));
    }
}

TEST_F(GameDataTest, PopupActionsEndAtTheirScalesAfterThreeTenths) {
    // The director uses the view, so the view is declared first and destroyed last.
    kite::View view;
    kite::Director director(view);
    director.runWithScene(kite::Scene::create());
    // A frame of zero length makes the scene the running one without using up any time, so
    // getRunningScene can be used below.
    director.stepFrame(0.0F, false);
    auto opened = kite::Node::create();
    auto closed = kite::Node::create();
    director.getRunningScene()->addChild(opened);
    director.getRunningScene()->addChild(closed);
    GameData* data = GameData::getInstance();
    // The opening node starts at scale 0 and must grow to 1; the closing node keeps its default
    // scale and must shrink to 0.
    opened->setScale(0.0F);
    opened->runAction(kite::Sequence::create(data->getPopupOpenAction()));
    closed->runAction(kite::Sequence::create(data->getPopupCloseAction()));
    // 17 frames are about 0.283 s, just short of the end, so the opening scale must not be 1 yet.
    for (int frame = 0; frame < 17; ++frame) {
        director.stepFrame(1.0F / 60.0F, false);
    }
    EXPECT_NE(opened->getScaleX(), 1.0F);
    director.stepFrame(1.0F / 60.0F, false);  // 18 frames = 0.3 s
    EXPECT_FLOAT_EQ(opened->getScaleX(), 1.0F);
    EXPECT_FLOAT_EQ(closed->getScaleX(), 0.0F);
    // A finished sequence must also be removed from its node.
    EXPECT_EQ(opened->getNumberOfRunningActions(), 0U);
}

}  // namespace
}  // namespace quibo
