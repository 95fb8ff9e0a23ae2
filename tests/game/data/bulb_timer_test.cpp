/*
 * Checks the countdown that earns bulbs, from the server's reply to the request it sends back. A
 * test hands a JSON reply to parseBulbTime, which sets the count, the charge time and the clock
 * and may start the countdown, then steps the driver one second at a time. When the clock passes
 * zero a bulb is added and a request goes to /plus_bulb/, which the local test server counts. The
 * game data record holds the clock and must exist while the test reads it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_data.hpp"
#include "net/net_fixture.hpp"

namespace quibo::testing {
namespace {

using quibo::test::HttpReply;

// The countdown on the stepped clock: one step of 1.0 s is one tick.
class BulbTimerTest : public NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        server.route("POST", "/plus_bulb/", HttpReply::json(200, R"({"TYPE": "PLUS_BULB"})"));
        data = GameData::getInstance();
        // The space in the id shows that it is encoded in the request, as player%201.
        data->userId = "player 1";
    }

    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            driver().step(1.0F);
        }
    }
    // Builds a server reply as JSON text. A null time leaves BULB_TIME out altogether, which is
    // not the same case as an empty string.
    static std::string reply(int bulbs, const char* time, int charge = 300) {
        std::string text = R"({"TYPE": "USE_BULB", "SUCCESS": true, "BULB_COUNT": )" +
                           std::to_string(bulbs) + R"(, "BULB_CHARGE_SECOND": )" +
                           std::to_string(charge);
        if (time != nullptr) {
            text += std::string(R"(, "BULB_TIME": ")") + time + "\"";
        }
        return text + "}";
    }
    // Waits for requests still on their way before counting, so a late one is not missed.
    std::size_t plusBulbsArrived() {
        EXPECT_TRUE(settle());
        return server.countRequests("/plus_bulb/");
    }

    // Points at the shared record without owning it; a test that destroys the record sets this to
    // null.
    GameData* data = nullptr;
};

// 2:30 is 150 ticks away from 0:00, and reaching 0:00 earns nothing yet. Tick 151 passes zero,
// adds the bulb and restarts the clock from the charge time less that tick: 300 - 1 = 299 s, or
// 4:59.
TEST_F(BulbTimerTest, ThreeBulbsGainTheFourthWhenTheClockPassesZero) {
    data->parseBulbTime(reply(3, "2:30"));
    EXPECT_TRUE(data->isBulbThreadRunning());
    EXPECT_EQ(data->bulbClockText(), "2:30");
    tick();
    EXPECT_EQ(data->bulbClockText(), "2:29");
    tick(149);
    EXPECT_EQ(data->bulbClockText(), "0:00");
    EXPECT_EQ(data->bulbCount, 3);
    EXPECT_EQ(plusBulbsArrived(), 0U);

    tick();
    EXPECT_EQ(data->bulbCount, 4);
    EXPECT_EQ(data->bulbClock.minutes, 4);
    EXPECT_EQ(data->bulbClock.seconds, 59);
    EXPECT_TRUE(data->isBulbThreadRunning());
    ASSERT_EQ(plusBulbsArrived(), 1U);
    EXPECT_EQ(server.requests().back().target, "/plus_bulb/?id=player%201");
    EXPECT_TRUE(logged("1.000000 bulbtime = 4:59"));
}

// When the added bulb makes five, the countdown stops and the clock is not refilled. It keeps the
// value it had on passing zero, minutes -1 and seconds 59, and further ticks do not change it. The
// request for the fifth bulb is still sent.
TEST_F(BulbTimerTest, TheFifthBulbStopsTheCountdownAtMinusOneFiftyNine) {
    data->parseBulbTime(reply(4, "2:30"));
    tick(151);
    EXPECT_EQ(data->bulbCount, 5);
    EXPECT_EQ(data->bulbClock.minutes, -1);
    EXPECT_EQ(data->bulbClock.seconds, 59);
    EXPECT_FALSE(data->isBulbThreadRunning());
    tick(5);
    EXPECT_EQ(data->bulbClockText(), "-1:59");
    EXPECT_EQ(plusBulbsArrived(), 1U);
}

// The stop does not apply at seven bulbs: the first tick gives 0:00, the second adds a bulb and
// refills the clock from 600 s to 9:59.
TEST_F(BulbTimerTest, AboveTheCapABulbIsStillAddedAndTheCountdownGoesOn) {
    data->parseBulbTime(reply(6, "0:01", 600));
    tick(2);
    EXPECT_EQ(data->bulbCount, 7);
    EXPECT_EQ(data->bulbClockText(), "9:59");
    EXPECT_TRUE(data->isBulbThreadRunning());
    EXPECT_EQ(plusBulbsArrived(), 1U);
}

// A time of "-1" neither starts nor stops the countdown, yet the count and charge time in the same
// reply are taken over.
TEST_F(BulbTimerTest, MinusOneLeavesTheClockAndTheCountdownAsTheyWere) {
    data->bulbClock = {3, 10};
    data->parseBulbTime(reply(2, "-1", 420));
    EXPECT_FALSE(data->isBulbThreadRunning());
    EXPECT_EQ(data->bulbClockText(), "3:10");
    EXPECT_EQ(data->bulbCount, 2);
    EXPECT_EQ(data->bulbChargeSeconds, 420);

    // A running countdown carries on through a "-1" reply: three ticks from 1:00 give 0:57, and
    // one more gives 0:56.
    data->parseBulbTime(reply(2, "1:00"));
    tick(3);
    data->parseBulbTime(reply(2, "-1"));
    EXPECT_TRUE(data->isBulbThreadRunning());
    tick();
    EXPECT_EQ(data->bulbClockText(), "0:56");
}

// Unlike "-1", a reply with no time at all starts the countdown, from whatever the clock holds.
TEST_F(BulbTimerTest, WithoutATimeTheCountdownStartsFromTheClockAsItIs) {
    data->bulbClock = {1, 5};
    data->parseBulbTime(reply(1, nullptr));
    EXPECT_TRUE(data->isBulbThreadRunning());
    EXPECT_EQ(data->bulbClockText(), "1:05");
    tick();
    EXPECT_EQ(data->bulbClockText(), "1:04");
}

// Minutes are read first and seconds only after them. "7" sets the minutes and keeps 33 seconds,
// while "x:10" changes neither, because its minutes cannot be read. Spaces before a number are
// skipped.
TEST_F(BulbTimerTest, PartsTheTimeDoesNotSupplyKeepTheirValues) {
    struct Case {
        const char* time;
        BulbClock before;
        int minutes;
        int seconds;
    };
    const std::vector<Case> cases = {
        {"7", {3, 33}, 7, 33},     {"7:", {3, 33}, 7, 33}, {"4:07", {3, 33}, 4, 7},
        {" 12: 5", {0, 0}, 12, 5}, {"", {3, 33}, 3, 33},   {"x:10", {3, 33}, 3, 33},
    };
    for (const auto& c : cases) {
        data->bulbClock = c.before;
        data->parseBulbTime(reply(2, c.time));
        EXPECT_EQ(data->bulbClock.minutes, c.minutes) << c.time;
        EXPECT_EQ(data->bulbClock.seconds, c.seconds) << c.time;
    }
}

TEST_F(BulbTimerTest, AbsentMembersReadAsZeroAndABadReplyChangesNothing) {
    data->bulbCount = 3;
    data->bulbChargeSeconds = 300;
    // The "-1" keeps the countdown from starting, so the loop below can show that a bad reply does
    // not start it either.
    data->parseBulbTime(R"({"TYPE": "USE_BULB", "BULB_TIME": "-1"})");
    EXPECT_EQ(data->bulbCount, 0);
    EXPECT_EQ(data->bulbChargeSeconds, 0);

    data->bulbCount = 3;
    // The second text is cut off after a count of 1, so a parser that applied members before
    // reaching the error would change the 3.
    for (const char* bad : {"", "{\"BULB_COUNT\": 1", "[1, 2]", "null"}) {
        data->parseBulbTime(bad);
        EXPECT_EQ(data->bulbCount, 3) << bad;
        EXPECT_FALSE(data->isBulbThreadRunning()) << bad;
    }
}

// Three starts in all, but ten ticks must take off ten seconds. A second countdown running beside
// the first would take off twenty.
TEST_F(BulbTimerTest, StartingTwiceLeavesOneCountdownThatStopsOnRequest) {
    data->parseBulbTime(reply(2, "2:00"));
    data->startBulbThread();
    data->parseBulbTime(reply(2, "2:00"));
    tick(10);
    EXPECT_EQ(data->bulbClockText(), "1:50");
    data->stopBulbThread();
    tick(3);
    EXPECT_EQ(data->bulbClockText(), "1:50");
    EXPECT_FALSE(data->isBulbThreadRunning());
}

// The countdown does not belong to a scene, so replacing the running scene twice costs it no tick.
TEST_F(BulbTimerTest, TheCountdownRunsAcrossSceneChanges) {
    data->parseBulbTime(reply(2, "0:30"));
    driver().director().replaceScene(kite::Scene::create());
    tick(5);
    driver().director().replaceScene(kite::Scene::create());
    tick(5);
    EXPECT_EQ(data->bulbClockText(), "0:20");
}

TEST_F(BulbTimerTest, ARecordThatGoesTakesItsCountdownWithIt) {
    data->parseBulbTime(reply(2, "0:30"));
    GameData::destroyInstance();
    // The pointer would dangle once the record is destroyed.
    data = nullptr;
    tick(3);  // a tick into the freed record would be caught by the sanitizers
    EXPECT_EQ(server.countRequests("/plus_bulb/"), 0U);
}

}  // namespace
}  // namespace quibo::testing
