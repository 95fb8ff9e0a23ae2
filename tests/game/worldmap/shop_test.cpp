// The shop against the real game server on 127.0.0.1, selling the baked shop table: buying an
// item's package, the cap below 100 checked before anything is sent, a purchase the server
// refuses, the bulb "+" opening the bulb page, the special pack in and out of its dates, and a
// forged purchase that gains nothing on the server.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kite/scenes/scene_reader.hpp"
#include "kite/ui/text.hpp"
#include "server_process.hpp"
#include "temp_dir.hpp"
#include "title/user_record.hpp"
#include "worldmap/map_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

// Gives a day in UTC as year-month-day, with negative numbers for the past. The pack's dates in
// the server's settings and the period expected on screen both come from here, so they share one
// format.
std::string dayFromToday(int days) {
    // The day count is widened to time_t before it is multiplied by the 86400 seconds of a day, so
    // the product is not computed in int.
    const std::time_t at = std::time(nullptr) + static_cast<std::time_t>(days) * 86400;
    std::tm parts{};
    gmtime_r(&at, &parts);
    // The formatted day takes ten characters and a terminator, so 16 is enough for strftime to
    // succeed.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

// Reads a label's string or a button's title. A null node or one of another class fails both casts
// and gives an empty string, so a missing part shows up as a failed comparison and not as a crash.
std::string shownText(const kite::Node* node) {
    if (const auto* text = dynamic_cast<const kite::Text*>(node)) {
        return text->getString();
    }
    if (const auto* button = dynamic_cast<const kite::Button*>(node)) {
        return button->getTitleText();
    }
    return {};
}

// The baked pack, on offer from yesterday to tomorrow by the server's clock.
struct PackSettings {
    // The folder must stay declared before the file: members are initialized in this order, and
    // the file's initializer writes into the folder.
    quibo::test::TempDir folder;
    std::filesystem::path file = folder.write(
        "pack.json",
        json{
            {"special_pack",
             {{"code", "WINTER"}, {"start_date", dayFromToday(-1)}, {"end_date", dayFromToday(1)}}}}
            .dump());
};

// PackSettings is a base and not a member so that its file is written before the server member is
// constructed with its path. Bases are also destroyed after members, so the folder outlasts the
// server.
class MapShopTest : private PackSettings, public MapTest {
  protected:
    // The server gets the same baked table the game ships, so both sides agree on products, while
    // the settings file replaces only the pack's code and dates.
    MapShopTest()
        : server({"--trusted-network", "off", "--shop-table",
                  std::string(QUIBO_RESOURCES_DIR) + "/data/selling/selling.data", "--config",
                  file.string()}) {}

    // The order matters: the port in the engine's base address is read once the server has
    // started, and the login goes through that engine. Progress is set last, so that the fresh
    // guest's record cannot replace it.
    void SetUp() override {
        MapTest::SetUp();
        ASSERT_TRUE(server.start()) << server.log();
        startEngine({{"baseUrl", "http://127.0.0.1:" + std::to_string(server.port())}});
        logInAsGuest();
        data().clearedStages = 12;
        data().nowStage = 12;
    }

    void logInAsGuest() {
        // The callback writes into this local by reference, so the function has to wait for the
        // reply before it returns.
        std::optional<std::string> record;
        ASSERT_TRUE(PlumoNetwork::getInstance()->sendForReply(
            "GUEST_LOGIN", {},
            [&](std::optional<std::string> reply) { record = std::move(reply); }));
        ASSERT_TRUE(stepUntil([&] { return record.has_value(); })) << server.log();
        applyUserRecord(*record);
    }

    // A request through the game's own client, as the player's account; its reply.
    json send(const char* type, const std::vector<std::string>& arguments) {
        // A reply delivered as an empty optional counts as none: the wait runs out and "{}" is
        // parsed in its place. These are EXPECT checks because ASSERT cannot be used in a function
        // that returns a value.
        std::optional<std::string> reply;
        EXPECT_TRUE(PlumoNetwork::getInstance()->sendForReply(
            type, arguments, [&](std::optional<std::string> r) { reply = std::move(r); }));
        EXPECT_TRUE(stepUntil([&] { return reply.has_value(); })) << server.log();
        // With exceptions turned off, text that is not JSON gives a discarded value instead of
        // throwing.
        return json::parse(reply.value_or("{}"), nullptr, false);
    }

    void advanceServerDays(int days) {
        // This moves the server's clock alone; dayFromToday keeps reading the clock of the test
        // process.
        ASSERT_EQ(server.call("/test/advance_clock?seconds=" + std::to_string(days * 86400)).status,
                  200);
    }

    bool settle() {
        // No pending requests means only that every one was answered, not that any succeeded, so
        // callers still check the outcome.
        return stepUntil([] { return PlumoNetwork::getInstance()->pendingRequests() == 0; });
    }

    // Opens the map and then the shop, either by its main button or by the "+" beside the bulbs,
    // which lands on the bulb page. The item page exists in both cases, so its presence is the
    // sign that the shop has been built.
    WorldMapScene& openShop(bool fromPlus = false) {
        WorldMapScene& map = openMap();
        if (fromPlus) {
            tap(map.bulbPlusButton());
        } else {
            for (const auto& button : map.mainButtons()) {
                if (button->getTag() == TAG_SHOP) {
                    tap(button.get());
                }
            }
        }
        EXPECT_TRUE(stepUntil([&] { return map.itemPage() != nullptr; })) << server.log();
        // Half a second lets the popup finish opening before a test taps anything in it.
        stepSeconds(0.5F);
        return map;
    }

    kite::Widget* part(kite::Node* root, const char* name) { return findWidget(root, name); }

    // Waits for the notice that follows a purchase and reads its text.
    std::string noticeText(WorldMapScene& map) {
        // The purchase is answered first and the notice comes after it, hence two waits. If no
        // notice appears, the empty string makes the caller's comparison fail without
        // dereferencing null.
        EXPECT_TRUE(settle());
        EXPECT_TRUE(stepUntil([&] { return map.noticePopup() != nullptr; }));
        stepSeconds(0.5F);
        return map.noticePopup() ? shownText(findNode(map.noticePopup(), "text")) : "";
    }

    // Goes the player's way: choose the item, then press buy. The item's number is its place among
    // the buttons, with 0 for arrows, 1 for clocks and 3 for bombs, the same order as itemCounts.
    void openItemDetail(WorldMapScene& map, int item) {
        tap(map.itemButtons()[static_cast<std::size_t>(item)].get());
        tap(part(map.popupNode(), "buttonItemBuy"));
        stepSeconds(0.5F);
        ASSERT_NE(map.itemDetailPopup(), nullptr);
    }
    // Packages are taken by their order under nodeButtons, which matches the order of
    // shopProducts. The index is not checked, so the detail must be open and hold that many.
    kite::Widget* package(WorldMapScene& map, std::size_t index) {
        return dynamic_cast<kite::Widget*>(
            findNode(map.itemDetailPopup(), "nodeButtons")->getChildren()[index].get());
    }

    // Counts purchases as they reached the server, by their path in its log. Each search starts
    // one character past the last match: hits at 40 and 200 are found by searching from 0 and 41,
    // and the search from 201 ends the loop.
    std::size_t buyRequests() const {
        std::size_t count = 0;
        for (std::size_t at = server.log().find("/buy_item"); at != std::string::npos;
             at = server.log().find("/buy_item", at + 1)) {
            ++count;
        }
        return count;
    }

    quibo::server::testing::ServerProcess server;
};

TEST_F(MapShopTest, APackageBoughtFromTheItemDetailTakesTheServersCounts) {
    data().itemCounts = {0, 0, 0, 0};
    WorldMapScene& map = openShop();
    EXPECT_TRUE(map.itemPage()->isVisible());
    EXPECT_FALSE(map.bulbPage()->isVisible());
    EXPECT_EQ(shownText(findNode(map.popupNode(), "textTitle")), data().text("SHOP"));
    // The arrow starts selected; the clock is chosen.
    EXPECT_EQ(map.selectedSelling()->productKey, "ITEM_ARROW");
    tap(map.itemButtons()[1].get());
    EXPECT_EQ(map.selectedSelling()->productKey, "ITEM_CLOCK");
    // The chosen item's button is disabled while it is selected, and choosing another enables it
    // again. The tabs follow the same rule.
    EXPECT_FALSE(map.itemButtons()[1]->isEnabled());
    EXPECT_TRUE(map.itemButtons()[0]->isEnabled());
    EXPECT_EQ(shownText(findNode(map.itemPage(), "textItemExplain")),
              data().text("ITEM_CLOCK_EXPLAIN"));

    openItemDetail(map, 1);
    ASSERT_EQ(map.shopProducts().size(), 3U);
    const std::vector<std::string> counts = {"X3", "X10", "X30"};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        EXPECT_EQ(shownText(package(map, i)->getChildByName("textCount")), counts[i]);
        EXPECT_EQ(map.shopProducts()[i]->productNo, 1);
    }
    // While the detail is open, the shop beneath it cannot be closed.
    EXPECT_FALSE(part(map.popupNode(), "button_Close")->isEnabled());
    // Under the detail a tab takes no touch, and keeps its look.
    tap(map.shopButtons()[1].get());
    EXPECT_FALSE(map.bulbPage()->isVisible());
    EXPECT_TRUE(map.shopButtons()[1]->isEnabled());
    EXPECT_FALSE(map.shopButtons()[0]->isEnabled());
    // Index 1 is the X10 package, so ten clocks are expected from a count of zero.
    tap(package(map, 1));
    EXPECT_EQ(noticeText(map), data().text("PURCHASE_OK"));
    EXPECT_EQ(data().itemCounts, (std::vector<int>{0, 10, 0, 0}));
    // A completed purchase closes the detail and the shop together, but the map stays shut under
    // the notice until it is confirmed.
    EXPECT_EQ(map.popupNode(), nullptr);
    EXPECT_EQ(map.itemDetailPopup(), nullptr);
    EXPECT_FALSE(map.isMapEnabled());
    tap(part(map.noticePopup(), "buttonConfirm"));
    EXPECT_TRUE(map.isMapEnabled());
    // The server holds what it granted: a reply to any later purchase carries it.
    const json next = send("BUY_ITEM", {data().userId, "0", "0", "0", "0", "0", "quibo.item.bomb.3",
                                        "1100", "ANDROID"});
    EXPECT_EQ(next["CLOCK_COUNT"], 10);
    EXPECT_EQ(next["BOMB_COUNT"], 3);
}

// The label shrinks to 0.8 from two digits on: 12 and 99 are drawn smaller, while 3 and 0 keep
// full size.
TEST_F(MapShopTest, ACountOfTenOrMoreIsDrawnSmaller) {
    data().itemCounts = {12, 3, 0, 99};
    WorldMapScene& map = openShop();
    const float scales[] = {0.8F, 1.0F, 1.0F, 0.8F};
    for (std::size_t i = 0; i < 4; ++i) {
        const kite::Node* label =
            map.itemButtons()[i]->getChildByName("sprite")->getChildByName("itemCount");
        ASSERT_NE(label, nullptr);
        EXPECT_FLOAT_EQ(label->getScale(), scales[i]) << i;
    }
}

// The rule alone, as a table: any count reaching 100 refuses the product.
TEST_F(MapShopTest, AProductThatWouldReachAHundredOfAnythingIsRefused) {
    WorldMapScene& map = openMap();
    auto product = [&](const char* id) -> const SellingData& {
        // Returns a reference into the selling list, so the list must not change while the cases
        // run. An unknown id is reported as a failure, and the first product is returned only
        // because a reference has to refer to something.
        for (const auto& p : data().sellingList) {
            if (p->storeProductId == id) {
                return *p;
            }
        }
        ADD_FAILURE() << id;
        return *data().sellingList.front();
    };
    struct Case {
        std::vector<int> items;
        int bulbs;
        const char* product;
        bool refused;
    };
    // The cases sit on both sides of the limit: 97 + 3 = 100 is refused and 96 + 3 = 99 is
    // allowed. The pack adds 5 of each item and 10 bulbs, so 95 arrows or 90 bulbs refuse it,
    // while 94 of each with 89 bulbs end at 99 throughout. Bulbs at 99 do not stop an arrow
    // package, which adds none.
    const Case cases[] = {
        {{97, 0, 0, 0}, 5, "quibo.item.arrow.3", true},
        {{96, 0, 0, 0}, 5, "quibo.item.arrow.3", false},
        {{0, 0, 0, 70}, 5, "quibo.item.bomb.30", true},
        {{0, 0, 0, 69}, 5, "quibo.item.bomb.30", false},
        {{0, 0, 0, 0}, 99, "quibo.bulb.5", true},
        {{0, 0, 0, 0}, 99, "quibo.item.arrow.3", false},
        {{95, 0, 0, 0}, 5, "quibo.pack.winter", true},
        {{0, 0, 0, 0}, 90, "quibo.pack.winter", true},
        {{94, 94, 94, 94}, 89, "quibo.pack.winter", false},
    };
    for (const Case& c : cases) {
        data().itemCounts = c.items;
        data().bulbCount = c.bulbs;
        EXPECT_EQ(map.checkIsExceed(product(c.product)), c.refused)
            << c.product << " with " << c.items[0] << " arrows, " << c.bulbs << " bulbs";
    }
}

TEST_F(MapShopTest, ARefusedPackageSendsNothingAndTheDetailComesBack) {
    data().itemCounts = {97, 0, 0, 0};
    WorldMapScene& map = openShop();
    openItemDetail(map, 0);
    // The count is taken before the refused tap and compared at the end, so one check covers the
    // refusals from both the detail and the bulb page.
    const std::size_t before = buyRequests();
    tap(package(map, 0));  // three arrows: 100
    ASSERT_NE(map.noticePopup(), nullptr);
    stepSeconds(0.5F);
    EXPECT_EQ(shownText(findNode(map.noticePopup(), "text")), data().text("MAX_ITEM"));
    EXPECT_EQ(PlumoNetwork::getInstance()->pendingRequests(), 0U);
    // The notice disables the packages beneath it. Confirming it must enable them again, while the
    // shop under the detail stays disabled.
    EXPECT_FALSE(package(map, 1)->isEnabled());
    tap(part(map.noticePopup(), "buttonConfirm"));
    stepSeconds(0.5F);
    EXPECT_EQ(map.noticePopup(), nullptr);
    ASSERT_NE(map.itemDetailPopup(), nullptr);
    EXPECT_TRUE(package(map, 1)->isEnabled());
    EXPECT_TRUE(part(map.itemDetailPopup(), "buttonClose")->isEnabled());
    EXPECT_FALSE(part(map.popupNode(), "button_Close")->isEnabled());
    EXPECT_EQ(buyRequests(), before);
    EXPECT_EQ(data().itemCounts[0], 97);

    // Closed, then refused from the bulb page: the shop comes back, not the closed detail.
    tap(part(map.itemDetailPopup(), "buttonClose"));
    stepSeconds(0.5F);
    EXPECT_EQ(map.itemDetailPopup(), nullptr);
    // The smallest bulb product adds 5, so 99 bulbs would become 104 and the purchase is refused.
    data().bulbCount = 99;
    ASSERT_TRUE(map.shopButtons()[1]->isEnabled());
    tap(map.shopButtons()[1].get());
    ASSERT_TRUE(map.bulbPage()->isVisible());
    ASSERT_TRUE(map.bulbBuyButtons()[0]->isEnabled());
    tap(map.bulbBuyButtons()[0].get());
    ASSERT_NE(map.noticePopup(), nullptr);
    stepSeconds(0.5F);
    tap(part(map.noticePopup(), "buttonConfirm"));
    stepSeconds(0.5F);
    EXPECT_TRUE(part(map.popupNode(), "button_Close")->isEnabled());
    EXPECT_TRUE(map.bulbBuyButtons()[0]->isEnabled());
    EXPECT_FALSE(map.shopButtons()[1]->isEnabled()) << "the bulb tab stays selected";
    EXPECT_EQ(buyRequests(), before);
}

TEST_F(MapShopTest, APurchaseTheServerRefusesChangesNothing) {
    data().itemCounts = {0, 0, 0, 0};
    // A product this game build sells that the server does not know.
    for (const auto& p : data().sellingList) {
        // Only the client's copy of the product is renamed, before the shop is built from it. The
        // server's table stays as it was, so the request arrives with an id it cannot find.
        if (p->storeProductId == "quibo.item.arrow.3") {
            p->storeProductId = "quibo.item.arrow.free";
        }
    }
    const int bulbs = data().bulbCount;
    WorldMapScene& map = openShop();
    openItemDetail(map, 0);
    tap(package(map, 0));
    EXPECT_EQ(noticeText(map), data().text("PURCHASE_FAIL"));
    EXPECT_EQ(data().itemCounts, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(data().bulbCount, bulbs);
    // A later valid purchase serves as a probe: its reply lists all the counts the server keeps,
    // so a wrongly granted arrow would show here.
    const json now = send("BUY_ITEM", {data().userId, "0", "0", "0", "0", "0", "quibo.item.clock.3",
                                       "1100", "ANDROID"});
    EXPECT_EQ(now["ARROW_COUNT"], 0);
}

TEST_F(MapShopTest, ThePlusButtonOpensTheBulbPageAndBoughtBulbsShowOnTheMap) {
    WorldMapScene& map = openShop(true);
    EXPECT_TRUE(map.bulbPage()->isVisible());
    EXPECT_FALSE(map.itemPage()->isVisible());
    EXPECT_FALSE(map.shopButtons()[1]->isEnabled());
    EXPECT_TRUE(map.shopButtons()[0]->isEnabled());
    // Only the tab switch's sound: the shop's own opening sound is not played from the "+".
    EXPECT_EQ(soundsPlayed("fx_select"), 1U);
    // The three bulb products fill the page's cards in order, so button 0 belongs to the card
    // image_0, which sells five.
    ASSERT_EQ(map.bulbBuyButtons().size(), 3U);
    const kite::Node* card = findNode(map.bulbPage(), "image_0");
    EXPECT_EQ(shownText(card->getChildByName("textCount")), data().text("BULB") + " X5");
    EXPECT_EQ(shownText(card->getChildByName("textPrice")), "1100" + data().text("WON"));
    const int before = data().bulbCount;
    tap(map.bulbBuyButtons()[0].get());
    EXPECT_EQ(noticeText(map), data().text("PURCHASE_OK"));
    EXPECT_EQ(data().bulbCount, before + 5);
    EXPECT_EQ(map.bulbCountLabel()->getString(), std::to_string(before + 5));
    // The bought bulbs take the total past the level where refilling stops, so the map shows the
    // maximum text and the refill thread is not running.
    EXPECT_TRUE(map.bulbMaxText()->isVisible());
    EXPECT_FALSE(data().isBulbThreadRunning());
}

TEST_F(MapShopTest, TheSpecialPackIsSoldWithinItsDates) {
    // These counts are set on the client only. The server's account has no items, so the purchase
    // must replace them with 5 each rather than add to them, which would give 6, 7, 8 and 9.
    data().itemCounts = {1, 2, 3, 4};
    const int bulbs = data().bulbCount;
    WorldMapScene& map = openShop();
    ASSERT_TRUE(map.specialOnOffer());
    ASSERT_NE(map.specialSelling(), nullptr);
    EXPECT_EQ(map.specialSelling()->productKey, "WINTER");
    tap(map.shopButtons()[2].get());
    EXPECT_TRUE(map.specialPage()->isVisible());
    EXPECT_EQ(shownText(findNode(map.specialPage(), "textSpecialName")),
              data().text("WINTER_NAME"));
    // The period shown has to be the one from the server's settings, not the one in the baked
    // table.
    EXPECT_EQ(shownText(findNode(map.specialPage(), "textSpecialPeriod")),
              "(" + dayFromToday(-1) + " ~ " + dayFromToday(1) + ")");
    EXPECT_EQ(shownText(findNode(map.specialPage(), "textAfterPrice")),
              "5500" + data().text("WON"));
    tap(part(map.specialPage(), "button"));
    EXPECT_EQ(noticeText(map), data().text("PURCHASE_OK"));
    EXPECT_EQ(data().itemCounts, (std::vector<int>{5, 5, 5, 5}));  // the server's: it had none
    EXPECT_EQ(data().bulbCount, bulbs + 10);
}

TEST_F(MapShopTest, OutsideItsDatesThePackIsNotOfferedAndItsTabStaysOff) {
    // The offer ends one day from now, so three days put the server's clock past it. This has to
    // happen before the shop opens and the offer is decided.
    advanceServerDays(3);
    WorldMapScene& map = openShop();
    EXPECT_FALSE(map.specialOnOffer());
    kite::Widget* special = map.shopButtons()[2].get();
    EXPECT_FALSE(special->isEnabled());
    EXPECT_FALSE(special->isBright());
    // Switching tabs enables the ones that are not selected. Going back and forth checks that this
    // never brings the pack's tab back on.
    for (std::size_t tab : {1U, 0U, 1U}) {
        tap(map.shopButtons()[tab].get());
        EXPECT_FALSE(special->isEnabled()) << tab;
        EXPECT_FALSE(map.specialPage()->isVisible());
    }
    tap(special);
    EXPECT_FALSE(map.specialPage()->isVisible());
}

// What the server grants is its own shop table's, whatever counts a client sends.
TEST_F(MapShopTest, AForgedPurchaseGainsNothingOnTheServer) {
    // The request claims 99 of everything at a price of 1. The reply must show only what this
    // product holds in the server's table, three arrows, next to the five bulbs the guest already
    // had.
    const json forged = send("BUY_ITEM", {data().userId, "99", "99", "99", "99", "99",
                                          "quibo.item.arrow.3", "1", "ANDROID"});
    EXPECT_TRUE(forged.value("SUCCESS", false)) << forged;
    EXPECT_EQ(forged["ARROW_COUNT"], 3);
    EXPECT_EQ(forged["CLOCK_COUNT"], 0);
    EXPECT_EQ(forged["GLASSES_COUNT"], 0);
    EXPECT_EQ(forged["BOMB_COUNT"], 0);
    EXPECT_EQ(forged["BULB_COUNT"], 5);
    const json unknown = send("BUY_ITEM", {data().userId, "50", "50", "50", "50", "50",
                                           "quibo.everything", "0", "ANDROID"});
    // The default for a missing field is the failing value: true here, where a refusal is
    // expected, and false above, where success is.
    EXPECT_FALSE(unknown.value("SUCCESS", true)) << unknown;
    // Still three arrows: the refused request neither adds the claimed 50 nor takes back the
    // earlier purchase.
    EXPECT_EQ(unknown["ARROW_COUNT"], 3);
    EXPECT_EQ(unknown["BOMB_COUNT"], 0);
    EXPECT_EQ(unknown["BULB_COUNT"], 5);
}

// The baked shop table as the shop shows it: every item has packages (no more than the item
// detail has buttons), every bulb product a card, every product its texts in both languages,
// and the pack a discount and a readable offer period.
class BakedShopTest : public MapTest {};

TEST_F(BakedShopTest, EveryProductHasItsPlaceItsPicturesAndItsTexts) {
    startEngine();
    const std::filesystem::path root = QUIBO_RESOURCES_DIR;
    kite::Ptr<kite::Node> shop = kite::SceneReader::load("images/ui/popup_shop.csb");
    kite::Ptr<kite::Node> detail = kite::SceneReader::load("images/ui/nodeBuyItemDetail.csb");
    ASSERT_TRUE(shop && detail);
    // The number of package buttons in the detail's scene is the most packages one item may have,
    // so it is read from the file and not written here.
    const std::size_t buttons = findNode(detail.get(), "nodeButtons")->getChildren().size();
    std::vector<int> packages(kItemKinds, 0);
    std::size_t bulbs = 0;
    int packs = 0;
    for (const auto& product : data().sellingList) {
        SCOPED_TRACE(product->storeProductId);
        // Each product lists five amounts: the four items and then the bulbs at index 4.
        EXPECT_EQ(product->contents.size(), 5U);
        EXPECT_GT(product->price, 0);
        if (product->productKey == "BULB") {
            ++bulbs;
            EXPECT_GT(product->contents[4], 0);
            // Bulb products skip the text checks, since their cards are labelled with the shared
            // word for bulbs and a count.
            continue;
        }
        for (const char* language : {"kr", "en"}) {
            // This switches the language of the shared game data, so the lookups that follow read
            // the table just loaded.
            data().loadLanguage(language);
            for (const char* suffix : {"_NAME", "_EXPLAIN"}) {
                EXPECT_TRUE(data().localization.contains(product->productKey + suffix))
                    << language << suffix;
            }
        }
        // A product number within the item kinds marks a package of that item. Whatever is neither
        // this nor a bulb product is counted as a pack.
        if (product->productNo >= 0 && product->productNo < kItemKinds) {
            ++packages[static_cast<std::size_t>(product->productNo)];
            EXPECT_TRUE(std::filesystem::is_regular_file(
                root / ("images/ui/item_detail_" + std::to_string(product->productNo) + ".png")));
            continue;
        }
        ++packs;
        EXPECT_GT(product->priceBefore, product->price);
        // For the pack, unused6 holds the offer period as two dates joined by "~"; without the
        // separator the substrings below would mean nothing.
        const auto tilde = product->unused6.find('~');
        ASSERT_NE(tilde, std::string::npos) << "the pack's offer period";
        const std::string start = product->unused6.substr(0, tilde);
        const std::string end = product->unused6.substr(tilde + 1);
        EXPECT_EQ(start.size(), 10U);
        // With ten characters, year first and padded with zeros, comparing the dates as strings
        // gives the same order as the calendar.
        EXPECT_LE(start, end);
        // The launch season: the pack is on sale on the day the game came out.
        EXPECT_LE(start, "2026-12-25");
        EXPECT_GE(end, "2026-12-25");
    }
    for (int item = 0; item < kItemKinds; ++item) {
        // Every item needs at least one package, or its detail would open with nothing to buy, and
        // no more than the detail has buttons for.
        EXPECT_GE(packages[static_cast<std::size_t>(item)], 1) << item;
        EXPECT_LE(static_cast<std::size_t>(packages[static_cast<std::size_t>(item)]), buttons)
            << item;
    }
    kite::Node* bulbPage = findNode(shop.get(), "nodeBulbPage");
    EXPECT_GE(bulbs, 1U);
    // The match is exact in both directions: an extra product would have no card, and an extra
    // card would have nothing to sell.
    EXPECT_EQ(bulbPage->getChildren().size(), bulbs);
    EXPECT_EQ(packs, 1);
}

}  // namespace
}  // namespace quibo::testing

#endif
