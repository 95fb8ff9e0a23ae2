// The stage entry: a locked stage ignores touches, the ranking reply fills the popup's rows
// (or keeps the last ones), and replies the map cannot read change nothing.

#include <gtest/gtest.h>

#include <string>

#include "kite/ui/text.hpp"
#include "story/dialog_layer.hpp"
#include "worldmap/map_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

// Most of these tests hand a reply's text straight to parseNetworkResult and look at the map at
// once, so no server is involved and each reply can be as broken as the test needs.
class MapEntryTest : public MapTest {
  protected:
    // The current stage is set to the first one not yet cleared: with 4 cleared it is index 4,
    // shown to the player as stage 5. The nickname matches a row of kRanking, which is how the map
    // recognises the player's own rows.
    WorldMapScene& openAt(int cleared) {
        startEngine();
        data().clearedStages = cleared;
        data().nowStage = cleared;
        data().nickname = "mina";
        return openMap();
    }
    // Searches whichever popup is open at the time of the call, so a part must be looked up again
    // after another reply has been parsed.
    kite::Node* popupPart(WorldMapScene& map, const char* name) {
        return findNode(map.popupNode(), name);
    }
    // Neither the list nor the index is checked, so the popup must be open and the row must exist.
    // The tests use rows 0 to 2.
    kite::Node* row(WorldMapScene& map, const char* list, std::size_t index) {
        return popupPart(map, list)->getChildren()[index].get();
    }
};

TEST_F(MapEntryTest, ALockedStageGivesNoSoundNoPopupAndNoPress) {
    WorldMapScene& map = openAt(2);
    const auto& locked = map.stageButtons()[5];
    // Press and release are sent apart, so that the scale can be read while the finger is still
    // down. The wait between them gives a shrinking animation time to show.
    driver().press(centreOf(locked.get()));
    stepSeconds(0.2F);
    EXPECT_FLOAT_EQ(locked->getScale(), 1.0F);
    EXPECT_FLOAT_EQ(map.stageNodes()[5]->getScale(), 1.0F);
    driver().release(centreOf(locked.get()));
    driver().step();
    EXPECT_EQ(soundsPlayed("fx_select"), 0U);
    EXPECT_EQ(map.popupNode(), nullptr);
    EXPECT_EQ(map.getChildByTag(kDialogLayerTag), nullptr);
    EXPECT_EQ(data().nowStage, 2);
    EXPECT_TRUE(map.isMapEnabled());
}

TEST_F(MapEntryTest, AnOpenStageShrinksWhilePressedAndItsUnseenStoryOpens) {
    WorldMapScene& map = openAt(2);
    // Stage 0 has a start story in the baked tree.
    const auto& open = map.stageButtons()[0];
    driver().press(centreOf(open.get()));
    stepSeconds(0.2F);
    EXPECT_FLOAT_EQ(open->getScale(), 0.8F);
    // Cleared while the button is still held: the story belongs to the release, so the flag has to
    // be false by then.
    data().introSeen[0] = false;
    driver().release(centreOf(open.get()));
    stepSeconds(0.2F);
    EXPECT_FLOAT_EQ(open->getScale(), 1.0F);
    EXPECT_EQ(soundsPlayed("fx_select"), 1U);
    // The touch moves the current stage from 2, where openAt left it, to the stage that was
    // touched.
    EXPECT_EQ(data().nowStage, 0);
    EXPECT_EQ(data().nowLand, 0);
    EXPECT_FALSE(map.isMapEnabled());
    EXPECT_NE(map.getChildByTag(kDialogLayerTag), nullptr);
    EXPECT_TRUE(data().introSeen[0]);
}

// A row is name, place, score and avatar, in that order: "dan" is at place 7 with 100 points and
// avatar 4. The player "mina" is in both lists, and NEAR has two rows so that the popup's third
// one stays empty.
constexpr const char* kRanking = R"({"TYPE":"RANKING","SUCCESS":true,
    "TOP_3":[["ace",1,9000,2],["mina",2,8000,1],["cho",3,7000,3]],
    "NEAR":[["mina",2,8000,1],["dan",7,100,4]]})";

TEST_F(MapEntryTest, TheRankingFillsTopRowsAndTheNeighbourhood) {
    WorldMapScene& map = openAt(4);
    map.parseNetworkResult(kRanking);
    ASSERT_NE(map.popupNode(), nullptr);
    EXPECT_TRUE(map.isEntryShown());
    ASSERT_EQ(map.top3Ranks().size(), 3U);
    ASSERT_EQ(map.nearRanks().size(), 2U);
    EXPECT_EQ(map.nearRanks()[1]->name, "dan");
    EXPECT_EQ(map.nearRanks()[1]->place, 7);
    EXPECT_EQ(map.nearRanks()[1]->score, 100);
    EXPECT_EQ(map.nearRanks()[1]->avatar, 4);

    EXPECT_EQ(shownText(findNode(row(map, "nodeTop3", 0), "textName")), "ace");
    // The row's own score text is hidden, and the number is drawn by a LabelAtlas added to the row
    // as rankScore.
    EXPECT_FALSE(findNode(row(map, "nodeTop3", 0), "textScore")->isVisible());
    auto* score =
        dynamic_cast<kite::LabelAtlas*>(row(map, "nodeTop3", 0)->getChildByName("rankScore"));
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->getString(), "9000");
    // Only the player's own rows wear the blinking frame.
    const auto framed = [&](kite::Node* r) {
        // The frame is a child added to the avatar's background, so its presence is tested, not
        // its visibility.
        return findNode(r, "spriteAvatarBG")->getChildByName("myRankFrame") != nullptr;
    };
    EXPECT_FALSE(framed(row(map, "nodeTop3", 0)));
    EXPECT_TRUE(framed(row(map, "nodeTop3", 1)));
    EXPECT_TRUE(framed(row(map, "nodeNear", 0)));
    EXPECT_FALSE(framed(row(map, "nodeNear", 1)));

    // Place 2 is a picture, place 7 outlined text; the third near row is empty.
    EXPECT_FALSE(findNode(row(map, "nodeNear", 0), "textRank")->isVisible());
    EXPECT_NE(row(map, "nodeNear", 0)->getChildByName("rankPlace"), nullptr);
    auto* seven = dynamic_cast<kite::Text*>(findNode(row(map, "nodeNear", 1), "textRank"));
    ASSERT_NE(seven, nullptr);
    EXPECT_TRUE(seven->isVisible());
    EXPECT_EQ(seven->getString(), "7");
    for (const char* name : {"textRank", "textName", "textScore"}) {
        EXPECT_FALSE(findNode(row(map, "nodeNear", 2), name)->isVisible()) << name;
    }
    // The neighbourhood is filled in along with the top three but stays hidden until the player
    // switches to it.
    EXPECT_FALSE(popupPart(map, "nodeNear")->isVisible());

    EXPECT_EQ(shownText(popupPart(map, "text_Title")), data().text("STAGE") + " 5");
    // The button's label starts with a tab, so the expected text needs one too.
    EXPECT_EQ(shownText(popupPart(map, "button_Start")), "\t" + data().text("START"));
    const StageData* stage = data().nowStageData.get();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(shownText(popupPart(map, "textTalk")), stage->titleEn);
    EXPECT_EQ(shownText(popupPart(map, "text_Mission")),
              data().text("MISSION_" + std::to_string(stage->missionType)));
}

TEST_F(MapEntryTest, CloseShrinksThePopupAwayAndGivesTheMapBack) {
    WorldMapScene& map = openAt(4);
    // Locks the map by hand, as touching a stage would have done, because the reply is fed in
    // directly here. The check after closing then shows that the map was really given back.
    map.enableButton(false);
    map.parseNetworkResult(kRanking);
    stepSeconds(0.5F);
    // Keeps the popup alive after the map lets go of it, so that its parent can still be asked for
    // at the end.
    kite::Ptr<kite::Node> popup(map.popupNode());
    tap(findWidget(popup.get(), "button_Enter_Close"));
    EXPECT_FALSE(map.isEntryShown());
    EXPECT_TRUE(map.isMapEnabled());
    EXPECT_TRUE(map.stageButtons()[4]->isEnabled());
    stepSeconds(0.5F);
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(soundsPlayed("fx_cancel"), 1U);
}

TEST_F(MapEntryTest, AClearedStageOffersRetryAndShowsItsStars) {
    WorldMapScene& map = openAt(6);
    // Stage 2 lies below the 6 cleared, which turns START into RETRY. Left at 6, it would be a
    // stage still to be won.
    data().nowStage = 2;
    // Two stars light children 0 and 1 and leave child 2 hidden.
    data().stageStars[2] = 2;
    map.parseNetworkResult(kRanking);
    EXPECT_EQ(shownText(popupPart(map, "button_Start")), "\t" + data().text("RETRY"));
    const auto& stars = popupPart(map, "node_Star")->getChildren();
    EXPECT_TRUE(stars[0]->isVisible());
    EXPECT_TRUE(stars[1]->isVisible());
    EXPECT_FALSE(stars[2]->isVisible());
}

TEST_F(MapEntryTest, ARankingThatFailedOrCannotBeReadKeepsTheLastRowsAndStillOpens) {
    WorldMapScene& map = openAt(4);
    map.parseNetworkResult(kRanking);
    // In turn: a reply that reports failure, one whose second row has a number for a name, and one
    // whose row is too short. The second starts with a readable row, so it shows that a list is
    // taken whole or not at all.
    for (const char* reply :
         {R"({"TYPE":"RANKING","SUCCESS":false,"TOP_3":[["x",1,1,1]],"NEAR":[]})",
          R"({"TYPE":"RANKING","SUCCESS":true,"TOP_3":[["x",1,1,1],[5,2,2,2]],"NEAR":[]})",
          R"({"TYPE":"RANKING","SUCCESS":true,"TOP_3":[["x",1]],"NEAR":[]})"}) {
        map.parseNetworkResult(reply);
        EXPECT_EQ(map.top3Ranks().size(), 3U) << reply;
        EXPECT_EQ(map.top3Ranks()[0]->name, "ace") << reply;
        EXPECT_EQ(map.nearRanks().size(), 2U) << reply;
        EXPECT_NE(map.popupNode(), nullptr) << reply;
    }
    // Empty lists that can be read do replace the old rows, unlike the replies above.
    map.parseNetworkResult(R"({"TYPE":"RANKING","SUCCESS":true,"TOP_3":[],"NEAR":[]})");
    EXPECT_TRUE(map.top3Ranks().empty());
    EXPECT_TRUE(map.nearRanks().empty());
}

TEST_F(MapEntryTest, RepliesWithoutAReadableTypeChangeNothing) {
    WorldMapScene& map = openAt(4);
    // Disabled first, so that the last check means something: a reply of no use must not leave the
    // player with a map that ignores touches.
    map.enableButton(false);
    const int bulbs = data().bulbCount;
    // Text that is not JSON, JSON that is not an object, an object without a type, a type that is
    // not a string, and a type the map does not know.
    for (const char* reply : {"not json at all", "[1,2]", "{}", R"({"TYPE":5})",
                              R"({"TYPE":"SOMETHING_ELSE","SUCCESS":true})"}) {
        // Emptied for each reply, so that the search below sees the lines this one caused. They
        // may report a problem but must not repeat the reply's text.
        log.clear();
        map.parseNetworkResult(reply);
        EXPECT_EQ(map.popupNode(), nullptr) << reply;
        EXPECT_EQ(data().bulbCount, bulbs) << reply;
        for (const auto& line : log) {
            EXPECT_EQ(line.find(reply), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(map.isMapEnabled());
}

TEST_F(MapEntryTest, ASpecialPackWithoutItsCodeIsNoOffer) {
    WorldMapScene& map = openAt(4);
    map.parseNetworkResult(R"({"TYPE":"SPECIAL_PACK","SUCCESS":true,"START_DATE":"a"})");
    EXPECT_FALSE(map.specialOnOffer());
    EXPECT_TRUE(map.isMapEnabled());
    // Guards the back() below, which is undefined on an empty list.
    ASSERT_FALSE(data().sellingList.empty());
    // A code that matches nothing on sale is still an offer, and the last entry of the selling
    // list stands in for it. A missing code, as above, is none.
    map.parseNetworkResult(
        R"({"TYPE":"SPECIAL_PACK","SUCCESS":true,"CODE":"NO_SUCH","START_DATE":"1.1","END_DATE":"2.1"})");
    EXPECT_TRUE(map.specialOnOffer());
    EXPECT_EQ(map.specialPeriod(), "(1.1 ~ 2.1)");
    EXPECT_EQ(map.specialSelling(), data().sellingList.back().get());
}

TEST_F(MapEntryTest, AGuestJoinWithoutItsIdKeepsTheGuest) {
    WorldMapScene& map = openAt(4);
    data().userId = "guest_1";
    data().isGuest = true;
    // The id and the guest flag change together or not at all; without an ID in the reply, both
    // stay as they were.
    map.parseNetworkResult(R"({"TYPE":"GUEST_JOIN","NICKNAME":"mina"})");
    EXPECT_EQ(data().userId, "guest_1");
    EXPECT_TRUE(data().isGuest);
    map.parseNetworkResult(R"({"TYPE":"GUEST_JOIN","ID":"mina01","NICKNAME":"mina"})");
    EXPECT_EQ(data().userId, "mina01");
    EXPECT_FALSE(data().isGuest);
}

TEST_F(MapEntryTest, ABuyReplyWithFullBulbsStopsTheCountdownAndShowsMax) {
    WorldMapScene& map = openAt(4);
    // Below the full count and with the countdown started, so that its stopping can be seen.
    data().bulbCount = 2;
    // Sevens differ from the counts in the reply, so a kept value can be told from one that was
    // overwritten. ARROW_COUNT goes to the first place and CLOCK_COUNT to the second.
    data().itemCounts = {7, 7, 7, 7};
    data().startBulbThread();
    map.parseNetworkResult(R"({"TYPE":"BUY_ITEM","ARROW_COUNT":3,"CLOCK_COUNT":1,"BULB_COUNT":5})");
    // A count the reply does not carry stays as the game had it; it never becomes 0.
    EXPECT_EQ(data().itemCounts, (std::vector<int>{3, 1, 7, 7}));
    EXPECT_EQ(data().bulbCount, 5);
    EXPECT_FALSE(data().isBulbThreadRunning());
    EXPECT_TRUE(map.bulbMaxText()->isVisible());
}

TEST_F(MapEntryTest, TheRankingSwitchShowsTheNeighbourhoodAndBack) {
    WorldMapScene& map = openAt(4);
    map.parseNetworkResult(kRanking);
    auto* button = dynamic_cast<kite::Button*>(popupPart(map, "buttonRanking"));
    ASSERT_NE(button, nullptr);
    map.selectRanking(button, kite::TouchEventType::Ended);
    EXPECT_TRUE(popupPart(map, "nodeNear")->isVisible());
    EXPECT_FALSE(popupPart(map, "nodeTop3")->isVisible());
    // The button names the list that the next touch brings, not the one on view: TOP3 while the
    // neighbourhood shows, and the translated MY_RANKING while the top three do.
    EXPECT_EQ(button->getTitleText(), "TOP3");
    map.selectRanking(button, kite::TouchEventType::Ended);
    EXPECT_FALSE(popupPart(map, "nodeNear")->isVisible());
    EXPECT_TRUE(popupPart(map, "nodeTop3")->isVisible());
    EXPECT_EQ(button->getTitleText(), data().text("MY_RANKING"));
}

}  // namespace
}  // namespace quibo::testing

#endif
