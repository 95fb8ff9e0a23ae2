/*
 * Feeds JSON records to applyUserRecord and checks what reaches GameData, the stored settings in
 * Globals and the bulb countdown. Each record lands on top of known old values, so a field that
 * was reset, one that was overwritten and one that was left alone can be told apart. Broken or
 * missing fields fall back one by one, while a reply that is not a whole JSON object is dropped as
 * a unit. GameData and Globals are shared by the whole process, so the old values must be put back
 * before each new record.
 */
#include "title/user_record.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "kite/core/scene.hpp"
#include "kite/testing/driver.hpp"
#include "support/game_fixture.hpp"

namespace quibo::testing {
namespace {

// A run of the game whose record holds a previous player's values, so a test sees which
// members the server's record overwrites and which it leaves alone.
class UserRecordTest : public FreshGame {
  protected:
    // The driver is running a scene before GameData is fetched and filled, and the base set-up
    // comes before both.
    void SetUp() override {
        FreshGame::SetUp();
        kite::testing::DriverOptions options;
        options.assetRoot = assets().string();
        driver_ = std::make_unique<kite::testing::Driver>(options);
        driver_->runScene(kite::Scene::create());
        data = GameData::getInstance();
        seedPreviousPlayer();
    }
    // Also called between the cases of a table, so it has to undo whatever the last record did, in
    // GameData as well as in the stored settings. The values differ from what an empty record
    // gives, such as 7 items and 2 stars where a reset would leave 0.
    void seedPreviousPlayer() {
        // Stopped first: a countdown left over from an earlier record could add to the bulb count
        // set below, and would make a record that starts none look as if it had.
        data->stopBulbThread();
        data->itemCounts = {7, 7, 7, 7};
        data->stageStars.fill(2);
        data->nickname = "old nick";
        data->userId = "old id";
        data->clearedStages = data->nowStage = 5;
        data->nowLand = 4;
        data->isGuest = data->isPlayed = true;
        data->inventionCount = 9;
        data->bulbCount = 2;
        Globals::getInstance()->saveID("old id");
        Globals::getInstance()->saveIsGuest(true);
    }
    void TearDown() override {
        // A record may have left the bulb countdown running. GameData goes while the driver still
        // exists, the reverse of the order in SetUp.
        GameData::destroyInstance();
        driver_.reset();
        FreshGame::TearDown();
    }

    GameData* data = nullptr;

  private:
    std::unique_ptr<kite::testing::Driver> driver_;
};

TEST_F(UserRecordTest, AWholeRecordFillsTheGameDataTheSettingsAndTheBulbCountdown) {
    applyUserRecord(R"({"TYPE": "LOGIN", "SUCCESS": true, "ITEM_COUNT": [1, 2, 3, 4],
        "AVATAR": 3, "BULB_COUNT": 3, "BULB_TIME": "4:10", "BULB_CHARGE_SECOND": 300,
        "NICKNAME": "Plumo", "ID": "member 1", "STAGE_CLEAR": 12, "INVENTION_COUNT": 6,
        "IS_PLAYED": true, "IS_GUEST": false, "IS_CLEARED": false, "STAR": [3, 1, 2]})");

    EXPECT_EQ(data->itemCounts, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(data->bulbCount, 3);
    EXPECT_EQ(data->nickname, "Plumo");
    EXPECT_EQ(data->userId, "member 1");
    EXPECT_EQ(data->clearedStages, 12);
    // Stages count from 0, so with 12 cleared, 0 to 11 are done and 12 is the next to play.
    EXPECT_EQ(data->nowStage, 12);
    EXPECT_EQ(data->nowLand, 4) << "the map sets the land, not the record";
    EXPECT_EQ(data->inventionCount, 6);
    EXPECT_TRUE(data->isPlayed);
    EXPECT_FALSE(data->isGuest);
    EXPECT_EQ(data->stageStars[0], 3);
    EXPECT_EQ(data->stageStars[1], 1);
    EXPECT_EQ(data->stageStars[2], 2);
    // The record has three stars and the fourth stage held 2 before, so the rest of the board is
    // zeroed, not kept.
    EXPECT_EQ(data->stageStars[3], 0);
    EXPECT_EQ(data->bulbChargeSeconds, 300);
    // Read before any time passes, so the clock still shows the record's own value.
    EXPECT_EQ(data->bulbClockText(), "4:10");
    EXPECT_TRUE(data->isBulbThreadRunning());

    // The ID and the guest flag outlive the run.
    restart();
    EXPECT_EQ(Globals::getInstance()->loadID(), "member 1");
    EXPECT_FALSE(Globals::getInstance()->loadIsGuest());
}

// The check gets the game data after the record is applied. Cases about the ID or the guest flag
// also read Globals, since those two are stored as well.
struct RecordCase {
    const char* name;
    const char* record;
    std::function<void(const GameData&)> check;
};

TEST_F(UserRecordTest, OddAndPartialRecordsReadTheWayTheGameExpects) {
    const std::vector<RecordCase> cases = {
        {"every stage cleared keeps the last stage current", R"({"STAGE_CLEAR": 100})",
         [](const GameData& d) {
             // The current stage is the cleared count held to the last index: 100 cleared would
             // point at stage 100, past the board, so it stays at 99. A count of 250 is first cut
             // to 100 and then ends the same way.
             EXPECT_EQ(d.clearedStages, 100);
             EXPECT_EQ(d.nowStage, 99);
         }},
        {"the last stage still to clear is current", R"({"STAGE_CLEAR": 99})",
         [](const GameData& d) {
             EXPECT_EQ(d.clearedStages, 99);
             EXPECT_EQ(d.nowStage, 99);
         }},
        {"a missing progress starts at the first stage", R"({"ID": "x"})",
         [](const GameData& d) {
             EXPECT_EQ(d.clearedStages, 0);
             EXPECT_EQ(d.nowStage, 0);
             EXPECT_EQ(d.inventionCount, 0);
             EXPECT_EQ(d.bulbCount, 0);
         }},
        {"a progress past the last stage stays on the board", R"({"STAGE_CLEAR": 250})",
         [](const GameData& d) {
             EXPECT_EQ(d.clearedStages, 100);
             EXPECT_EQ(d.nowStage, 99);
         }},
        {"a negative progress reads as none", R"({"STAGE_CLEAR": -3})",
         [](const GameData& d) {
             EXPECT_EQ(d.clearedStages, 0);
             EXPECT_EQ(d.nowStage, 0);
         }},
        {"no stars zeroes the stars held before", R"({"STAGE_CLEAR": 3})",
         [](const GameData& d) {
             EXPECT_TRUE(std::all_of(d.stageStars.begin(), d.stageStars.end(),
                                     [](int stars) { return stars == 0; }));
         }},
        {"two item counts change the arrow and the clock only", R"({"ITEM_COUNT": [0, 5]})",
         [](const GameData& d) {
             // Item counts are written position by position, so the two that are not sent keep
             // their 7. This differs from the stars, where whatever is not sent becomes 0.
             EXPECT_EQ(d.itemCounts, (std::vector<int>{0, 5, 7, 7}));
         }},
        {"surplus item counts are ignored", R"({"ITEM_COUNT": [1, 2, 3, 4, 5, 6]})",
         [](const GameData& d) {
             EXPECT_EQ(d.itemCounts, (std::vector<int>{1, 2, 3, 4}));
         }},
        {"an item count that is no number reads 0", R"({"ITEM_COUNT": ["9", null, 2]})",
         [](const GameData& d) {
             // An entry of the wrong type still counts as sent: "9" is not parsed and null is not
             // skipped, so both write 0. Only the fourth position, which is absent, keeps its 7.
             EXPECT_EQ(d.itemCounts, (std::vector<int>{0, 0, 2, 7}));
         }},
        {"guest given as the number 1 is no guest", R"({"IS_GUEST": 1, "IS_PLAYED": "true"})",
         [](const GameData& d) {
             // Only a JSON true counts as true. The number 1 and the string "true" both read as
             // false, and the stored guest flag follows.
             EXPECT_FALSE(d.isGuest);
             EXPECT_FALSE(d.isPlayed);
             EXPECT_FALSE(Globals::getInstance()->loadIsGuest());
         }},
        {"a guest is stored as a guest", R"({"IS_GUEST": true})",
         [](const GameData& d) {
             EXPECT_TRUE(d.isGuest);
             EXPECT_TRUE(Globals::getInstance()->loadIsGuest());
         }},
        {"missing or odd strings read empty", R"({"NICKNAME": 12})",
         [](const GameData& d) {
             // A number is not turned into text, so 12 gives an empty nickname. The missing ID
             // empties the stored one too, so the previous player's ID does not live on.
             EXPECT_EQ(d.nickname, "");
             EXPECT_EQ(d.userId, "");
             EXPECT_EQ(Globals::getInstance()->loadID(), "");
         }},
        {"surplus stars are ignored",
         R"({"STAR": [1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,
             1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,
             1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,3,9,9]})",
         [](const GameData& d) {
             EXPECT_EQ(d.stageStars[0], 1);
             // The 3 is the hundredth value and lands on the last stage, index 99. The two 9s
             // after it have no stage and must not be written past the end.
             EXPECT_EQ(d.stageStars[99], 3);
         }},
        {"a huge number reads as the nearest int", R"({"BULB_COUNT": 99999999999})",
         [](const GameData& d) { EXPECT_EQ(d.bulbCount, 2147483647); }},
        {"a bulb time of -1 starts no countdown", R"({"BULB_COUNT": 5, "BULB_TIME": "-1"})",
         [](const GameData& d) {
             EXPECT_EQ(d.bulbCount, 5);
             EXPECT_FALSE(d.isBulbThreadRunning());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seedPreviousPlayer();
        applyUserRecord(c.record);
        c.check(*data);
    }
}

TEST_F(UserRecordTest, AReplyThatIsNoObjectChangesNothingAndLogsNoneOfIt) {
    // The last reply lacks only its closing brace, so its ID could be read by a lenient parser. It
    // must still count as no record at all, with nothing half applied.
    for (const char* reply : {"", "not json secret-id", R"(["ID", "secret-id"])", R"("secret-id")",
                              R"({"ID": "secret-id")"}) {
        SCOPED_TRACE(reply);
        // Emptied for each reply, so the single mention expected below belongs to this one.
        log.clear();
        applyUserRecord(reply);
        EXPECT_EQ(data->userId, "old id");
        EXPECT_EQ(data->nickname, "old nick");
        EXPECT_EQ(data->clearedStages, 5);
        EXPECT_EQ(data->itemCounts, (std::vector<int>{7, 7, 7, 7}));
        EXPECT_EQ(data->stageStars[0], 2);
        EXPECT_EQ(data->bulbCount, 2);
        EXPECT_TRUE(data->isGuest);
        EXPECT_EQ(Globals::getInstance()->loadID(), "old id");
        EXPECT_TRUE(Globals::getInstance()->loadIsGuest());
        const auto mentions = std::count_if(log.begin(), log.end(), [](const std::string& line) {
            return line.find("applyUserRecord") != std::string::npos;
        });
        // The failure is logged once, under the function's name, so it can be noticed.
        EXPECT_EQ(mentions, 1);
        for (const auto& line : log) {
            // Each reply except the empty one contains this word, so a log line quoting that part
            // of the reply would be caught. A reply may carry a player's ID, which does not belong
            // in the log.
            EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        }
    }
}

}  // namespace
}  // namespace quibo::testing
