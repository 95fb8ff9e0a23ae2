// Only a player's own session reads or changes their account, and only a paid-for play
// brings a stage result or a prize.

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "server_fixture.hpp"

namespace quibo::server::testing {
namespace {

using nlohmann::json;

// Runs a real server with its trusted network off and sends it HTTP requests that carry a session
// token or none, then judges the status and the JSON reply. SessionTest asks who may act on an
// account; PlayTest keeps one signed-up player's session and follows the order that a result
// needs: a bulb spent, a clear accepted, then one prize. LoginLimitTest and RateLimitTest leave
// sessions aside and vary the loopback address that a request comes from. Long waits are made by
// moving the server's test clock, so sessions, plays and limits run out without real waiting.
class SessionTest : public ServerTest {
  protected:
    // These flags take the place of the fixture's default ones, the pass code among them, so
    // record() has nothing to log in with here and recordOf() goes by the password instead.
    SessionTest() : ServerTest({"--trusted-network", "off"}) {}

    // The account's record as its owner's password log-in shows it, without the tokens.
    json recordOf(const std::string& id, const std::string& password) {
        // This is a log-in of its own and hands out new tokens. They must go from the copy, or two
        // records of an unchanged account would differ when compared.
        json body = login(id, password);
        body.erase("AUTOLOGIN_TOKEN");
        body.erase("SESSION_TOKEN");
        return body;
    }
    // Unlike ok(), this expects no particular status, so a test can look into a 401. An empty
    // session sends no Authorization header at all.
    Answer as(const std::string& session, const std::string& pathAndQuery,
              const std::string& from = {}) {
        return server.callAs(pathAndQuery, session, from);
    }
};

// A reply without a token gives an empty string, which as() would send as a request without a
// session; hence the length checks where a test depends on a real token.
std::string sessionOf(const json& reply) {
    return reply.value("SESSION_TOKEN", "");
}

TEST_F(SessionTest, OnlyTheAccountsOwnSessionReadsOrChangesIt) {
    const std::string expired = sessionOf(signUp("mina", "right", "nick1"));
    ASSERT_EQ(expired.size(), 43u);
    advanceClock(31 * 86400);  // unused for longer than a session lives
    // Both live sessions are made after the clock has moved. Made before it, they would have ended
    // together with the first one, and the owner's requests below would fail.
    const std::string own = sessionOf(login("mina", "right"));
    const std::string others = sessionOf(signUp("joon", "right", "nick2"));
    const std::string forged = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    // The type is what the reply must name in TYPE, even when the request is refused.
    struct Case {
        const char* type;
        std::string request;
    };
    // In this order the owner's own requests make a whole play: a bulb opens it, the clear
    // closes it, the prize follows.
    const Case cases[] = {
        {"RANKING", "/ranking/?nickname=nick1&stage=1"},
        {"USE_BULB", "/use_bulb/?id=mina"},
        {"STAGE_CLEAR", "/stage_clear/?nickname=nick1&stage=1&score=3000&star=2&invention=0"},
        {"PLUS_ITEM", "/plus_item/?id=mina&item=item_arrow"},
        {"USE_ITEM", "/use_item/?id=mina&item=item_arrow"},
        {"PLUS_BULB", "/plus_bulb/?id=mina"},
        {"BUY_ITEM",
         "/buy_item/?id=mina&item_arrow=0&item_clock=0&item_glasses=0&item_bomb=0"
         "&bulb=0&product_id=arrow_5&price=1.00&device=ANDROID"},
        {"SET_CLEAR", "/set_cleared/?id=mina"},
        {"RESET", "/user_reset/?id=mina"},
    };
    // Each round lets the strangers try first and the owner last, and the owner's success prepares
    // the next row: the bulb opens the play that STAGE_CLEAR closes, and USE_ITEM spends the arrow
    // that PLUS_ITEM has just given. Moving a row can make the owner's own request fail.
    for (const Case& c : cases) {
        // Taken anew in each round, because the owner's request at the end of the round before may
        // have changed the record.
        const json before = recordOf("mina", "right");
        // Four kinds of caller: no token, one that no reply handed out, one that has run out, and
        // a live one that belongs to another player.
        for (const std::string& session : {std::string(), forged, expired, others}) {
            const Answer refused = as(session, c.request);
            EXPECT_EQ(refused.status, 401) << c.type << " with '" << session << "'";
            EXPECT_EQ(refused.body.value("TYPE", ""), c.type) << refused.text;
            EXPECT_FALSE(succeeded(refused.body)) << refused.text;
            EXPECT_FALSE(refused.body.contains("ITEM_COUNT")) << "nothing read: " << refused.text;
        }
        // Reading the record logs in again with the password. The owner's earlier session must
        // outlast these log-ins, since it is used right after.
        EXPECT_EQ(recordOf("mina", "right"), before) << c.type << " changed by a stranger";
        const Answer allowed = as(own, c.request);
        EXPECT_EQ(allowed.status, 200) << c.type;
        EXPECT_TRUE(succeeded(allowed.body)) << c.type << ": " << allowed.text;
    }
    // The rounds above cleared a stage and set the cleared flag, so a zero and a false here show
    // that the reset really took both back.
    const json after = recordOf("mina", "right");
    EXPECT_EQ(after["STAGE_CLEAR"], 0) << "reset by the owner at the end";
    EXPECT_EQ(after["IS_CLEARED"], false);
}

TEST_F(SessionTest, ASessionLastsWhileItIsUsed) {
    const std::string session = sessionOf(signUp("mina", "right", "nick1"));
    // Each use has to start the session's time afresh. With a life counted from sign-up, day 20
    // would pass and day 40 would already fail.
    for (int day = 0; day < 4; ++day) {
        advanceClock(20 * 86400);  // 80 days in all, never 30 without a use
        EXPECT_EQ(as(session, "/plus_bulb/?id=mina").status, 200) << "day " << (day + 1) * 20;
    }
    // The last use was on day 80, so this is day 110: a gap of 30 days is already too long, where
    // the gaps of 20 were not.
    advanceClock(30 * 86400);
    EXPECT_EQ(as(session, "/plus_bulb/?id=mina").status, 401);
}

TEST_F(SessionTest, SessionsOutliveARestart) {
    const std::string session = sessionOf(signUp("mina", "right", "nick1"));
    // An exit status of 0 means that the server ended by itself on the signal. The next start uses
    // the same folder and database, which is where the session has to come from.
    ASSERT_EQ(server.terminate(), 0);
    ASSERT_TRUE(server.start()) << server.log();
    EXPECT_EQ(as(session, "/plus_bulb/?id=mina").status, 200);
}

TEST_F(SessionTest, OnlyTheGuestsOwnSessionJoinsIt) {
    const json made = guest();
    const std::string guestId = made["ID"];
    const std::string expired = sessionOf(made);
    advanceClock(31 * 86400);  // the guest's first session ends unused
    // A guest has no password of their own choosing; the auto-login token goes in its place and
    // brings a second, live session for the same guest.
    const json back = login(guestId, made["AUTOLOGIN_TOKEN"]);
    const std::string own = sessionOf(back);
    ASSERT_EQ(own.size(), 43u) << back;
    const std::string stranger = sessionOf(signUp("joon", "right", "nick2"));
    const std::string forged = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    // The request is the same for all callers below, so the session alone decides whether the
    // guest becomes a member.
    const std::string join =
        "/guest_join/?guestid=" + guestId + "&id=mina&passwd=right&nickname=nick1&avatar=1";
    for (const std::string& session : {std::string(), forged, expired, stranger}) {
        const Answer refused = as(session, join);
        EXPECT_EQ(refused.status, 401) << "with '" << session << "': " << refused.text;
        EXPECT_EQ(refused.body.value("TYPE", ""), "GUEST_JOIN") << refused.text;
        EXPECT_FALSE(refused.body.contains("ID")) << refused.text;
    }
    // The token from the first guest log-in is used here a second time, so logging in with it must
    // not have used it up.
    EXPECT_EQ(login(guestId, made["AUTOLOGIN_TOKEN"])["ID"], guestId) << "still the guest's";
    // A failed log-in is still answered with status 200, which login() checks; SUCCESS alone tells
    // that there is no such member.
    EXPECT_FALSE(succeeded(login("mina", "right"))) << "no member was made";
    // The owner comes last because a join that succeeds ends the guest account, and the refusals
    // before it could then no longer be told from a missing guest.
    const Answer joined = as(own, join);
    EXPECT_TRUE(succeeded(joined.body)) << joined.text;
    EXPECT_EQ(joined.body.value("ID", ""), "mina");
    // The session goes on under the new identity.
    EXPECT_EQ(as(own, "/use_bulb/?id=mina").status, 200);
}

// Naming an account that does not exist answers exactly as naming someone else's: a session
// tells nobody which IDs and nicknames are taken.
TEST_F(SessionTest, AnUnknownAccountAnswersAsAnotherPlayers) {
    // One live session makes all the requests, so the two replies of a pair can differ only
    // through the account that is named.
    const std::string session = sessionOf(signUp("mina", "right", "nick1"));
    signUp("joon", "right", "nick2");
    struct Case {
        const char* type;
        std::string taken;
        std::string unknown;
    };
    const Case cases[] = {
        {"USE_BULB", "/use_bulb/?id=joon", "/use_bulb/?id=nobody"},
        {"PLUS_BULB", "/plus_bulb/?id=joon", "/plus_bulb/?id=nobody"},
        {"USE_ITEM", "/use_item/?id=joon&item=item_bomb", "/use_item/?id=nobody&item=item_bomb"},
        {"PLUS_ITEM", "/plus_item/?id=joon&item=item_bomb", "/plus_item/?id=nobody&item=item_bomb"},
        {"RESET", "/user_reset/?id=joon", "/user_reset/?id=nobody"},
        {"SET_CLEAR", "/set_cleared/?id=joon", "/set_cleared/?id=nobody"},
        {"STAGE_CLEAR", "/stage_clear/?nickname=nick2&stage=1&score=1600&star=1&invention=0",
         "/stage_clear/?nickname=nobody&stage=1&score=1600&star=1&invention=0"},
        {"RANKING", "/ranking/?nickname=nick2&stage=1", "/ranking/?nickname=nobody&stage=1"},
    };
    for (const Case& c : cases) {
        const Answer taken = as(session, c.taken);
        const Answer unknown = as(session, c.unknown);
        EXPECT_EQ(taken.status, 401) << c.type << ": " << taken.text;
        EXPECT_EQ(unknown.status, taken.status) << c.type;
        // The whole body is compared, not just SUCCESS. A reply that repeated the requested name,
        // or gave a reason of its own for a missing account, would fail here.
        EXPECT_EQ(unknown.body, taken.body) << c.type;
    }
}

class PlayTest : public SessionTest {
  protected:
    void SetUp() override {
        // The base starts the server and has to come first; the sign-up needs its port.
        SessionTest::SetUp();
        session = sessionOf(signUp("mina", "right", "nick1"));
    }
    // Returns the body without looking at the status, since many callers expect a refusal. The
    // player is named by nickname here but by ID in the bulb and item requests, and both must
    // belong to the session.
    json clear(int stage, long long score, int stars, int invention = 0) {
        return as(session, "/stage_clear/?nickname=nick1&stage=" + std::to_string(stage) +
                               "&score=" + std::to_string(score) + "&star=" +
                               std::to_string(stars) + "&invention=" + std::to_string(invention))
            .body;
    }
    bool useBulb() { return succeeded(as(session, "/use_bulb/?id=mina").body); }

    std::string session;
};

TEST_F(PlayTest, AResultNeedsAPaidPlayThatCouldReachIt) {
    // The same result is accepted further down once a bulb is spent, so the missing play is the
    // one reason for this refusal.
    EXPECT_FALSE(succeeded(clear(1, 3000, 2))) << "no bulb spent";
    ASSERT_TRUE(useBulb());
    // The first stage: star scores 1500, 3000, 4500, a limit of 25 moves, no invention.
    struct Case {
        const char* what;
        int stage;
        long long score;
        int stars;
        int invention;
    };
    // Traced with the star scores above: 1600 lies between 1500 and 3000 and earns one star, not
    // three; 4600 is past 4500 and earns three, not one. 500,000,000 is far above 25 moves at
    // 5,000 points, which is 125,000. Stage 3 is closed because nothing has been cleared yet.
    const Case forged[] = {
        {"a score no play reaches", 1, 500'000'000, 3, 0},
        {"more stars than the score earns", 1, 1600, 3, 0},
        {"fewer stars than the score earns", 1, 4600, 1, 0},
        {"a stage not open", 3, 3000, 2, 0},
        {"an invention the stage does not give", 1, 3000, 2, 1},
    };
    // All five go against the same open play. A refusal must not use it up, or the honest result
    // after the loop would fail.
    for (const Case& c : forged) {
        const json refused = clear(c.stage, c.score, c.stars, c.invention);
        EXPECT_FALSE(succeeded(refused)) << c.what << ": " << refused;
    }
    EXPECT_EQ(recordOf("mina", "right")["STAGE_CLEAR"], 0) << "nothing counted";
    const json cleared = clear(1, 3000, 2);
    EXPECT_TRUE(succeeded(cleared)) << "the refusals left the play open: " << cleared;
    EXPECT_EQ(cleared["STAGE_CLEAR"], 1);
    // The clear of stage 1 has opened stage 2, so this is not the refusal of a closed stage: the
    // bulb's play is gone.
    EXPECT_FALSE(succeeded(clear(2, 3000, 2))) << "one result per bulb";
    // STAR counts from zero, so stage 1 is entry 0.
    EXPECT_EQ(recordOf("mina", "right")["STAR"][0], 2);
}

TEST_F(PlayTest, TheInventionCountsWhereTheStagesStoryGivesOne) {
    // 7000 earns three stars on each of the first nine stages, 4500 two on the tenth; the
    // closing stories of the fifth and the tenth stage give the first land's two inventions,
    // no other stage gives any.
    int inventions = 0;
    // The stages have to be played in order, as each clear opens the next one.
    for (int stage = 1; stage <= 10; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const int score = stage == 10 ? 4500 : 7000;
        const int stars = stage == 10 ? 2 : 3;
        ASSERT_TRUE(useBulb());
        if (stage == 5 || stage == 10) {
            const json given = clear(stage, score, stars, 1);
            EXPECT_TRUE(succeeded(given)) << given;
            // The count is raised before the comparison, so the reply must already include the new
            // invention: 1 after stage 5 and 2 after stage 10.
            EXPECT_EQ(given["INVENTION_COUNT"], ++inventions);
        } else {
            // Where no invention is due, claiming one refuses the whole result, not just the
            // invention. The play stays open, and the same score without the claim is then
            // accepted.
            EXPECT_FALSE(succeeded(clear(stage, score, stars, 1)));
            ASSERT_TRUE(succeeded(clear(stage, score, stars)));
        }
        // A bulb takes five minutes, so the 300 seconds give back the one this round spent, and
        // ten plays do not run out of bulbs.
        advanceClock(300);  // a bulb comes back
    }
    EXPECT_EQ(inventions, 2);
}

// A play may score 5,000 points a turn: its moves, or one a second on a time stage. The best
// of thirty greedy plays of each stage in the game's own stage scene (quibo_play_scores) is
// accepted; on these stages it reaches under a sixth of the bound.
TEST_F(PlayTest, AScoreBeyondWhatThePlayAllowsIsRefused) {
    struct Case {
        const char* what;
        int stage;
        long long bestMeasured;
        int stars;  // what that score earns
        long long bound;
    };
    // The bound is the turns times 5,000: 25 moves give 125,000, 20 give 100,000, 28 give 140,000,
    // and 90 seconds count as 90 turns, which give 450,000.
    const Case cases[] = {
        {"25 moves", 1, 12750, 3, 125'000}, {"25 moves", 2, 12660, 3, 125'000},
        {"20 moves", 3, 15450, 3, 100'000}, {"25 moves", 4, 5280, 2, 125'000},
        {"28 moves", 5, 20080, 3, 140'000}, {"90 seconds", 6, 10540, 3, 450'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stage ") + std::to_string(c.stage) + ", " + c.what);
        ASSERT_TRUE(useBulb());
        // One point over the bound pins the exact edge; the other two are far above it, the last
        // still within a signed 32-bit number.
        for (const long long forged : {c.bound + 1, 10 * c.bound, 2'000'000'000LL}) {
            const json refused = clear(c.stage, forged, 3);
            EXPECT_FALSE(succeeded(refused)) << forged << ": " << refused;
        }
        // Sent to the same play that has just refused three scores, with the stars this score
        // earns, so nothing but the score has to change for it to pass.
        const json real = clear(c.stage, c.bestMeasured, c.stars);
        EXPECT_TRUE(succeeded(real)) << real;
        advanceClock(300);  // a bulb comes back
    }
    EXPECT_EQ(recordOf("mina", "right")["STAGE_CLEAR"], 6);
}

TEST_F(PlayTest, ItemsUsedInThePlayRaiseItsBound) {
    const auto use = [this](const char* item) {
        return succeeded(as(session, std::string("/use_item/?id=mina&item=") + item).body);
    };
    // The pack puts 20 of each item and 20 bulbs in stock. Owning them changes no bound; that
    // takes a use during a play.
    ASSERT_TRUE(succeeded(as(session,
                             "/buy_item/?id=mina&item_arrow=0&item_clock=0"
                             "&item_glasses=0&item_bomb=0&bulb=0&product_id=pack_all"
                             "&price=99.00&device=ANDROID")
                              .body));
    ASSERT_TRUE(use("item_clock")) << "before the play: it counts for none";
    ASSERT_TRUE(useBulb());
    // 25 moves at 5,000 give 125,000. Had the clock used before the bulb counted, the bound would
    // be 28 turns and this score would pass.
    EXPECT_FALSE(succeeded(clear(1, 125'001, 3)));
    // 25 moves; a clock adds 3, an arrow 5 (doubled), the glasses a skill (10), a bomb 2.
    for (const char* item : {"item_clock", "item_arrow", "item_glasses", "item_bomb"}) {
        ASSERT_TRUE(use(item)) << item;
    }
    // The turns add up as 25 + 3 + 5 + 10 + 2 = 45, and 45 times 5,000 is 225,000; one point more
    // is refused and the play stays open for the exact bound.
    EXPECT_FALSE(succeeded(clear(1, 225'001, 3)));
    EXPECT_TRUE(succeeded(clear(1, 225'000, 3))) << "45 turns at 5,000";
    ASSERT_TRUE(use("item_clock")) << "after the play: it counts for none";
    // This play is of a stage already cleared, and with a lower score than before; both are
    // allowed. Neither the four items of the last play nor the clock used between the two may
    // carry over.
    ASSERT_TRUE(useBulb());
    EXPECT_FALSE(succeeded(clear(1, 125'001, 3))) << "a new play starts from the stage's own";
    EXPECT_TRUE(succeeded(clear(1, 125'000, 3)));
}

// A restart between a bulb and its clear, or between a clear and its prize, loses nothing.
TEST_F(PlayTest, APlayOutlivesARestart) {
    const std::string prize = "/plus_item/?id=mina&item=item_bomb";
    ASSERT_TRUE(useBulb());
    // Buying after the bulb shows that a purchase during a play adds nothing by itself: of the
    // whole pack, only the one clock used next may raise the bound.
    ASSERT_TRUE(succeeded(as(session,
                             "/buy_item/?id=mina&item_arrow=0&item_clock=0"
                             "&item_glasses=0&item_bomb=0&bulb=0&product_id=pack_all"
                             "&price=99.00&device=ANDROID")
                              .body));
    ASSERT_TRUE(succeeded(as(session, "/use_item/?id=mina&item=item_clock").body));
    ASSERT_EQ(server.terminate(), 0);
    ASSERT_TRUE(server.start()) << server.log();
    // The bound is 25 + 3 = 28 turns, or 140,000. Accepting exactly that shows that the clock's
    // use was kept over the restart, and refusing one point more shows that it was not counted
    // twice.
    EXPECT_FALSE(succeeded(clear(1, 140'001, 3))) << "the clock counts, nothing more";
    const json cleared = clear(1, 140'000, 3);
    EXPECT_TRUE(succeeded(cleared)) << cleared;
    // The second stop comes between the clear and its prize, so two facts must be kept: the play
    // is closed, and its prize is still to be taken. The third stop does the same for a prize
    // already taken.
    ASSERT_EQ(server.terminate(), 0);
    ASSERT_TRUE(server.start()) << server.log();
    EXPECT_FALSE(succeeded(clear(2, 3000, 2))) << "the clear closed the ticket for good";
    EXPECT_TRUE(succeeded(as(session, prize).body)) << "the prize is still due";
    ASSERT_EQ(server.terminate(), 0);
    ASSERT_TRUE(server.start()) << server.log();
    EXPECT_FALSE(succeeded(as(session, prize).body)) << "and taken only once";
}

// A crash loses only the plays in progress; a play kept by an earlier stop and finished since
// never comes back.
TEST_F(PlayTest, ACrashBringsNoFinishedPlayBack) {
    ASSERT_TRUE(useBulb());
    // A clean stop with the play open makes the server keep it on disk. That kept copy is what
    // must not return after the crash below.
    ASSERT_EQ(server.terminate(), 0);
    ASSERT_TRUE(server.start()) << server.log();
    ASSERT_TRUE(succeeded(clear(1, 3000, 2)));
    // SIGKILL gives the server no chance to save anything on its way out, so whatever marks the
    // play as finished must have been stored when the clear was answered.
    server.kill();
    ASSERT_TRUE(server.start()) << server.log();
    EXPECT_FALSE(succeeded(clear(2, 3000, 2))) << "one result per bulb, crash or not";
    EXPECT_EQ(recordOf("mina", "right")["STAGE_CLEAR"], 1);
}

TEST_F(PlayTest, AnUnusedTicketEndsAfterAWeek) {
    const std::string prize = "/plus_item/?id=mina&item=item_bomb";
    ASSERT_TRUE(useBulb());
    advanceClock(6 * 86400);
    EXPECT_TRUE(succeeded(clear(1, 1500, 1))) << "six days is still the same play";
    advanceClock(8 * 86400);
    EXPECT_FALSE(succeeded(as(session, prize).body)) << "a prize left a week and more";
    // A new play for the second half. The session itself is not at stake: the jumps come to 22
    // days in all, within the 30 it may go unused.
    ASSERT_TRUE(useBulb());
    advanceClock(8 * 86400);
    // The same result passes at the end of the test with a fresh bulb, so the age of the play is
    // what refuses it here.
    EXPECT_FALSE(succeeded(clear(2, 2000, 1)));
    // Ended tickets are removed at start; a new bulb opens a new play.
    ASSERT_EQ(server.terminate(), 0);
    ASSERT_TRUE(server.start()) << server.log();
    ASSERT_TRUE(useBulb());
    EXPECT_TRUE(succeeded(clear(2, 2000, 1)));
}

// Walks the prize through its states: refused without a play, refused while the play is open,
// given once after the clear, refused from then on.
TEST_F(PlayTest, TheCardPrizeComesOncePerClearedPlay) {
    const std::string prize = "/plus_item/?id=mina&item=item_bomb";
    EXPECT_FALSE(succeeded(as(session, prize).body)) << "no play yet";
    ASSERT_TRUE(useBulb());
    EXPECT_FALSE(succeeded(as(session, prize).body)) << "the play is not cleared";
    ASSERT_TRUE(succeeded(clear(1, 1500, 1)));
    EXPECT_TRUE(succeeded(as(session, prize).body));
    for (int again = 0; again < 5; ++again) {
        EXPECT_FALSE(succeeded(as(session, prize).body));
    }
    // The counts stand in the order arrow, clock, glasses, bomb. A single bomb shows that none of
    // the refused requests added one on the side.
    EXPECT_EQ(recordOf("mina", "right")["ITEM_COUNT"], json::array({0, 0, 0, 1}));
}

class LoginLimitTest : public ServerTest {
  protected:
    LoginLimitTest() : ServerTest({"--trusted-network", "off"}) {}

    // On Linux every 127.x.x.x address is the machine itself, so one test can act as several
    // clients. The values are not percent-encoded, so IDs and passwords must be plain letters and
    // digits. The caller judges the reply, as a delayed log-in is expected here.
    Answer loginFrom(const std::string& address, const std::string& id,
                     const std::string& password) {
        return server.callAs("/login/?id=" + id + "&passwd=" + password, {}, address);
    }
};

TEST_F(LoginLimitTest, AStrangersGuessesNeverKeepTheOwnerOut) {
    signUp("mina", "right", "nick1");
    // A flood of wrong passwords from one address, many at once.
    std::vector<std::future<Answer>> flood;
    // Each guess runs on a thread of its own, so the server gets them together and the owner's
    // log-ins fall in the middle of them.
    for (int i = 0; i < 40; ++i) {
        flood.push_back(std::async(std::launch::async,
                                   [this] { return loginFrom("127.0.0.2", "mina", "wrong"); }));
    }
    // The owner logs in from their own address meanwhile, and after.
    for (int i = 0; i < 3; ++i) {
        const Answer owner = loginFrom("127.0.0.1", "mina", "right");
        EXPECT_TRUE(succeeded(owner.body)) << owner.text;
        EXPECT_FALSE(owner.body.contains("RETRY_AFTER"));
    }
    // Waiting for all the guesses here also makes sure that the failures are counted before the
    // stranger tries the right password.
    for (auto& answer : flood) {
        EXPECT_FALSE(succeeded(answer.get().body));
    }
    const Answer stranger = loginFrom("127.0.0.2", "mina", "right");
    EXPECT_FALSE(succeeded(stranger.body)) << "the guessing address waits, even when right";
    EXPECT_GT(stranger.body.value("RETRY_AFTER", 0), 0) << stranger.text;
    EXPECT_TRUE(succeeded(loginFrom("127.0.0.1", "mina", "right").body));
}

TEST_F(LoginLimitTest, AnAddressGuessingManyAccountsSlowsDown) {
    signUp("mina", "right", "nick1");
    // One guess at each of many IDs: no single ID is delayed, the address is.
    int refusedWithDelay = 0;
    for (int i = 0; i < 40; ++i) {
        const Answer guess = loginFrom("127.0.0.3", "user" + std::to_string(i), "wrong");
        // Counts the replies that ask for a wait. The test asks for at least five in 40 and so
        // does not fix the guess at which the delay begins.
        refusedWithDelay += guess.body.contains("RETRY_AFTER") ? 1 : 0;
    }
    EXPECT_GE(refusedWithDelay, 5);
    // The right password for an account this address has not tried before is refused as well,
    // which shows that the delay belongs to the address.
    EXPECT_FALSE(succeeded(loginFrom("127.0.0.3", "mina", "right").body));
    EXPECT_TRUE(succeeded(loginFrom("127.0.0.4", "mina", "right").body)) << "others are not";
    advanceClock(900);
    EXPECT_TRUE(succeeded(loginFrom("127.0.0.3", "mina", "right").body)) << "it ends";
}

TEST_F(LoginLimitTest, ASecondLogInOfTheSameAccountWaitsForTheFirst) {
    signUp("mina", "right", "nick1");
    std::vector<std::future<Answer>> taps;
    for (int i = 0; i < 3; ++i) {
        // All three log-ins carry the right password and overlap. One that arrives while another
        // is being checked has to wait its turn, not be turned away as a guess.
        taps.push_back(std::async(std::launch::async,
                                  [this] { return loginFrom("127.0.0.1", "mina", "right"); }));
    }
    for (auto& tap : taps) {
        const Answer answer = tap.get();
        EXPECT_TRUE(succeeded(answer.body)) << answer.text;
    }
}

TEST_F(LoginLimitTest, AnUnknownIdAnswersAsAKnownOne) {
    signUp("mina", "right", "nick1");
    for (int attempt = 0; attempt < 6; ++attempt) {
        // The two IDs are tried from different addresses so that both build up the same history of
        // failures. From one address the failures would add up, and the second reply could differ
        // for that reason alone.
        const Answer known = loginFrom("127.0.0.5", "mina", "wrong");
        const Answer unknown = loginFrom("127.0.0.6", "nobody", "wrong");
        EXPECT_EQ(known.status, unknown.status);
        // Equal bodies also mean that a RETRY_AFTER has to appear at the same attempt and with the
        // same value for both.
        EXPECT_EQ(known.body, unknown.body) << "attempt " << attempt;
    }
}

class RateLimitTest : public ServerTest {
  protected:
    // The fixture's own limits are high enough to stay out of the way, so they are set low here.
    // 60 checks a minute give back one a second; 20 new accounts an hour give back one every 3600
    // / 20 = 180 seconds.
    RateLimitTest()
        : ServerTest({"--trusted-network", "off", "--checks-per-minute", "60",
                      "--new-accounts-per-hour", "20"}) {}
};

TEST_F(RateLimitTest, NameChecksAndNewAccountsSlowDownPerAddress) {
    struct Case {
        const char* type;
        std::string request;
        int allowed;
        int refill;  // seconds that give one more
    };
    // The order of the rows matters. A row with 0 allowed relies on the row before it having used
    // up the allowance both share: nickname checks share with ID checks, and sign-ups with guest
    // accounts.
    const Case cases[] = {
        {"ID_CHECK", "/id_check/?id=abcd", 60, 1},
        {"NICKNAME_CHECK", "/nickname_check/?nickname=abcd", 0, 1},  // shares ID_CHECK's
        {"GUEST_LOGIN", "/guest_login/", 20, 180},
        {"SIGNUP", "/signup/?id=late1&passwd=right&nickname=late1&avatar=0", 0, 180},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.allowed; ++i) {
            ASSERT_EQ(server.callAs(c.request, {}, "127.0.0.2").status, 200) << c.type << i;
        }
        const Answer refused = server.callAs(c.request, {}, "127.0.0.2");
        EXPECT_EQ(refused.status, 429) << c.type;
        EXPECT_EQ(refused.body.value("TYPE", ""), c.type) << refused.text;
        EXPECT_GT(refused.body.value("RETRY_AFTER", 0), 0) << refused.text;
        // The limit is kept per address: the same request at the same moment is still answered for
        // a client that has not used up its share.
        EXPECT_EQ(server.callAs(c.request, {}, "127.0.0.3").status, 200) << "another address";
    }
    // Exactly the time that brings back one new account, and more than a check needs, so the
    // address is served again for both kinds.
    advanceClock(180);
    EXPECT_EQ(server.callAs("/id_check/?id=abcd", {}, "127.0.0.2").status, 200);
    EXPECT_EQ(server.callAs("/guest_login/", {}, "127.0.0.2").status, 200);
}

}  // namespace
}  // namespace quibo::server::testing
