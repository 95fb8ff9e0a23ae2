/*
 * Each test runs the network client against a local HTTP server: it sets a canned reply for a
 * path, sends a request by its type name, waits with settle() and then checks what listeners
 * received, what the host was told, which warnings are up and what was logged. Completions run on
 * the test's own thread while it pumps the queue or steps frames, so a listener may still be added
 * after the send but must be there before settle(). Server, host calls and log belong to the
 * fixture and last for one test, so a loop inside a test clears its own leftovers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/scene_flow.hpp"
#include "net/net_fixture.hpp"
#include "net/reply_json.hpp"
#include "test_certificate.hpp"

namespace quibo::testing {
namespace {

using quibo::test::HttpReply;

// Tests compare received replies with this text character by character, so its spacing is part of
// what they check.
constexpr const char* kLoginOk = R"({"TYPE": "LOGIN", "SUCCESS": true, "ID": "player"})";

class PlumoNetworkTest : public NetTest {};

TEST_F(PlumoNetworkTest, ReplyReachesItsListenerOnceAndTheNextReplyNone) {
    server.route("POST", "/login/", HttpReply::json(200, kLoginOk));
    network().sendData("LOGIN", {"player", "secret"});
    // Registering after sending is safe: the reply comes on a later frame.
    const auto title = listen("LOGIN");
    ASSERT_TRUE(settle());
    // An assert, because the next line indexes the vector and must not run when it is empty.
    ASSERT_EQ(title->replies.size(), 1U);
    EXPECT_EQ(title->replies[0], kLoginOk);

    // No listener is added for this second send. The first delivery took the listener off, so its
    // count stays at 1 while the server counts 2 requests, which shows the request itself did go
    // out.
    network().sendData("LOGIN", {"player", "secret"});
    ASSERT_TRUE(settle());
    EXPECT_EQ(title->replies.size(), 1U);
    EXPECT_EQ(server.countRequests("/login/"), 2U);
    // A good reply that finds no listener is not a failure and raises no warning.
    EXPECT_EQ(overlays(), 0);
}

TEST_F(PlumoNetworkTest, EveryListenerOfTheTypeRunsThenAllAreRemoved) {
    server.route("POST", "/ranking/", HttpReply::json(200, R"({"TYPE": "RANKING"})"));
    std::vector<std::string> order;
    // Declared ahead of the lambda, which captures it by reference and reads it only when the
    // event runs, after the assignment below has filled it.
    kite::Ptr<kite::EventListenerCustom> self;
    // The screen's own pattern: the listener removes itself first.
    self = events().addCustomEventListener("RANKING", [&](kite::EventCustom& event) {
        // Taking a listener off in the middle of the dispatch must not cut the round short: the
        // "map" listener registered after it still has to run.
        events().removeEventListener(self.get());
        order.push_back("popup " + PlumoNetwork::replyText(event));
    });
    // This one does not remove itself, so its absence at the end shows that the client clears the
    // listeners of the type after the dispatch.
    events().addCustomEventListener("RANKING",
                                    [&](kite::EventCustom& /*event*/) { order.push_back("map"); });
    const auto bystander = listen("LOGIN");
    // Counted once all three listeners are in place. The two for RANKING go, one by its own hand
    // and one by the client, which gives before - 2 and leaves the LOGIN one.
    const std::size_t before = events().listenerCount();

    network().sendData("RANKING", {"nick", "3"});
    ASSERT_TRUE(settle());
    // Listeners run in the order they were registered, and the first still reads the full reply
    // text after removing itself.
    EXPECT_EQ(order, (std::vector<std::string>{R"(popup {"TYPE": "RANKING"})", "map"}));
    EXPECT_EQ(events().listenerCount(), before - 2);
    EXPECT_TRUE(bystander->replies.empty());
}

TEST_F(PlumoNetworkTest, OnlyTheLiteralTrueIsSuccess) {
    struct Case {
        const char* success;
        bool expected;
    };
    // The text is pasted into the JSON as it stands: "\"true\"" becomes a JSON string, 1 a number,
    // and the null pointer leaves the SUCCESS key out. All five bodies are valid replies that
    // reach the listener; only the reading of SUCCESS differs.
    const std::vector<Case> cases = {
        {"true", true}, {"\"true\"", false}, {"false", false}, {"1", false}, {nullptr, false}};
    for (const auto& c : cases) {
        const std::string body =
            c.success != nullptr
                ? std::string(R"({"TYPE": "ID_CHECK", "SUCCESS": )") + c.success + "}"
                : std::string(R"({"TYPE": "ID_CHECK"})");
        server.route("POST", "/id_check/", HttpReply::json(200, body));
        // A new listener is needed in each round, since the reply of the round before removed the
        // last one.
        const auto signUp = listen("ID_CHECK");
        network().sendData("ID_CHECK", {"someone"});
        ASSERT_TRUE(settle());
        ASSERT_EQ(signUp->replies.size(), 1U) << body;
        const auto reply = parseReply(signUp->replies[0]);
        ASSERT_TRUE(reply.has_value()) << body;
        EXPECT_EQ(replySucceeded(*reply), c.expected) << body;
    }
}

TEST_F(PlumoNetworkTest, AStatusOtherThan200ShowsTheOverlayAndDispatchesNothing) {
    // 201 is in the list because other 2xx codes count as failures too. The body is a perfectly
    // good login reply, so the status alone decides the outcome.
    for (const int status : {500, 404, 201}) {
        SCOPED_TRACE(status);
        server.route("POST", "/login/", HttpReply::json(status, kLoginOk));
        // Started again in each round, because the failure at the end of the round before stopped
        // it. The assert below keeps the later "not playing" check from passing on music that
        // never ran.
        startMusic();
        ASSERT_TRUE(musicPlaying());
        const auto title = listen("LOGIN");

        network().sendData("LOGIN", {"player", "secret"});
        ASSERT_TRUE(settle());
        EXPECT_TRUE(title->replies.empty());
        EXPECT_EQ(overlays(), 1);
        EXPECT_FALSE(musicPlaying());
        EXPECT_FALSE(Globals::getInstance()->activityShown);
        EXPECT_TRUE(logged("response failed"));
        // A failed request leaves its listener registered, so without this the listeners would
        // pile up from round to round.
        events().removeCustomEventListeners("LOGIN");
        // A warning left standing would make the next round's count of 1 meaningless, since a
        // further failure adds no second one.
        removeOverlays();
    }
}

TEST_F(PlumoNetworkTest, TheListenerOfAFailedRequestStaysRegistered) {
    server.route("POST", "/use_bulb/", HttpReply::json(500, R"({"TYPE": "USE_BULB"})"));
    const auto map = listen("USE_BULB");
    network().sendData("USE_BULB", {"player"});
    ASSERT_TRUE(settle());
    EXPECT_TRUE(map->replies.empty());

    // The route now answers 200 and the request is sent again with no new listen(). The listener
    // from before the failure gets this reply, so a screen can retry without registering twice.
    server.route("POST", "/use_bulb/", HttpReply::json(200, R"({"TYPE": "USE_BULB"})"));
    network().sendData("USE_BULB", {"player"});
    ASSERT_TRUE(settle());
    EXPECT_EQ(map->replies, (std::vector<std::string>{R"({"TYPE": "USE_BULB"})"}));
}

TEST_F(PlumoNetworkTest, ABodyThatIsNoTypedObjectShowsTheOverlayAndDispatchesNothing) {
    // The first three do not parse as JSON: empty, cut off before its closing brace, plain text.
    // The other four parse but are an array, an object without TYPE, an object whose TYPE is a
    // number, and a bare string. The status is 200 throughout, so the body alone causes the
    // failure.
    const std::vector<std::string> bodies = {"",
                                             "{\"TYPE\": \"LOGIN\"",
                                             "not json",
                                             R"(["LOGIN"])",
                                             R"({"SUCCESS": true})",
                                             R"({"TYPE": 7})",
                                             R"("LOGIN")"};
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        server.route("POST", "/login/", HttpReply::json(200, body));
        const auto title = listen("LOGIN");
        network().sendData("LOGIN", {"player", "secret"});
        ASSERT_TRUE(settle());
        EXPECT_TRUE(title->replies.empty());
        EXPECT_EQ(overlays(), 1);
        EXPECT_FALSE(Globals::getInstance()->activityShown);
        events().removeCustomEventListeners("LOGIN");
        removeOverlays();
    }
    // The log is not cleared between rounds, so this asks for the message from at least one of the
    // bodies, not from each.
    EXPECT_TRUE(loggedContaining("GetParseError "));
}

TEST_F(PlumoNetworkTest, NoResponseHidesTheIndicatorAndShowsTheOverlay) {
    startMusic();
    // No request is sent here, so the indicator is put up by hand to give the completion something
    // to hide.
    Globals::getInstance()->drawActivity();
    // Calls the completion directly with null for both pointers. It has to treat a null response
    // as a failed request and not read from it.
    network().onHttpRequestCompleted(nullptr, nullptr);
    EXPECT_FALSE(Globals::getInstance()->activityShown);
    EXPECT_EQ(overlays(), 1);
    EXPECT_FALSE(musicPlaying());
}

TEST_F(PlumoNetworkTest, AServerThatIsGoneShowsTheOverlay) {
    // Stopped before the send, so the connection itself fails and there is no HTTP status to
    // judge.
    server.stop();
    const auto title = listen("LOGIN");
    network().sendData("LOGIN", {"player", "secret"});
    ASSERT_TRUE(settle());
    EXPECT_TRUE(title->replies.empty());
    EXPECT_EQ(overlays(), 1);
    // The indicator goes up for the attempt and comes down once, the same pair of calls as for a
    // request that succeeds.
    EXPECT_EQ(hostCalls, (std::vector<std::string>{"drawActivity", "hideActivity"}));
    // The library's error text names the host; the client's own lines do not.
    EXPECT_TRUE(loggedContaining("error buffer: "));
    for (const auto& line : log) {
        if (!line.starts_with("http: ")) {
            EXPECT_EQ(line.find("127.0.0.1"), std::string::npos) << line;
        }
    }
}

TEST_F(PlumoNetworkTest, TwoRequestsShowTheIndicatorOnceAndTheFirstReplyHidesIt) {
    server.route("POST", "/login/", HttpReply::json(200, kLoginOk));
    HttpReply slow = HttpReply::json(200, R"({"TYPE": "SPECIAL_PACK", "SUCCESS": false})");
    // The delay holds this reply back, so the LOGIN reply comes first although its request was
    // sent second.
    slow.delay = std::chrono::milliseconds(300);
    server.route("POST", "/get_special/", slow);

    network().sendData("SPECIAL_PACK", {});
    network().sendData("LOGIN", {"player", "secret"});
    // The second send finds the indicator already up and does not call the host again.
    EXPECT_EQ(hostCalls, (std::vector<std::string>{"drawActivity"}));
    // Waits for the first hide only. settle() would run on until both replies were in and miss the
    // moment between them.
    ASSERT_TRUE(stepUntil([this] { return hostCount("hideActivity") == 1; }));
    // The indicator is already hidden while one request is still out: it follows the first
    // completion and does not count requests.
    EXPECT_EQ(network().pendingRequests(), 1U);
    ASSERT_TRUE(settle());
    // The late reply finds the indicator down, so the host gets no second "hideActivity".
    EXPECT_EQ(hostCalls, (std::vector<std::string>{"drawActivity", "hideActivity"}));
}

TEST_F(PlumoNetworkTest, AReplyNobodyListensForOnlyHidesTheIndicator) {
    server.route("POST", "/stage_clear/", HttpReply::json(200, R"({"TYPE": "STAGE_CLEAR"})"));
    // A plain layer plays the open popup. It is added before the children are counted, so an equal
    // count afterwards means the reply neither closed it nor put anything on top.
    auto popup = kite::Layer::create();
    driver().scene()->addChild(popup);
    const std::size_t children = driver().scene()->getChildrenCount();
    const std::size_t listeners = events().listenerCount();

    network().sendData("STAGE_CLEAR", {"nick", "12", "3400", "2", "1"});
    ASSERT_TRUE(settle());
    EXPECT_EQ(driver().scene()->getChildrenCount(), children);
    EXPECT_EQ(events().listenerCount(), listeners);
    EXPECT_EQ(hostCalls, (std::vector<std::string>{"drawActivity", "hideActivity"}));
    EXPECT_TRUE(logged("STAGE_CLEAR completed"));
}

TEST_F(PlumoNetworkTest, TheRequestIsAnEmptyPostWithALengthOfZero) {
    server.route("POST", "/guest_login/", HttpReply::json(200, R"({"TYPE": "GUEST_LOGIN"})"));
    network().sendData("GUEST_LOGIN", {});
    ASSERT_TRUE(settle());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/guest_login/");
    // The arguments travel in the address, so even a POST has no body, and the length of 0 must
    // still be stated in the header.
    EXPECT_TRUE(requests[0].body.empty());
    EXPECT_EQ(requests[0].header("content-length"), "0");
    // Only what the HTTP library itself always sends comes besides the length.
    for (const auto& [name, value] : requests[0].headers) {
        EXPECT_TRUE(name == "host" || name == "accept" || name == "accept-encoding" ||
                    name == "user-agent" || name == "content-length" || name == "content-type")
            << name << ": " << value;
    }
}

// What reaches the server for the protocol's edge cases.
TEST_F(PlumoNetworkTest, ArgumentsReachTheServerConvertedAsTheProtocolSays) {
    struct Case {
        const char* type;
        std::vector<std::string> arguments;
        const char* target;
    };
    // No routes are set, since only the request line that arrives matters here. "twelve" is no
    // number and goes out as stage=0, "1.5" as price=1.50, and in "g&id=evil" the & and = become
    // %26 and %3d, so the text stays one value and adds no second id. The three bytes of the
    // nickname are escaped one by one.
    const std::vector<Case> cases = {
        {"LOGIN", {"kim min", "a&b=c"}, "/login/?id=kim%20min&passwd=a%26b%3dc"},
        {"STAGE_CLEAR",
         {"nick", "12", "3400", "2", "1"},
         "/stage_clear/?nickname=nick&stage=12&score=3400&star=2&invention=1"},
        {"STAGE_CLEAR",
         {"nick", "twelve", "3400", "2", "0"},
         "/stage_clear/?nickname=nick&stage=0&score=3400&star=2&invention=0"},
        {"BUY_ITEM",
         {"player", "1", "2", "3", "4", "5", "pack_1", "1.5", "ANDROID"},
         "/buy_item/?id=player&item_arrow=1&item_clock=2&item_glasses=3&item_bomb=4&bulb=5"
         "&product_id=pack_1&price=1.50&device=ANDROID"},
        {"GUEST_JOIN",
         {"guest123", "kim", "pw", "Kim", "2"},
         "/guest_join/?guestid=guest123&id=kim&passwd=pw&nickname=Kim&avatar=2"},
        {"GUEST_JOIN",
         {"g&id=evil", "kim", "pw", "Kim", "2"},
         "/guest_join/?guestid=g%26id%3devil&id=kim&passwd=pw&nickname=Kim&avatar=2"},
        {"NICKNAME_CHECK", {"\xea\xb0\x80"}, "/nickname_check/?nickname=%ea%b0%80"},
        {"USE_ITEM", {"player", "item_arrow"}, "/use_item/?id=player&item=item_arrow"},
    };
    for (const auto& c : cases) {
        // Empties the server's record, so that exactly one request, the one of this round, is at
        // index 0.
        server.clearRequests();
        network().sendData(c.type, c.arguments);
        ASSERT_TRUE(settle());
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1U) << c.target;
        EXPECT_EQ(requests[0].target, c.target);
    }
}

TEST_F(PlumoNetworkTest, UnknownTypesAndMissingArgumentsAreRefusedUnsent) {
    network().sendData("LOGOUT", {"player"});
    network().sendData("LOGIN", {"player"});
    // A null type is refused like an unknown one and must not be read as text.
    network().sendData(nullptr, {});
    EXPECT_EQ(network().pendingRequests(), 0U);
    // Gives anything queued by mistake a few frames to show itself before the server and the host
    // are checked.
    driver().stepFrames(3);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(hostCalls.empty());
    EXPECT_TRUE(logged("sendData: unknown request type LOGOUT; not sent"));
    // Arguments are counted from 1: LOGIN takes two and got one, so the second is named.
    EXPECT_TRUE(logged("sendData LOGIN: argument 2 of 2 is missing; not sent"));
}

TEST_F(PlumoNetworkTest, ARequestForThePlayersAccountWithoutAnIdIsRefusedQuietly) {
    // Each names the player's account first; the server would answer all of them 400.
    const std::vector<std::pair<const char*, std::vector<std::string>>> requests = {
        {"USE_ITEM", {"", "item_clock"}},
        {"USE_BULB", {""}},
        {"PLUS_BULB", {""}},
        {"PLUS_ITEM", {"", "Clock"}},
        {"BUY_ITEM", {"", "1", "0", "0", "0", "0", "pack", "1.5", "ANDROID"}},
        {"SET_CLEAR", {""}},
        {"RESET", {""}},
        {"LOGIN", {"", "secret"}},
        {"GUEST_JOIN", {"", "new", "pw", "nick", "1"}},
        {"STAGE_CLEAR", {"", "12", "3400", "2", "1"}},
        {"RANKING", {"", "3"}},
    };
    for (const auto& [type, arguments] : requests) {
        SCOPED_TRACE(type);
        const auto waiting = listen(type);
        // Cleared because the check below compares the whole log, which must hold the one refusal
        // line and nothing else.
        log.clear();
        EXPECT_FALSE(network().sendData(type, arguments));
        EXPECT_EQ(network().pendingRequests(), 0U);
        EXPECT_EQ(log, (std::vector<std::string>{std::string("sendData ") + type +
                                                 ": no player is logged in (the ID is empty);"
                                                 " not sent"}));
        // With nothing sent, no reply comes to take the listener off, so the round does it.
        events().removeCustomEventListeners(type);
    }
    driver().stepFrames(3);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(hostCalls.empty()) << "no busy indicator";
    EXPECT_EQ(overlays(), 0);

    // A check of a name someone might take is not the player's account: it goes out.
    server.route("POST", "/use_item/", HttpReply::json(200, R"({"TYPE": "USE_ITEM"})"));
    // The same type and item as the first refused case, now with an ID. That it goes out shows the
    // empty ID was the only reason for the refusal.
    EXPECT_TRUE(network().sendData("USE_ITEM", {"player", "item_clock"}));
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.countRequests("/use_item/"), 1U);
}

TEST_F(PlumoNetworkTest, FailuresWhileTheWarningIsUpAddNoSecondWarning) {
    server.route("POST", "/use_item/", HttpReply::json(400, R"({"TYPE": "USE_ITEM"})"));
    // Unlike the loops above, this one leaves the warning up between rounds, as when the player
    // presses again without closing it. Three failures must still end in one warning.
    for (int press = 0; press < 3; ++press) {
        network().sendData("USE_ITEM", {"player", "item_clock"});
        ASSERT_TRUE(settle());
    }
    driver().step();
    EXPECT_EQ(overlays(), 1);
}

TEST_F(PlumoNetworkTest, AReplyArrivingWhileInputIsOffReachesItsListenerOnce) {
    server.route("POST", "/login/", HttpReply::json(200, kLoginOk));
    // Two ways for input to be off: a scene change in progress, and a direct call. Replies and
    // input share the same event dispatcher, so switching it off for input must not swallow a
    // reply.
    const std::vector<std::pair<const char*, std::function<void()>>> inputOff = {
        {"during a scene fade", [] { replaceSceneWithFade(kite::Scene::create()); }},
        {"while a screen turned input off", [this] { events().setEnabled(false); }},
    };
    for (const auto& [when, turnInputOff] : inputOff) {
        SCOPED_TRACE(when);
        network().sendData("LOGIN", {"player", "secret"});
        const auto title = listen("LOGIN");
        turnInputOff();
        // One step of a tenth of a second gets the fade under way. The assert after it makes sure
        // input really is off, or the round would prove nothing.
        driver().step(0.1F);
        ASSERT_FALSE(events().isEnabled());
        // settle() drains the queue without stepping frames, so the fade cannot finish and turn
        // input back on while the reply is awaited.
        ASSERT_TRUE(settle());
        EXPECT_EQ(title->replies, (std::vector<std::string>{kLoginOk}));
        EXPECT_FALSE(Globals::getInstance()->activityShown);
        // The fade ends, input comes back; the reply is not delivered a second time.
        driver().stepFrames(90);
        // Needed by the second case, whose input was switched off by hand and not by a fade.
        events().setEnabled(true);
        driver().step();
        EXPECT_EQ(title->replies.size(), 1U);
    }
}

TEST_F(PlumoNetworkTest, ACallerThatCopesWithFailureGetsTheReplyOrNothingAndNoWarning) {
    server.route("POST", "/guest_login/",
                 HttpReply::json(200, R"({"TYPE": "GUEST_LOGIN", "ID": "G1"})"));
    const auto bystander = listen("GUEST_LOGIN");
    // One entry for each call of the callback: the reply text, or an empty optional when the
    // request failed. The size thus also shows that no call came twice.
    std::vector<std::optional<std::string>> done;
    const auto record = [&done](std::optional<std::string> reply) {
        done.push_back(std::move(reply));
    };
    // The reply goes to the callback alone. The listener for the same type, registered above, must
    // stay empty.
    EXPECT_TRUE(network().sendForReply("GUEST_LOGIN", {}, record));
    ASSERT_TRUE(settle());
    ASSERT_EQ(done.size(), 1U);
    EXPECT_EQ(done[0], R"({"TYPE": "GUEST_LOGIN", "ID": "G1"})");
    EXPECT_TRUE(bystander->replies.empty()) << "no reply event";

    server.route("POST", "/guest_login/", HttpReply::json(500, R"({"TYPE": "GUEST_LOGIN"})"));
    EXPECT_TRUE(network().sendForReply("GUEST_LOGIN", {}, record));
    ASSERT_TRUE(settle());
    server.stop();
    EXPECT_TRUE(network().sendForReply("GUEST_LOGIN", {}, record));
    ASSERT_TRUE(settle());
    // The first entry is compared with itself and was checked above. What is new here are the two
    // empty ones, from the 500 and from the stopped server, which look the same to the caller.
    EXPECT_EQ(done, (std::vector<std::optional<std::string>>{done[0], std::nullopt, std::nullopt}));
    // A send refused up front returns false and never runs the callback, so the size stays at 3. A
    // caller has to handle the return value as well.
    EXPECT_FALSE(network().sendForReply("USE_BULB", {""}, record));
    EXPECT_EQ(done.size(), 3U);
    EXPECT_EQ(overlays(), 0);
    EXPECT_TRUE(hostCalls.empty()) << "no busy indicator";
}

TEST_F(PlumoNetworkTest, NoLogLineCarriesTheUrlAnIdAPasswordOrThePassCode) {
    // The '#' in it goes out as %23, which is why the list below also looks for an escaped form.
    const std::string passCode = "Zq7#pX2!";
    writeServerSettings({{"baseUrl", server.url("")}, {"autoLoginPassCode", passCode}});
    server.route("POST", "/login/",
                 HttpReply::json(200, R"({"TYPE": "LOGIN", "SUCCESS": true, "ID": "kimminsu",)"
                                      R"( "NICKNAME": "Minsu"})"));
    server.route("POST", "/signup/",
                 HttpReply::json(200, R"({"TYPE": "SIGNUP", "ID": "leeyuna"})"));
    // This one fails on purpose, so the lines logged for a failure come under the same check as
    // those for a success.
    server.route("POST", "/nickname_check/", HttpReply::json(500, R"({"TYPE": "NICKNAME_CHECK"})"));
    network().sendData("LOGIN", {"kimminsu", network().autoLoginPassCode()});
    network().sendData("SIGNUP", {"leeyuna", "hunter22", "Yuna", "1"});
    network().sendData("NICKNAME_CHECK", {"Minsu"});
    ASSERT_TRUE(settle());
    ASSERT_EQ(server.requests().size(), 3U);
    // These four show that the requests were logged at all. Without them, an empty log would pass
    // the search for forbidden text.
    EXPECT_TRUE(logged("로그인"));
    EXPECT_TRUE(logged("회원가입"));
    EXPECT_TRUE(logged("nickname 체크"));
    EXPECT_TRUE(logged("LOGIN completed"));
    for (const std::string& secret :
         {passCode, std::string("kimminsu"), std::string("leeyuna"), std::string("hunter22"),
          std::string("Zq7%23pX2"), std::string("passwd="), std::string("?id=")}) {
        EXPECT_FALSE(loggedContaining(secret)) << secret;
    }
    // Neither the engine nor the client names the request's address.
    for (const auto& line : log) {
        EXPECT_EQ(line.find(server.url("")), std::string::npos) << line;
    }
}

TEST_F(PlumoNetworkTest, AGetBulbReplyIsAppliedToTheBulbs) {
    // The reply to a LOGIN request carries the type GET_BULB. The client goes by the TYPE in the
    // body, not by the request, and applies the values itself, with no listener registered.
    server.route("POST", "/login/",
                 HttpReply::json(200, R"({"TYPE": "GET_BULB", "BULB_COUNT": 2,)"
                                      R"( "BULB_TIME": "3:05", "BULB_CHARGE_SECOND": 600})"));
    network().sendData("LOGIN", {"player", "secret"});
    ASSERT_TRUE(settle());
    const GameData* data = GameData::getInstance();
    EXPECT_EQ(data->bulbCount, 2);
    EXPECT_EQ(data->bulbChargeSeconds, 600);
    // Still exactly the time the reply gave, because settle() steps no frames and the countdown
    // has not moved.
    EXPECT_EQ(data->bulbClockText(), "3:05");
    EXPECT_TRUE(data->isBulbThreadRunning());
}

TEST_F(PlumoNetworkTest, AnHttpsServerWorksWithItsCertificateTrusted) {
    std::string error;
    // Declared before the server that uses its files, so it is destroyed after it.
    auto certificate = quibo::test::TestCertificate::make(&error);
    ASSERT_TRUE(certificate.has_value()) << error;
    quibo::test::HttpTestServer secure(
        quibo::test::TlsFiles{certificate->certificateFile(), certificate->keyFile()});
    secure.route("POST", "/login/", HttpReply::json(200, kLoginOk));
    // Points the client at the TLS server in place of the fixture's plain one and names the test
    // certificate as the one to trust.
    writeServerSettings(
        {{"baseUrl", secure.url("")}, {"caFile", certificate->certificateFile().string()}});
    // rfind with position 0 tests for a prefix. It confirms that the client took up the new
    // address before anything is sent.
    ASSERT_EQ(network().baseUrl().rfind("https://", 0), 0U);

    const auto title = listen("LOGIN");
    network().sendData("LOGIN", {"player", "secret"});
    ASSERT_TRUE(settle());
    EXPECT_EQ(title->replies, (std::vector<std::string>{kLoginOk}));
    EXPECT_EQ(overlays(), 0);
}

}  // namespace
}  // namespace quibo::testing
