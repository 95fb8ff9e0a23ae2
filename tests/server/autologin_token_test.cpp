// The per-account auto-login token: issued with every log-in reply, good for its own account
// only, replaced by a password log-in, kept only as a digest and never logged.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <set>

#include "server_fixture.hpp"

namespace quibo::server::testing {
namespace {

using nlohmann::json;

// Without the shared pass code: the token must stand on its own.
class TokenTest : public ServerTest {
  protected:
    // The empty argument list leaves the shared pass code unset, so a log-in that succeeds without
    // the password can only be due to the token.
    TokenTest() : ServerTest({}) {}

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing
    // token marks the test as failed, and the test then goes on with an empty string.
    static std::string tokenOf(const json& reply) {
        EXPECT_TRUE(reply.contains("AUTOLOGIN_TOKEN")) << reply;
        return reply.value("AUTOLOGIN_TOKEN", "");
    }
};

// Collects the member names of a reply into a set. Comparing sets ignores the order and fails on a
// missing name as well as on an extra one.
std::set<std::string> keysOf(const json& body) {
    std::set<std::string> keys;
    for (const auto& [key, value] : body.items()) {
        keys.insert(key);
    }
    return keys;
}

// Reads the whole file unchanged, in binary mode. A file that cannot be opened gives an empty
// string, which matters for the -wal file that SQLite may remove on a clean shutdown.
std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(TokenTest, ATokenLogsInItsOwnAccountOnly) {
    const std::string mina = tokenOf(signUp("mina", "right", "nick1"));
    const std::string joon = tokenOf(signUp("joon", "right", "nick2"));
    // At six bits a character, 22 characters carry 132 bits, while 21 would carry only 126.
    ASSERT_GE(mina.size(), 22U) << "at least 128 bits as text";
    EXPECT_NE(mina, joon);

    const json back = login("mina", mina);
    ASSERT_TRUE(succeeded(back)) << back;
    EXPECT_EQ(back["ID"], "mina");
    // Unlike a password log-in, a token log-in does not issue a new token. The same one comes back
    // and can be used again, so it is not a single-use code.
    EXPECT_EQ(tokenOf(back), mina) << "a token log-in keeps the token";
    EXPECT_TRUE(succeeded(login("mina", mina))) << "and it keeps working";
    // Both tokens are valid, but each is tried on the other account. The token has to be matched
    // against the account named in the request, not merely found somewhere.
    EXPECT_FALSE(succeeded(login("joon", mina)));
    EXPECT_FALSE(succeeded(login("mina", joon)));
    EXPECT_TRUE(succeeded(login("joon", joon)));
}

TEST_F(TokenTest, APasswordLogInReplacesTheToken) {
    const std::string first = tokenOf(signUp("mina", "right", "nick1"));
    // An account has one valid token at a time: this log-in issues the second and thereby ends the
    // first.
    const json again = login("mina", "right");
    ASSERT_TRUE(succeeded(again));
    const std::string second = tokenOf(again);
    EXPECT_NE(second, first);
    EXPECT_FALSE(succeeded(login("mina", first))) << "the old token stops working";
    EXPECT_TRUE(succeeded(login("mina", second)));

    // A failed password log-in changes nothing.
    EXPECT_FALSE(succeeded(login("mina", "wrong")));
    // The refusal must not hand out a token, and the next line shows that the failures did not
    // replace the current one either.
    EXPECT_FALSE(login("mina", "wrong").contains("AUTOLOGIN_TOKEN"));
    EXPECT_TRUE(succeeded(login("mina", second)));
}

TEST_F(TokenTest, ForgedOrAlteredTokensAreRefused) {
    const std::string token = tokenOf(signUp("mina", "right", "nick1"));
    std::string flipped = token;
    // Picks 'B' when the character is already 'A' and 'A' otherwise, so the altered token always
    // differs from the real one.
    flipped[5] = flipped[5] == 'A' ? 'B' : 'A';
    // One changed character, one character short, one too many, the right length with filler, and
    // a bare prefix. Accepting a partial match would let some of these in.
    const std::string forged[] = {
        flipped,
        token.substr(0, token.size() - 1),
        token + "A",
        std::string(token.size(), 'A'),
        token.substr(0, 8),
    };
    // Five failures in a row go past the three free ones. Without the clock step the later
    // attempts could be refused for the delay and say nothing about the token check. The delays
    // reach 2, 4 and 8 s, far below the 1000 s added each time.
    for (const std::string& attempt : forged) {
        EXPECT_FALSE(succeeded(login("mina", attempt))) << attempt;
        advanceClock(1000);  // keep the failed-log-in delay out of the way
    }
    EXPECT_TRUE(succeeded(login("mina", token)));
}

TEST_F(TokenTest, ATokenIsNotHeldUpByAStrangersFailedPasswords) {
    const std::string token = tokenOf(signUp("mina", "right", "nick1"));
    // The third failure starts a delay of 2 s, and the remaining attempts fall within it.
    for (int i = 0; i < 5; ++i) {
        login("mina", "wrong");
    }
    ASSERT_FALSE(succeeded(login("mina", "right"))) << "the password now waits";
    // The token is accepted while the password delay is still running, so failed passwords cannot
    // keep out a client that holds the token.
    EXPECT_TRUE(succeeded(login("mina", token)));
}

TEST_F(TokenTest, GuestsComeBackWithTheirTokenAndJoiningStartsANewOne) {
    const json made = guest();
    ASSERT_TRUE(succeeded(made));
    const std::string guestId = made["ID"];
    const std::string guestToken = tokenOf(made);
    // A guest has no password, so with the pass code off the token is the only way back into the
    // account.
    EXPECT_EQ(login(guestId, guestToken)["ID"], guestId);

    const json joined =
        ok("/guest_join/?guestid=" + guestId + "&id=mina&passwd=right&nickname=" + "nick1&avatar=2",
           "GUEST_JOIN");
    ASSERT_TRUE(succeeded(joined)) << joined;
    const std::string memberToken = tokenOf(joined);
    EXPECT_NE(memberToken, guestToken);
    // The guest token is tried with the new ID because the join ended the old one. It must not
    // carry over to the member.
    EXPECT_FALSE(succeeded(login("mina", guestToken)));
    EXPECT_TRUE(succeeded(login("mina", memberToken)));
}

TEST_F(TokenTest, TheRepliesKeepEveryMemberAndAddTheToken) {
    // The exact members of a full record reply. Sign-up, both kinds of log-in and the guest reply
    // must all match it, so adding or dropping a member in the server means changing this set too.
    const std::set<std::string> record{
        "TYPE", "SUCCESS",     "ITEM_COUNT",         "AVATAR",          "BULB_COUNT",   "NICKNAME",
        "ID",   "STAGE_CLEAR", "INVENTION_COUNT",    "IS_PLAYED",       "IS_CLEARED",   "IS_GUEST",
        "STAR", "BULB_TIME",   "BULB_CHARGE_SECOND", "AUTOLOGIN_TOKEN", "SESSION_TOKEN"};
    EXPECT_EQ(keysOf(signUp("mina", "right", "nick1")), record);
    const json loggedIn = login("mina", "right");
    EXPECT_EQ(keysOf(loggedIn), record);
    EXPECT_EQ(keysOf(login("mina", loggedIn["AUTOLOGIN_TOKEN"])), record) << "token log-in";
    const json made = guest();
    EXPECT_EQ(keysOf(made), record);
    const json joined = ok("/guest_join/?guestid=" + made["ID"].get<std::string>() +
                               "&id=joon&passwd=right&nickname=nick2&avatar=2",
                           "GUEST_JOIN");
    // The join reply is shorter: identity and tokens, but no progress, items or bulbs.
    EXPECT_EQ(keysOf(joined), (std::set<std::string>{"TYPE", "SUCCESS", "ID", "NICKNAME", "AVATAR",
                                                     "AUTOLOGIN_TOKEN", "SESSION_TOKEN"}));
    // Replies that never carried a record carry no token either.
    EXPECT_FALSE(ok("/user_reset/?id=mina", "RESET").contains("AUTOLOGIN_TOKEN"));
    EXPECT_FALSE(ok("/use_bulb/?id=mina", "USE_BULB").contains("AUTOLOGIN_TOKEN"));
}

TEST_F(TokenTest, TheTokenIsInNoLogLineAndNotStoredInTheClear) {
    // Gathers tokens from a sign-up, a password log-in and a guest. The first is already replaced
    // by the second when the files are read, and even a replaced token must not be found there.
    std::vector<std::string> tokens{tokenOf(signUp("mina", "right", "nick1"))};
    tokens.push_back(tokenOf(login("mina", "right")));
    // Sends a token as the password, so that it also passes through request logging.
    login("mina", tokens.back());
    tokens.push_back(tokenOf(guest()));
    const std::string log = server.log();
    // Without this check an empty log would pass the searches below and prove nothing.
    ASSERT_NE(log.find("/login"), std::string::npos) << "the access log is on";
    ASSERT_EQ(server.terminate(), 0);
    for (const std::string& token : tokens) {
        EXPECT_EQ(log.find(token), std::string::npos) << token;
        for (const char* file : {"db/server.db", "db/server.db-wal"}) {
            EXPECT_EQ(fileBytes(server.folder() / file).find(token), std::string::npos) << file;
        }
    }
}

TEST_F(TokenTest, TheTokenOutlivesARestart) {
    const std::string token = tokenOf(signUp("mina", "right", "nick1"));
    // The restart uses the same folder, so whatever the token check needs must have been saved
    // there and not only held in memory.
    ASSERT_EQ(server.terminate(), 0);
    ASSERT_TRUE(server.start()) << server.log();
    EXPECT_TRUE(succeeded(login("mina", token)));
}

// A database written before tokens existed: the migration adds the column, the accounts stay,
// and their first password log-in issues a token.
TEST(TokenMigrationTest, AnOlderDatabaseGainsTokens) {
    // The server is created directly, without the fixture, because the old database has to be in
    // place before start().
    ServerProcess server;
    // SQLite creates a missing database file but not a missing folder.
    std::filesystem::create_directories(server.folder() / "db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((server.folder() / "db/server.db").c_str(), &db), SQLITE_OK);
    // The INSERT names no columns, so its 17 values follow the order of CREATE TABLE: item_arrow
    // is 7, stages_cleared is 3 and is_guest is 1. The user_version of 1 marks the file as older
    // than the version 2 expected in the log.
    const char* oldSchema =
        "CREATE TABLE accounts (id INTEGER PRIMARY KEY, login_id TEXT NOT NULL UNIQUE, "
        "nickname TEXT NOT NULL UNIQUE, avatar INTEGER NOT NULL, is_guest INTEGER NOT NULL, "
        "password_hash TEXT NOT NULL, bulb_count INTEGER NOT NULL, bulb_since INTEGER NOT NULL, "
        "item_arrow INTEGER NOT NULL, item_clock INTEGER NOT NULL, item_glasses INTEGER NOT "
        "NULL, item_bomb INTEGER NOT NULL, stages_cleared INTEGER NOT NULL, invention_count "
        "INTEGER NOT NULL, is_played INTEGER NOT NULL, is_cleared INTEGER NOT NULL, created_at "
        "INTEGER NOT NULL);"
        "CREATE TABLE stage_results (account_id INTEGER NOT NULL REFERENCES accounts(id) ON "
        "DELETE CASCADE, stage INTEGER NOT NULL CHECK (stage BETWEEN 1 AND 100), best_score "
        "INTEGER NOT NULL, stars INTEGER NOT NULL CHECK (stars BETWEEN 0 AND 3), reached_seq "
        "INTEGER NOT NULL, PRIMARY KEY (account_id, stage)) WITHOUT ROWID;"
        "INSERT INTO accounts VALUES (1, 'Gold1234', 'Gnick123', 0, 1, '', 5, 0, 7, 0, 0, 0, 3, "
        "0, 1, 0, 0);"
        "PRAGMA user_version=1;";
    ASSERT_EQ(sqlite3_exec(db, oldSchema, nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the start, so the server does not share the file with this connection.
    sqlite3_close(db);

    ASSERT_TRUE(server.start()) << server.log();
    EXPECT_NE(server.log().find("migrated to version 2"), std::string::npos) << server.log();
    const Answer refused = server.call("/login/?id=Gold1234&passwd=" + std::string(43, 'A'));
    EXPECT_FALSE(succeeded(refused.body)) << "an empty digest matches nothing";
    // For this guest the join issues the first token, which the log-in below then uses.
    const Answer joined =
        server.call("/guest_join/?guestid=Gold1234&id=mina&passwd=right&nickname=nick1&avatar=1");
    ASSERT_TRUE(succeeded(joined.body)) << joined.text;
    const Answer back = server.call("/login/?id=mina&passwd=" +
                                    encode(joined.body["AUTOLOGIN_TOKEN"].get<std::string>()));
    ASSERT_TRUE(succeeded(back.body)) << back.text;
    // The 7 and the 3 come from the inserted row, so they have survived both the migration and the
    // join.
    EXPECT_EQ(back.body["ITEM_COUNT"][0], 7);
    EXPECT_EQ(back.body["STAGE_CLEAR"], 3);
}

}  // namespace
}  // namespace quibo::server::testing
