// Bad requests get 400 or 404 with a JSON body naming the problem, change nothing, and never
// bring the server down.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "server_fixture.hpp"

namespace quibo::server::testing {
namespace {

using nlohmann::json;

// Sends raw bytes and returns whatever the server answers before it closes.
std::string rawExchange(std::uint16_t port, const std::string& bytes) {
    // A plain socket is used because the tests need to send bytes that are not proper HTTP.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    // A failed connection leaves the answer empty. MSG_NOSIGNAL keeps a server that closes early
    // from ending the test with SIGPIPE. Shutting down only the sending side tells the server that
    // no more will come, while the answer can still be read.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char buffer[4096];
        // The answer may arrive in several pieces. recv returns 0 when the server closes and a
        // negative value on an error, and both end the loop, so n has to be signed.
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return answer;
}

class BadInputTest : public ServerTest {
  protected:
    // Gives the tests a guest with one known result: stage 1, score 400, 2 stars. The snapshot is
    // taken last so that it includes this result; a request that gets through by mistake then
    // shows up as a difference from it.
    void SetUp() override {
        ServerTest::SetUp();
        const json made = guest();
        id = made["ID"];
        nick = made["NICKNAME"];
        ASSERT_TRUE(succeeded(stageClear(nick, 1, 400, 2)));
        before = record(id);
    }
    std::string id;
    std::string nick;
    json before;
};

TEST_F(BadInputTest, EachBadRequestIsRefusedWithItsReasonAndChangesNothing) {
    // A request with the status and TYPE it must get, and a piece of text that its ERROR message
    // must contain.
    struct Case {
        std::string request;
        long status;
        std::string type;
        std::string problem;
    };
    const std::string who = "id=" + id;
    // Apart from the fault under test the requests are well formed, so the expected message can
    // only come from that check. Some lie just past a limit: stage 101 of 100, 4 stars of 3,
    // nicknames of 3 and 9 characters where 4 to 8 are allowed. The score of twenty nines does not
    // fit in 64 bits, and %c0%af is an overlong form of '/', which UTF-8 forbids. A broken escape
    // is refused even in the extra parameter pad.
    const std::vector<Case> cases = {
        {"/no_such_route/?" + who, 404, "ERROR", "no such route"},
        {"/login/?id=abcd", 400, "LOGIN", "'passwd' is missing"},
        {"/use_bulb/", 400, "USE_BULB", "'id' is missing"},
        {"/use_bulb/?" + who + "&id=other", 400, "USE_BULB", "given twice"},
        {"/stage_clear/?nickname=" + nick + "&stage=101&score=1&star=1&invention=0", 400,
         "STAGE_CLEAR", "'stage' must be from 1 to 100"},
        {"/stage_clear/?nickname=" + nick + "&stage=1&score=-5&star=1&invention=0", 400,
         "STAGE_CLEAR", "'score'"},
        {"/stage_clear/?nickname=" + nick + "&stage=1&score=99999&star=4&invention=0", 400,
         "STAGE_CLEAR", "'star'"},
        {"/stage_clear/?nickname=" + nick + "&stage=1x&score=99999&star=1&invention=0", 400,
         "STAGE_CLEAR", "'stage' is not a whole number"},
        {"/stage_clear/?nickname=" + nick +
             "&stage=1&score=99999999999999999999&star=1"
             "&invention=0",
         400, "STAGE_CLEAR", "'score'"},
        {"/ranking/?nickname=%ff%fe&stage=1", 400, "RANKING", "not valid UTF-8"},
        {"/ranking/?nickname=%c0%af&stage=1", 400, "RANKING", "not valid UTF-8"},
        {"/ranking/?nickname=" + nick + "%00x&stage=1", 400, "RANKING", "zero byte"},
        {"/nickname_check/?nickname=abc", 400, "NICKNAME_CHECK", "4 to 8 characters"},
        {"/nickname_check/?nickname=" + encode("아홉글자닉네임이야"), 400, "NICKNAME_CHECK",
         "4 to 8 characters"},
        {"/signup/?id=ab%0acd&passwd=pass1&nickname=nick1&avatar=0", 400, "SIGNUP",
         "control character"},
        // A '%' without two hex digits after it is no escape, not a literal.
        {"/use_bulb/?" + who + "%zz", 400, "USE_BULB", "two hex digits"},
        {"/use_bulb/?" + who + "&pad=%", 400, "USE_BULB", "two hex digits"},
        {"/use_bulb/?" + who + "&pad=%4", 400, "USE_BULB", "two hex digits"},
        // New names hold nothing that hides or turns text around (C1 NEL, zero-width space,
        // right-to-left override, line separator, first strong isolate, byte order mark).
        {"/nickname_check/?nickname=ni%c2%85ck", 400, "NICKNAME_CHECK", "invisible"},
        {"/nickname_check/?nickname=nic%e2%80%8bk", 400, "NICKNAME_CHECK", "invisible"},
        {"/signup/?id=abcd&passwd=pass1&nickname=%e2%80%aekcin&avatar=0", 400, "SIGNUP",
         "invisible"},
        {"/id_check/?id=ab%e2%80%a8cd", 400, "ID_CHECK", "invisible"},
        {"/id_check/?id=ab%e2%81%a6cd", 400, "ID_CHECK", "invisible"},
        {"/signup/?id=ab%ef%bb%bfcd&passwd=pass1&nickname=nick1&avatar=0", 400, "SIGNUP",
         "invisible"},
        {"/signup/?id=abcd&passwd=pass1&nickname=nick1&avatar=1000", 400, "SIGNUP", "'avatar'"},
        {"/use_item/?" + who + "&item=item_sword", 400, "USE_ITEM", "names no item"},
        {"/plus_item/?" + who + "&item=Sword", 400, "PLUS_ITEM", "names no item"},
        {"/buy_item/?" + who +
             "&item_arrow=1&item_clock=1&item_glasses=1&item_bomb=1&bulb=1"
             "&product_id=arrow_5&price=abc&device=ANDROID",
         400, "BUY_ITEM", "'price'"},
        {"/buy_item/?" + who +
             "&item_arrow=1&item_clock=1&item_glasses=1&bulb=1"
             "&product_id=arrow_5&price=1.00&device=ANDROID",
         400, "BUY_ITEM", "'item_bomb'"},
        {"/test/advance_clock?seconds=-1", 400, "ADVANCE_CLOCK", "'seconds'"},
    };
    for (const Case& c : cases) {
        const Answer answer = server.call(c.request);
        EXPECT_EQ(answer.status, c.status) << c.request << " -> " << answer.text;
        // Looking up a member by name throws if the body is an array or a plain value, so the loop
        // stops here with a readable message. The EXPECT checks let the remaining cases run.
        ASSERT_TRUE(answer.body.is_object()) << c.request << " -> " << answer.text;
        EXPECT_EQ(answer.body["TYPE"], c.type) << c.request;
        EXPECT_EQ(answer.body["SUCCESS"], false) << c.request;
        // A reply without ERROR gives an empty string here, which fails the search instead of
        // throwing.
        EXPECT_NE(answer.body.value("ERROR", "").find(c.problem), std::string::npos)
            << c.request << " -> " << answer.text;
    }
    EXPECT_EQ(record(id), before);
    const json ranking = ok("/ranking/?nickname=" + nick + "&stage=1", "RANKING");
    // Several refused requests carried a score of 99999 for this stage. The row still shows 400,
    // so none of them was stored.
    EXPECT_EQ(ranking["TOP_3"], json::array({json::array({nick, 1, 400, 0})}));
}

TEST_F(BadInputTest, OversizedAndMalformedRequestsAreRefused) {
    // Only the length is wrong: the ID is valid and the padding has no bad characters.
    const Answer longUrl = server.call("/use_bulb/?id=" + id + "&pad=" + std::string(9000, 'x'));
    EXPECT_EQ(longUrl.status, 400);
    EXPECT_EQ(longUrl.body.value("ERROR", ""), "request too large");

    const std::string bigBody(20000, 'y');
    // Content-Length matches the body, so the request is refused for its size and not for a false
    // length.
    const std::string post =
        "POST /use_bulb/?id=" + id +
        " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(bigBody.size()) + "\r\n\r\n" +
        bigBody;
    EXPECT_NE(rawExchange(server.port(), post).find("request too large"), std::string::npos);
    // The space after \x02 ends the escape; a hex digit there would be read as part of it.
    const std::string garbage = rawExchange(server.port(), "HELLO\x01\x02 there\r\n\r\n");
    EXPECT_NE(garbage.find("400"), std::string::npos) << garbage;
    EXPECT_NE(garbage.find("malformed"), std::string::npos) << garbage;
    // The Connection: close header asks the server to close after answering, which ends the read
    // loop in rawExchange.
    const std::string put =
        rawExchange(server.port(), "PUT /use_bulb/?id=" + id +
                                       " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_NE(put.find("only GET and POST"), std::string::npos) << put;
    // The answer is ignored. What counts is that the server still works afterwards, as the health
    // request below shows.
    rawExchange(server.port(), "GET /use_bulb/?id=");  // cut short

    // The oversized requests and the PUT name the real player, so carrying out one of them would
    // have used a bulb and changed the record.
    EXPECT_EQ(record(id), before);
    EXPECT_TRUE(succeeded(ok("/health", "HEALTH")));
}

TEST_F(BadInputTest, QueryTextNeverReachesTheStorageAsCode) {
    // If this text were pasted into a query, its first quote would end the string and the OR part
    // would match every row.
    const std::string sneaky = "x' OR '1'='1";
    const Answer answer = server.call("/use_bulb/?id=" + encode(sneaky));
    // Status 200 with SUCCESS false means the request was well formed but no such player exists.
    // Status 400 is for requests that break the input rules.
    EXPECT_EQ(answer.status, 200);
    EXPECT_FALSE(succeeded(answer.body)) << "no such player";
    EXPECT_EQ(record(id)["BULB_COUNT"], before["BULB_COUNT"]);
    // Quotes, semicolons and dashes are allowed in an ID, so this one is reported as free.
    EXPECT_TRUE(succeeded(ok("/id_check/?id=" + encode("a';--"), "ID_CHECK")));
}

TEST_F(BadInputTest, TheAccessLogNeverHoldsAQueryString) {
    ok("/login/?id=" + id + "&passwd=" + encode("SeCrEt9"), "LOGIN");
    // The repeated passwd makes this a 400, so the log of refused requests is covered as well as
    // that of the normal reply above.
    server.call("/login/?id=" + id + "&passwd=" + encode("SeCrEt9") + "&passwd=2");
    const std::string log = server.log();
    EXPECT_EQ(log.find("SeCrEt9"), std::string::npos);
    EXPECT_EQ(log.find("passwd"), std::string::npos);
    // A log line holds the method, the path without its query, and the status. A wrong password
    // still counts as 200.
    EXPECT_NE(log.find("POST /login/ 200"), std::string::npos) << log;
    EXPECT_NE(log.find("POST /login/ 400"), std::string::npos) << log;
}

TEST_F(BadInputTest, GetIsServedLikePost) {
    // The second argument false sends a GET; calls without it go out as POST.
    const Answer answer = server.call("/plus_bulb/?id=" + id, false);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["TYPE"], "PLUS_BULB");
    EXPECT_NE(server.log().find("GET /plus_bulb/ 200"), std::string::npos);
}

TEST(DescriptorTest, RunningOutOfDescriptorsIsSurvived) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers check memory through pipes of their own; with none left they report
    // errors that are not there.
    GTEST_SKIP() << "not under the sanitizers";
#endif
    // A connection cap above the descriptor limit, so accepting really runs out.
    ServerProcess server({"--max-connections", "1000"});
    // Set before start(), so that the limit already holds when the server begins to accept.
    server.limitDescriptors(48);
    ASSERT_TRUE(server.start()) << server.log();
    std::vector<int> sockets;
    // 80 connections against a limit of 48 descriptors. The kernel can complete a connection
    // before the server accepts it, so the surplus waits in the queue and accept keeps failing.
    for (int i = 0; i < 80; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(server.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        sockets.push_back(fd);
    }
    // Leaves the server short of descriptors for about three of its 100 ms retries.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const int fd : sockets) {
        ::close(fd);
    }
    // Closing the sockets lets the server free its descriptors. This pause is longer than one
    // retry interval, so accepting can resume before the health request.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Answer health = server.call("/health");
    EXPECT_EQ(health.status, 200) << health.text;
    const std::string log = server.log();
    // Counts all lines of the log, not just the retry messages. The limit of 60 leaves room for
    // the other lines, while a loop without the pause would go far beyond it.
    const auto retries = std::count(log.begin(), log.end(), '\n');
    EXPECT_NE(log.find("retrying in 100 ms"), std::string::npos) << log.substr(0, 2000);
    EXPECT_LT(retries, 60) << "accept errors must not spin";
}

class NoTestClockTest : public ServerTest {
  protected:
    // Turns off the test clock, which advanceClock() in the other tests relies on.
    NoTestClockTest() : ServerTest({"--test-clock", "off"}) {}
};

TEST_F(NoTestClockTest, TheClockRouteDoesNotExistOutsideTests) {
    // 100 is an acceptable number of seconds, so the 404 is about the route itself. With the clock
    // on, a bad value gets 400 instead.
    EXPECT_EQ(server.call("/test/advance_clock?seconds=100").status, 404);
}

}  // namespace
}  // namespace quibo::server::testing
