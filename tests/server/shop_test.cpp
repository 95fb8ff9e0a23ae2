// The shop: products come from the server's own shop table, never from the client's counts.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "server_fixture.hpp"
#include "shop_catalog.hpp"
#include "temp_dir.hpp"

namespace quibo::server::testing {
namespace {

using nlohmann::json;

// Buys products from a running server as a guest and checks that what is granted comes from the
// shop table, whatever counts the request claims. The special pack is tested from both of its
// sources, a settings file and a row of the table, and each time the server's clock is moved past
// the last day to see the offer end. Both sources must be written before the server starts. The
// last test needs no server and calls the date functions directly.
class ShopTest : public ServerTest {
  protected:
    // A fresh guest per test, so counts start from the same stock: no items and five bulbs.
    void SetUp() override {
        ServerTest::SetUp();
        id = guest()["ID"];
    }
    // The claimed counts are text so that a test can send a negative one. The reply must have
    // status 200 and the right TYPE even when the purchase is refused; the caller looks at
    // SUCCESS.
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
    // The product holds no bulbs, so these are the five that the guest began with.
    EXPECT_EQ(bought["BULB_COUNT"], 5);
    // A negative claim must not take anything away either: the five arrows stay and the table's
    // ten bombs are added.
    const json bombs = buy("bomb_10", "-7");
    EXPECT_EQ(bombs["ARROW_COUNT"], 5);
    EXPECT_EQ(bombs["BOMB_COUNT"], 10);
    EXPECT_EQ(record(id)["ITEM_COUNT"], json::array({5, 0, 0, 10}));
}

TEST_F(ShopTest, CountsCapAtNinetyNine) {
    json bought;
    // Eleven packs of ten would make 110 bombs. The purchase that passes the limit still succeeds
    // in part and leaves 99.
    for (int i = 0; i < 11; ++i) {
        bought = buy("bomb_10");
    }
    EXPECT_EQ(bought["BOMB_COUNT"], 99);
    // From the five at the start, 20 packs of five would make 105 bulbs.
    for (int i = 0; i < 20; ++i) {
        bought = buy("bulb_5");
    }
    EXPECT_EQ(bought["BULB_COUNT"], 99);
    // With five bulbs or more none is growing back, and -1 stands in place of a countdown.
    EXPECT_EQ(bought["BULB_TIME"], "-1");
    const json back = record(id);
    EXPECT_EQ(back["BULB_COUNT"], 99);
    EXPECT_EQ(back["ITEM_COUNT"][3], 99);
}

TEST_F(ShopTest, BoughtBulbsAboveFiveDoNotRegenerateUntilBelowFive) {
    buy("bulb_5");  // 10
    // Ten bulbs less six leave four. The first five uses only bring the count down to five, so it
    // is the sixth that starts the countdown.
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

// The standard table does contain a pack, pack_all, but its row has no offer period, so it is not
// offered as a special.
TEST_F(ShopTest, WithoutASpecialPackSettingNoneIsOnOffer) {
    const json special = ok("/get_special/", "SPECIAL_PACK");
    EXPECT_FALSE(succeeded(special));
    EXPECT_FALSE(special.contains("CODE"));
}

// The days around the server's clock, which starts at the real time.
std::string dayFromToday(int days) {
    return utcDate(static_cast<std::int64_t>(std::time(nullptr)) + days * 86400LL);
}

// The server's settings file, written before the server is made and removed after it: a base
// that comes first, so each test has a file of its own for as long as its server runs. The
// pack runs from yesterday to tomorrow.
struct SpecialPackSettings {
    quibo::test::TempDir folder;
    // Uses folder, so it has to be declared after it: members are initialised in the order of
    // their declaration.
    std::filesystem::path file = folder.write(
        "special.json",
        json{
            {"special_pack",
             {{"code", "SPRING"}, {"start_date", dayFromToday(-1)}, {"end_date", dayFromToday(1)}}}}
            .dump());
};

class SpecialPackTest : private SpecialPackSettings, public ServerTest {
  protected:
    SpecialPackTest() : ServerTest({"--config", file.string()}) {}
};

TEST_F(SpecialPackTest, TheSettingsPackIsOnOfferWithinItsDatesOnly) {
    const json special = ok("/get_special/", "SPECIAL_PACK");
    ASSERT_TRUE(succeeded(special)) << special;
    EXPECT_EQ(special["CODE"], "SPRING");
    EXPECT_EQ(special["START_DATE"], dayFromToday(-1));
    EXPECT_EQ(special["END_DATE"], dayFromToday(1));
    // Three days on is past tomorrow, the pack's last day, whatever the time of day at which the
    // test runs.
    ok("/test/advance_clock?seconds=" + std::to_string(3 * 86400), "ADVANCE_CLOCK");
    const json after = ok("/get_special/", "SPECIAL_PACK");
    EXPECT_FALSE(succeeded(after)) << after;
    EXPECT_FALSE(after.contains("CODE"));
}

// Without a setting, the shop table's own pack row (its offer period in the sixth column).
class TablePackTest : public ServerTest {
  protected:
    // The server's folder exists from construction, where a standard table was already written.
    // This one replaces it and has to be in place before the base's SetUp starts the server.
    void SetUp() override {
        std::vector<Product> products = standardProducts();
        products.push_back({6, "2,2,2,2,2", 900, "pack_now", "NOW"});
        products.push_back({7, "1,1,1,1,1", 500, "pack_later", "LATER"});
        // Periods are matched by store product ID. The second pack's period is long past, so when
        // the first one ends there is no other to take its place.
        writeShopTable(server.folder() / "data/selling/selling.data", products,
                       {{"pack_now", dayFromToday(0) + "~" + dayFromToday(2)},
                        {"pack_later", "2000-01-01~2000-01-31"}});
        ServerTest::SetUp();
    }
};

TEST_F(TablePackTest, TheTablesFirstPackIsOnOfferWithinItsPeriodOnly) {
    const json special = ok("/get_special/", "SPECIAL_PACK");
    ASSERT_TRUE(succeeded(special)) << special;
    EXPECT_EQ(special["CODE"], "NOW");
    EXPECT_EQ(special["END_DATE"], dayFromToday(2));
    ok("/test/advance_clock?seconds=" + std::to_string(5 * 86400), "ADVANCE_CLOCK");
    EXPECT_FALSE(succeeded(ok("/get_special/", "SPECIAL_PACK")));
}

TEST(PackPeriod, DaysAreComparedAsCalendarDaysInUtc) {
    const SpecialPack pack{"WINTER", "2026-12-01", "2027-02-28"};
    struct Case {
        std::int64_t now;
        bool offered;
    };
    // Both ends are tested to the edge: the offer begins with the first second of the start day
    // and lasts through the last second of the end day, so the end date itself is included.
    const Case cases[] = {
        {1795996800, false},  // 2026-11-30 00:00 UTC
        {1796083200, true},   // 2026-12-01 00:00
        {1798113600, true},   // 2026-12-24 12:00
        {1803859199, true},   // 2027-02-28 23:59:59
        {1803859200, false},  // 2027-03-01 00:00
    };
    for (const Case& c : cases) {
        EXPECT_EQ(packOffered(pack, c.now), c.offered) << utcDate(c.now);
    }
    // Month 13 is out of range; the others have a part that is too short, the wrong separator or a
    // letter where a digit belongs.
    for (const char* bad :
         {"2026-13-01", "2026-1-01", "26-12-01", "2026/12/01", "2026-12-0x", ""}) {
        EXPECT_FALSE(isIsoDate(bad)) << bad;
    }
    EXPECT_TRUE(isIsoDate("2026-12-25"));
}

}  // namespace
}  // namespace quibo::server::testing
