// Bulbs by the server's clock, and items spent and won.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "kite/files/plist.hpp"
#include "server_fixture.hpp"

namespace quibo::server::testing {
namespace {

using nlohmann::json;

// Checks how the server keeps count of bulbs and items, comparing its replies, and in places the
// stored record, with values worked out by hand. Set-up makes one guest, whose ID the request
// helpers put into their queries, and the item tests inherit that guest. Time moves by
// advanceClock instead of by waiting, against a charge period of 300 seconds, so the expected
// countdowns follow from simple sums.
class BulbsTest : public ServerTest {
  protected:
    BulbsTest() : ServerTest({"--autologin-code", kPassCode, "--bulb-charge-second", "300"}) {}

    void SetUp() override {
        ServerTest::SetUp();
        const json made = guest();
        id = made["ID"];
    }
    json useBulb() { return ok("/use_bulb/?id=" + id, "USE_BULB"); }
    json plusBulb() { return ok("/plus_bulb/?id=" + id, "PLUS_BULB"); }

    std::string id;
};

TEST_F(BulbsTest, SpendingToZeroIsThenRefused) {
    // A new guest has five bulbs: the first spend leaves 4 and the fifth leaves 0.
    for (int left = 4; left >= 0; --left) {
        const json spent = useBulb();
        ASSERT_TRUE(succeeded(spent));
        EXPECT_EQ(spent["BULB_COUNT"], left);
        EXPECT_EQ(spent["BULB_CHARGE_SECOND"], 300);
    }
    // The sixth spend must leave the count at 0, not -1. The countdown still shows the whole 300
    // seconds, since the clock has not been advanced.
    const json refused = useBulb();
    EXPECT_FALSE(succeeded(refused));
    EXPECT_EQ(refused["BULB_COUNT"], 0);
    EXPECT_EQ(refused["BULB_TIME"], "5:00");
    EXPECT_EQ(record(id)["BULB_COUNT"], 0);
}

TEST_F(BulbsTest, BulbsComeBackOnePerPeriodUpToFive) {
    useBulb();
    useBulb();  // 3 left; the countdown started at the first spend
    advanceClock(150);
    json state = plusBulb();
    EXPECT_EQ(state["BULB_COUNT"], 3);
    EXPECT_EQ(state["BULB_TIME"], "2:30");
    // Now 301 seconds after the first spend: one bulb came back at 300, and 299 seconds of the
    // next period remain, or 4:59. Had the query at 150 restarted the period, no bulb would be
    // back yet.
    advanceClock(151);
    state = plusBulb();
    EXPECT_EQ(state["BULB_COUNT"], 4);
    EXPECT_EQ(state["BULB_TIME"], "4:59") << "the next period runs on from the first";
    // Ten periods pass with one bulb missing. At five no countdown runs, which the reply shows as
    // -1.
    advanceClock(3000);
    state = plusBulb();
    EXPECT_EQ(state["BULB_COUNT"], 5) << "regeneration stops at five";
    EXPECT_EQ(state["BULB_TIME"], "-1");
    EXPECT_EQ(record(id)["BULB_COUNT"], 5);
}

TEST_F(BulbsTest, RepeatedPlusBulbGainsNothing) {
    useBulb();
    useBulb();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(plusBulb()["BULB_COUNT"], 3);
    }
    // One period is worth one bulb however often the client asks, so a bulb already credited must
    // not be credited again.
    advanceClock(300);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(plusBulb()["BULB_COUNT"], 4);
    }
}

TEST_F(BulbsTest, SpendingMarksThePlayerAsHavingPlayed) {
    EXPECT_EQ(record(id)["IS_PLAYED"], false);
    useBulb();
    EXPECT_EQ(record(id)["IS_PLAYED"], true);
}

class ItemsTest : public BulbsTest {
  protected:
    json useItem(const std::string& item) {
        return ok("/use_item/?id=" + id + "&item=" + item, "USE_ITEM");
    }
    // Displayed names may hold Korean text and so are encoded, while useItem takes plain keys such
    // as item_bomb and sends them as they are.
    json plusItem(const std::string& name) {
        return ok("/plus_item/?id=" + id + "&item=" + encode(name), "PLUS_ITEM");
    }
};

// Every name the game shows for an item, in both languages, as the baker wrote them.
std::vector<std::pair<std::string, std::size_t>> bakedItemNames() {
    std::vector<std::pair<std::string, std::size_t>> names;
    for (const char* language : {"kr", "en"}) {
        std::ifstream in(std::string(QUIBO_BAKED_DATA_DIR) + "/localization/" + language +
                         ".plist");
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::string xml((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        const kite::PlistResult texts = kite::parsePlist(xml);
        EXPECT_TRUE(texts.value && texts.value->isDict()) << language << ": " << texts.error;
        for (std::size_t i = 0; texts.value && i < 4; ++i) {
            const kite::PlistValue* name = texts.value->find("ITEM_NAME_" + std::to_string(i));
            EXPECT_NE(name, nullptr) << language << " ITEM_NAME_" << i;
            // EXPECT_NE records a failure but goes on, so the null case needs its own guard. A
            // skipped name also shows up later, as fewer than eight names.
            if (name != nullptr) {
                names.emplace_back(name->asString(), i);
            }
        }
    }
    return names;
}

TEST_F(ItemsTest, EveryNameTheGameShowsWinsItsItem) {
    const auto names = bakedItemNames();
    ASSERT_EQ(names.size(), 8u);
    std::array<int, 4> expected{};
    for (const auto& [name, item] : names) {
        const json won = plusItem(name);
        // Counted before comparing, because the reply already includes this win. The Korean names
        // bring the counts to 1, 1, 1, 1 and the English ones to 2, 2, 2, 2.
        ++expected[item];
        EXPECT_TRUE(succeeded(won)) << name;
        EXPECT_EQ(won.value("ITEM_COUNT", json()), json(expected)) << name;
    }
    EXPECT_EQ(record(id)["ITEM_COUNT"], json(expected));
}

TEST_F(ItemsTest, UsingAnItemNeverGoesBelowZero) {
    plusItem("Bomb");
    EXPECT_TRUE(succeeded(useItem("item_bomb")));
    const json refused = useItem("item_bomb");
    EXPECT_FALSE(succeeded(refused));
    EXPECT_EQ(refused["ITEM_COUNT"], json::array({0, 0, 0, 0}));
    EXPECT_FALSE(succeeded(useItem("item_arrow")));
}

TEST_F(ItemsTest, WonItemsStopAtNinetyNine) {
    // The pack gives 20 of everything; five of them cap at 99.
    for (int i = 0; i < 5; ++i) {
        ok("/buy_item/?id=" + id +
               "&item_arrow=20&item_clock=20&item_glasses=20&item_bomb=20&bulb=20"
               "&product_id=pack_all&price=9900.00&device=ANDROID",
           "BUY_ITEM");
    }
    EXPECT_EQ(record(id)["ITEM_COUNT"], json::array({99, 99, 99, 99}));
    // Clock is index 1 in ITEM_COUNT. A win at the cap is refused, not accepted and dropped.
    const json capped = plusItem("Clock");
    EXPECT_FALSE(succeeded(capped));
    EXPECT_EQ(capped["ITEM_COUNT"][1], 99);
}

}  // namespace
}  // namespace quibo::server::testing
