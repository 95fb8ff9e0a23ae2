// The shop: products come from the server's own shop table, never from the client's counts.

#include <gtest/gtest.h>

#include <filesystem>

#include "server_fixture.hpp"
#include "temp_dir.hpp"

namespace quibo::server::testing {
namespace {

using nlohmann::json;

class ShopTest : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        id = guest()["ID"];
    }
    json buy(const std::string& product, const std::string& forged = "99") {
        return ok("/buy_item/?id=" + id + "&item_arrow=" + forged + "&item_clock=" + forged +
                      "&item_glasses=" + forged + "&item_bomb=" + forged + "&bulb=" + forged +
                      "&product_id=" + product + "&price=1.50&device=ANDROID",
                  "BUY_ITEM");
    }
    std::string id;
};

TEST_F(ShopTest, ForgedCountsGrantOnlyTheProductsContents) {
    const json bought = buy("arrow_5", "99");
    ASSERT_TRUE(succeeded(bought)) << bought;
    EXPECT_EQ(bought["ARROW_COUNT"], 5);
    EXPECT_EQ(bought["CLOCK_COUNT"], 0);
    EXPECT_EQ(bought["GLASSES_COUNT"], 0);
    EXPECT_EQ(bought["BOMB_COUNT"], 0);
    EXPECT_EQ(bought["BULB_COUNT"], 5);
    const json bombs = buy("bomb_10", "-7");
    EXPECT_EQ(bombs["ARROW_COUNT"], 5);
    EXPECT_EQ(bombs["BOMB_COUNT"], 10);
    EXPECT_EQ(record(id)["ITEM_COUNT"], json::array({5, 0, 0, 10}));
}

TEST_F(ShopTest, CountsCapAtNinetyNine) {
    json bought;
    for (int i = 0; i < 11; ++i) {
        bought = buy("bomb_10");
    }
    EXPECT_EQ(bought["BOMB_COUNT"], 99);
    for (int i = 0; i < 20; ++i) {
        bought = buy("bulb_5");
    }
    EXPECT_EQ(bought["BULB_COUNT"], 99);
    EXPECT_EQ(bought["BULB_TIME"], "-1");
    const json back = record(id);
    EXPECT_EQ(back["BULB_COUNT"], 99);
    EXPECT_EQ(back["ITEM_COUNT"][3], 99);
}

TEST_F(ShopTest, BoughtBulbsAboveFiveDoNotRegenerateUntilBelowFive) {
    buy("bulb_5");  // 10
    for (int i = 0; i < 6; ++i) {
        ok("/use_bulb/?id=" + id, "USE_BULB");
    }
    json state = ok("/plus_bulb/?id=" + id, "PLUS_BULB");
    EXPECT_EQ(state["BULB_COUNT"], 4);
    EXPECT_EQ(state["BULB_TIME"], "5:00") << "the countdown starts when the count drops below 5";
}

TEST_F(ShopTest, UnknownProductChangesNothingAndReportsTheRealCounts) {
    buy("arrow_5");
    const json refused = buy("free_stuff");
    EXPECT_FALSE(succeeded(refused));
    EXPECT_EQ(refused["ARROW_COUNT"], 5);
    EXPECT_EQ(refused["BULB_COUNT"], 5);
}

TEST_F(ShopTest, WithoutASpecialPackSettingNoneIsOnOffer) {
    const json special = ok("/get_special/", "SPECIAL_PACK");
    EXPECT_FALSE(succeeded(special));
    EXPECT_FALSE(special.contains("CODE"));
}

// The server's settings file, written before the server is made and removed after it: a base
// that comes first, so each test has a file of its own for as long as its server runs.
struct SpecialPackSettings {
    quibo::test::TempDir folder;
    std::filesystem::path file = folder.write("special.json", R"({"special_pack": {
        "code": "SPRING", "start_date": "2026-03-01", "end_date": "2026-03-31"}})");
};

class SpecialPackTest : private SpecialPackSettings, public ServerTest {
  protected:
    SpecialPackTest() : ServerTest({"--config", file.string()}) {}
};

TEST_F(SpecialPackTest, TheSettingsPackIsOnOffer) {
    const json special = ok("/get_special/", "SPECIAL_PACK");
    ASSERT_TRUE(succeeded(special)) << special;
    EXPECT_EQ(special["CODE"], "SPRING");
    EXPECT_EQ(special["START_DATE"], "2026-03-01");
    EXPECT_EQ(special["END_DATE"], "2026-03-31");
}

}  // namespace
}  // namespace quibo::server::testing
