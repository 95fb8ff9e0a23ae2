// Accounts: sign-up and log-in, the failed log-in delays, the auto-login pass code, guests.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "server_fixture.hpp"

namespace quibo::server::testing {
namespace {

using nlohmann::json;

// The fixture's default settings switch the shared pass code on, and the tests here that send
// kPassCode depend on that. NoPassCodeTest below replaces those defaults.
class AccountsTest : public ServerTest {};

TEST_F(AccountsTest, SignUpThenLogInReturnsTheSameRecord) {
    // Korean nickname of four characters (twelve bytes) and a password that holds '&' and ' '.
    const json signed_up = signUp("mina", "p& w1", "하늘바다", 3);
    ASSERT_TRUE(succeeded(signed_up)) << signed_up;
    EXPECT_EQ(signed_up["ID"], "mina");
    EXPECT_EQ(signed_up["NICKNAME"], "하늘바다");
    EXPECT_EQ(signed_up["AVATAR"], 3);
    EXPECT_EQ(signed_up["IS_GUEST"], false);
    EXPECT_EQ(signed_up["IS_PLAYED"], false);
    EXPECT_EQ(signed_up["BULB_COUNT"], 5);
    // BULB_TIME travels as text. A number -1 in the reply would not compare equal to it.
    EXPECT_EQ(signed_up["BULB_TIME"], "-1");
    EXPECT_EQ(signed_up["ITEM_COUNT"], json::array({0, 0, 0, 0}));
    // One entry per stage, for stages 1 to 100, so stage n sits at index n - 1.
    EXPECT_EQ(signed_up["STAR"].size(), 100U);

    const json logged_in = login("mina", "p& w1");
    ASSERT_TRUE(succeeded(logged_in)) << logged_in;
    EXPECT_EQ(logged_in["NICKNAME"], "하늘바다");
    // On the two check routes SUCCESS answers "is this name free?". A taken name gives false and
    // an unused one, such as "other" below, gives true.
    EXPECT_FALSE(ok("/id_check/?id=mina", "ID_CHECK")["SUCCESS"].get<bool>());
    EXPECT_FALSE(ok("/nickname_check/?nickname=" + encode("하늘바다"), "NICKNAME_CHECK")["SUCCESS"]
                     .get<bool>());
    EXPECT_TRUE(ok("/id_check/?id=other", "ID_CHECK")["SUCCESS"].get<bool>());
}

TEST_F(AccountsTest, TakenIdOrNicknameIsRefusedAndKeepsTheFirstAccount) {
    ASSERT_TRUE(succeeded(signUp("mina", "pass1", "first")));
    // Each of the two refused sign-ups clashes in one field only, first the ID and then the
    // nickname, so each uniqueness rule is tested by itself.
    EXPECT_FALSE(succeeded(signUp("mina", "pass2", "second")));
    EXPECT_FALSE(succeeded(signUp("other", "pass2", "first")));
    // If a refused sign-up had overwritten the stored password, pass1 would fail here and pass2
    // would work on the next line.
    EXPECT_TRUE(succeeded(login("mina", "pass1")));
    EXPECT_FALSE(succeeded(login("mina", "pass2")));
}

TEST_F(AccountsTest, PasswordIsNeverStoredOrLoggedInTheClear) {
    ASSERT_TRUE(succeeded(signUp("mina", "Zq7secr", "nick1")));
    ASSERT_TRUE(succeeded(login("mina", "Zq7secr")));
    EXPECT_EQ(server.log().find("Zq7secr"), std::string::npos);
    EXPECT_EQ(server.log().find(kPassCode), std::string::npos);
    // The server has to be down before its files are read, so that no write is still under way
    // during the search.
    ASSERT_EQ(server.terminate(), 0);
    // SQLite may keep recent pages in the -wal file instead of the main one, so both are searched.
    // A clean shutdown can remove that file; it then reads as empty and the search finds nothing.
    for (const char* file : {"db/server.db", "db/server.db-wal"}) {
        std::ifstream in(server.folder() / file, std::ios::binary);
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function called bytes instead of a string.
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("Zq7secr"), std::string::npos) << file;
    }
}

TEST_F(AccountsTest, WrongPasswordsAreRateLimitedWithGrowingDelays) {
    ASSERT_TRUE(succeeded(signUp("mina", "right", "nick1")));
    // The third failure starts the delay, but its own reply does not show it yet. RETRY_AFTER
    // first appears in the answer to the next attempt.
    for (int i = 0; i < 3; ++i) {
        const json refused = login("mina", "wrong");
        EXPECT_FALSE(succeeded(refused));
        EXPECT_FALSE(refused.contains("RETRY_AFTER")) << "the first failures are free";
    }
    // Now even the right password waits: 2 s after the third failure.
    json waiting = login("mina", "right");
    ASSERT_FALSE(succeeded(waiting));
    EXPECT_EQ(waiting["RETRY_AFTER"], 2);
    advanceClock(2);
    // The attempt made during the wait did not count as a failure. This one is the fourth, so the
    // delay goes from 2 s to 4 s; had the waiting attempt counted too, it would have reached 8 s.
    EXPECT_FALSE(succeeded(login("mina", "wrong")));
    waiting = login("mina", "right");
    EXPECT_EQ(waiting["RETRY_AFTER"], 4) << "each failure doubles the delay";
    // Moving the clock by exactly the announced delay is enough for the next password to be
    // checked.
    advanceClock(4);
    EXPECT_TRUE(succeeded(login("mina", "right"))) << "no permanent lock-out";
    // A success clears the record: three free attempts again.
    EXPECT_FALSE(login("mina", "wrong").contains("RETRY_AFTER"));
}

TEST_F(AccountsTest, OtherAccountsAreNotSlowedByOnesFailures) {
    ASSERT_TRUE(succeeded(signUp("mina", "right", "nick1")));
    ASSERT_TRUE(succeeded(signUp("joon", "right", "nick2")));
    // The first three failures start mina's delay, and the fourth attempt already falls within it.
    for (int i = 0; i < 4; ++i) {
        login("mina", "wrong");
    }
    EXPECT_FALSE(succeeded(login("mina", "right")));
    // The same test process sends this log-in, so the delay must belong to the account and not to
    // the caller.
    EXPECT_TRUE(succeeded(login("joon", "right")));
}

TEST_F(AccountsTest, PassCodeLogsInMembersAndGuestsButNoUnknownId) {
    ASSERT_TRUE(succeeded(signUp("mina", "right", "nick1")));
    const json member = login("mina", kPassCode);
    ASSERT_TRUE(succeeded(member));
    EXPECT_EQ(member["ID"], "mina");
    // The conversion to std::string copies the ID out before the temporary reply is destroyed.
    const std::string guestId = guest()["ID"];
    EXPECT_TRUE(succeeded(login(guestId, kPassCode)));
    // The pass code stands in for the password only. The ID must still belong to an existing
    // account.
    EXPECT_FALSE(succeeded(login("nobody", kPassCode)));
    EXPECT_FALSE(succeeded(login("mina", "Q8x!k2Zq"))) << "a near miss is a wrong password";
}

class NoPassCodeTest : public ServerTest {
  protected:
    // An explicit empty argument list takes the place of the defaults, which leaves the pass code
    // unset.
    NoPassCodeTest() : ServerTest({}) {}
};

TEST_F(NoPassCodeTest, WithoutThePassCodeSettingAutoLoginIsOff) {
    ASSERT_TRUE(succeeded(signUp("mina", "right", "nick1")));
    // This counts as one wrong password, below the three that start a delay, so the correct
    // password on the next line is not held up.
    EXPECT_FALSE(succeeded(login("mina", kPassCode)));
    EXPECT_TRUE(succeeded(login("mina", "right")));
    const std::string guestId = guest()["ID"];
    EXPECT_FALSE(succeeded(login(guestId, kPassCode))) << "a guest has no password to match";
    EXPECT_NE(server.log().find("auto-login pass code off"), std::string::npos);
}

TEST_F(AccountsTest, GuestJoinKeepsProgressUnderTheNewIdentity) {
    const json made = guest();
    ASSERT_TRUE(succeeded(made));
    EXPECT_EQ(made["IS_GUEST"], true);
    const std::string guestId = made["ID"];
    const std::string guestNick = made["NICKNAME"];
    // size() counts bytes, not characters. The nickname limit counts characters, which is why a
    // Korean nickname of twelve bytes is accepted elsewhere.
    EXPECT_EQ(guestNick.size(), 8U);
    // The guest's progress is built up here and checked after the join: one bulb spent leaves 5 -
    // 1 = 4, two stages cleared give STAGE_CLEAR 2 with 2 and 1 stars, and the single invention
    // comes from stage 1.
    ASSERT_TRUE(succeeded(ok("/use_bulb/?id=" + guestId, "USE_BULB")));
    ASSERT_TRUE(succeeded(stageClear(guestNick, 1, 1200, 2, 1)));
    ASSERT_TRUE(succeeded(stageClear(guestNick, 2, 800, 1)));

    const json joined =
        ok("/guest_join/?guestid=" + guestId + "&id=mina&passwd=" + encode("pw 12") +
               "&nickname=" + encode("별빛여행") + "&avatar=4",
           "GUEST_JOIN");
    ASSERT_TRUE(succeeded(joined)) << joined;
    EXPECT_EQ(joined["ID"], "mina");
    EXPECT_EQ(joined["NICKNAME"], "별빛여행");
    EXPECT_EQ(joined["AVATAR"], 4);

    // The join reply carries only the identity, so the progress is read from a log-in with the new
    // ID and password.
    const json member = login("mina", "pw 12");
    ASSERT_TRUE(succeeded(member)) << member;
    EXPECT_EQ(member["IS_GUEST"], false);
    EXPECT_EQ(member["STAGE_CLEAR"], 2);
    EXPECT_EQ(member["INVENTION_COUNT"], 1);
    EXPECT_EQ(member["IS_PLAYED"], true);
    EXPECT_EQ(member["BULB_COUNT"], 4);
    EXPECT_EQ(member["STAR"][0], 2);
    EXPECT_EQ(member["STAR"][1], 1);
    EXPECT_FALSE(succeeded(login(guestId, kPassCode))) << "the guest ID is gone";
    // The ranking shows the new nickname on the guest's old result.
    const json ranking = ok("/ranking/?nickname=" + encode("별빛여행") + "&stage=1", "RANKING");
    // A TOP_3 row is an array that begins with the nickname.
    EXPECT_EQ(ranking["TOP_3"][0][0], "별빛여행");
    // A member cannot join a second time.
    EXPECT_FALSE(
        succeeded(ok("/guest_join/?guestid=mina&id=mina2&passwd=pw123&nickname=nick9"
                     "&avatar=0",
                     "GUEST_JOIN")));
}

TEST_F(AccountsTest, GuestJoinWithTakenIdChangesNothing) {
    ASSERT_TRUE(succeeded(signUp("mina", "right", "nick1")));
    const json made = guest();
    const std::string guestId = made["ID"];
    const json refused =
        ok("/guest_join/?guestid=" + guestId + "&id=mina&passwd=pw123&nickname=nick2&avatar=0",
           "GUEST_JOIN");
    EXPECT_FALSE(succeeded(refused));
    // The refusal names the guest's own ID, not the requested one, and the two log-ins below show
    // that both accounts are as before.
    EXPECT_EQ(refused["ID"], guestId);
    EXPECT_TRUE(succeeded(login(guestId, kPassCode)));
    EXPECT_TRUE(succeeded(login("mina", "right")));
}

TEST_F(AccountsTest, ResetStartsThePlayerOverAndLeavesTheRankings) {
    const json made = guest();
    const std::string id = made["ID"];
    const std::string nick = made["NICKNAME"];
    ok("/use_bulb/?id=" + id, "USE_BULB");
    // Stars and an invention are set as well, so the zeros expected after the reset differ from
    // the values before it.
    stageClear(nick, 1, 500, 3, 1);
    // The reply type is SET_CLEAR although the route is called set_cleared.
    ok("/set_cleared/?id=" + id, "SET_CLEAR");
    EXPECT_EQ(record(id)["IS_CLEARED"], true);

    const json reset = ok("/user_reset/?id=" + id, "RESET");
    ASSERT_TRUE(succeeded(reset));
    EXPECT_EQ(reset["STAGE_CLEAR"], 0);
    EXPECT_EQ(reset["INVENTION_COUNT"], 0);
    EXPECT_EQ(reset["IS_PLAYED"], false);
    EXPECT_EQ(reset["IS_CLEARED"], false);
    EXPECT_EQ(reset["STAR"][0], 0);
    // The one bulb used above stays used: 5 - 1 = 4. A reset that refilled the bulbs would show 5.
    EXPECT_EQ(reset["BULB_COUNT"], 4) << "bulbs are not progress";
    const json ranking = ok("/ranking/?nickname=" + nick + "&stage=1", "RANKING");
    // This player had the only result for stage 1, so dropping it leaves both lists empty.
    EXPECT_TRUE(ranking["TOP_3"].empty());
    EXPECT_TRUE(ranking["NEAR"].empty());
}

}  // namespace
}  // namespace quibo::server::testing
