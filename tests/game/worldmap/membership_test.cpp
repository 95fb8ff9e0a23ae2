// A guest becomes a member from the map's options, against the real game server: the same two
// pages as the title's sign-up, the server's ID and nickname checks, and the join that keeps
// the guest's cleared stages, items and bulbs under the new ID and password.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "kite/files/settings_store.hpp"
#include "kite/ui/text_input.hpp"
#include "server_process.hpp"
#include "title/title_scene.hpp"
#include "title/user_record.hpp"
#include "worldmap/map_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

using quibo::server::testing::encode;

// The server as it runs by default: every request about the account needs its session.
class MembershipTest : public MapTest {
  protected:
    MembershipTest() : server({"--trusted-network", "off"}) {}

    void SetUp() override {
        MapTest::SetUp();
        // The server has to be running before the settings are written, since its port goes into
        // the base URL.
        ASSERT_TRUE(server.start()) << server.log();
        startEngine({{"baseUrl", "http://127.0.0.1:" + std::to_string(server.port())}});
    }

    // A guest of the server, logged in through the game's own client, with `cleared` stages
    // behind them on the server.
    void guestWithProgress(int cleared) {
        // Stays empty until a reply with content arrives. A request that fails without one makes
        // the wait below run out, so the record is never read while empty.
        std::optional<std::string> record;
        ASSERT_TRUE(PlumoNetwork::getInstance()->sendForReply(
            "GUEST_LOGIN", {},
            [&](std::optional<std::string> reply) { record = std::move(reply); }));
        ASSERT_TRUE(stepUntil([&] { return record.has_value(); })) << server.log();
        applyUserRecord(*record);
        ASSERT_TRUE(data().isGuest);
        // The client's own session is reused, so the direct server calls below act for the same
        // guest.
        const std::string session = PlumoNetwork::getInstance()->sessionToken();
        // The server counts stages from 1 and stageList from 0, hence the stage - 1. Each clear is
        // preceded by spending a bulb, and the count from the last answer is kept for comparison
        // after the join.
        for (int stage = 1; stage <= cleared; ++stage) {
            const auto bulb = server.callAs("/use_bulb/?id=" + encode(data().userId), session);
            ASSERT_TRUE(bulb.body.value("SUCCESS", false)) << bulb.text;
            bulbsLeft = bulb.body.value("BULB_COUNT", -1);
            const StageData& rule = *data().stageList.at(static_cast<std::size_t>(stage - 1));
            // The score is ten above the stage's last star score, to match the three stars it
            // claims.
            const auto answer = server.callAs(
                "/stage_clear/?nickname=" + encode(data().nickname) +
                    "&stage=" + std::to_string(stage) +
                    "&score=" + std::to_string(rule.starScores.back() + 10) + "&star=3&invention=0",
                session);
            ASSERT_TRUE(answer.body.value("SUCCESS", false)) << answer.text;
        }
        // The direct calls bypassed the client, so the local record is brought in line by hand.
        // Two cleared stages put the player on index 2, the third stage.
        data().clearedStages = cleared;
        data().nowStage = cleared;
    }

    WorldMapScene& openSignUp() {
        WorldMapScene& shown = openMap();
        for (const auto& button : shown.mainButtons()) {
            if (button->getTag() == TAG_OPTION) {
                tap(button.get());
            }
        }
        // Gives the options popup half a second to finish opening before a button in it is tapped.
        stepSeconds(0.5F);
        EXPECT_NE(shown.membershipButton(), nullptr);
        tap(shown.membershipButton());
        EXPECT_NE(shown.signUpNode(), nullptr);
        return shown;
    }
    // The ID page's inputs, past the caution.
    WorldMapScene& openInputPage() {
        WorldMapScene& shown = openSignUp();
        tap(findNode(shown.signUpNode(), "buttonNext"));
        return shown;
    }
    // Goes through the real input path: the tap starts editing, the router delivers the text, and
    // Enter ends it. Text already in the box is not cleared here, so a test that wants a fresh
    // value empties the box first.
    void typeInto(kite::EditBox* box, const std::string& text) {
        ASSERT_NE(box, nullptr);
        tap(box);
        ASSERT_TRUE(box->isEditing());
        kite::TextInputRouter::instance().onTextInput(text);
        kite::TextInputRouter::instance().onKey(kite::KeyCode::Enter);
        driver().step();
    }
    // The last tap asks for the ID check. The answer comes later, so callers settle before they
    // look at the next page.
    void fillIdPage(WorldMapScene& shown, const std::string& id, const std::string& password) {
        typeInto(shown.signUpIdBox(), id);
        typeInto(shown.signUpPasswordBox(), password);
        typeInto(shown.signUpRetypeBox(), password);
        tap(findNode(shown.signUpNode(), "buttonNext"));
    }
    bool settle() {
        return stepUntil([] { return PlumoNetwork::getInstance()->pendingRequests() == 0; });
    }
    std::string nicknameLine(WorldMapScene& shown) {
        return shownText(findNode(shown.avatarNode(), "textWrongNickName"));
    }
    // Opens the settings file anew on each call, so a test sees what was written to disk and not a
    // value held in memory.
    kite::SettingsStore stored() const {
        return kite::SettingsStore(userFolder() / kSettingsFileName);
    }
    // Asks the server directly, past the game's client, so the client's own session and record
    // play no part in the answer.
    nlohmann::json logIn(const std::string& id, const std::string& password) {
        return server.call("/login/?id=" + encode(id) + "&passwd=" + encode(password)).body;
    }
    // Makes an account for somebody else straight on the server, so that its ID and nickname are
    // already in use.
    void takenOnServer(const std::string& id, const std::string& nickname) {
        const auto made = server.call("/signup/?id=" + encode(id) + "&passwd=pass1234&nickname=" +
                                      encode(nickname) + "&avatar=0");
        ASSERT_TRUE(made.body.value("SUCCESS", false)) << made.text;
    }

    quibo::server::testing::ServerProcess server;
    // Set by guestWithProgress after each bulb spent; stays -1 when no stage is cleared.
    int bulbsLeft = -1;
};

TEST_F(MembershipTest, AJoinedGuestKeepsTheProgressAndLogsInWithTheNewId) {
    guestWithProgress(2);
    // Kept now, because the join replaces the user ID in the record and the old one is still
    // needed at the end.
    const std::string guestId = data().userId;
    const std::string session = PlumoNetwork::getInstance()->sessionToken();
    // The guest's item counts as the server holds them (a spent arrow, if there was one).
    const nlohmann::json items =
        server.callAs("/use_item/?id=" + encode(guestId) + "&item=item_arrow", session).body;
    ASSERT_TRUE(items["ITEM_COUNT"].is_array()) << items.dump();
    WorldMapScene& shown = openInputPage();
    fillIdPage(shown, "mina01", "pw1234");
    ASSERT_TRUE(settle()) << server.log();
    ASSERT_TRUE(shown.avatarNode()->isVisible());
    EXPECT_FALSE(shown.signUpNode()->isVisible());
    // The third avatar in the list; the server must later report AVATAR 2, the same index.
    tap(findNode(shown.avatarList()[2], "button"));
    typeInto(shown.nicknameBox(), "minami");
    // One button does two jobs. The first tap checks the nickname, and once its title has turned
    // to OK the second tap sends the join.
    tap(shown.nicknameCheckButton());
    ASSERT_TRUE(settle());
    EXPECT_EQ(shown.nicknameCheckButton()->getTitleText(), data().text("OK"));
    tap(shown.nicknameCheckButton());
    ASSERT_TRUE(settle()) << server.log();

    EXPECT_EQ(shown.signUpNode(), nullptr);
    EXPECT_EQ(shown.avatarNode(), nullptr);
    EXPECT_EQ(shown.popupNode(), nullptr) << "the options popup behind the pages goes too";
    EXPECT_TRUE(shown.isMapEnabled());
    EXPECT_FALSE(data().isGuest);
    EXPECT_EQ(data().userId, "mina01");
    EXPECT_EQ(data().nickname, "minami");
    EXPECT_EQ(stored().getString("ID", ""), "mina01");
    // The fallback is the opposite of what is expected, so a key that was never written fails the
    // test. The checks on the server's answer below do the same.
    EXPECT_FALSE(stored().getBool("ISGUEST", true));
    EXPECT_NE(stored().getString(kAutoLoginTokenKey, ""), "") << "the member's own token";

    // A fresh log-in shows that the progress moved to the new ID on the server, and not just in
    // the local record.
    const nlohmann::json member = logIn("mina01", "pw1234");
    ASSERT_TRUE(member.value("SUCCESS", false)) << member.dump();
    EXPECT_EQ(member.value("STAGE_CLEAR", -1), 2);
    EXPECT_FALSE(member.value("IS_GUEST", true));
    EXPECT_EQ(member.value("AVATAR", -1), 2);
    EXPECT_EQ(member.value("BULB_COUNT", -1), bulbsLeft);
    EXPECT_EQ(member["ITEM_COUNT"], items["ITEM_COUNT"]);
    // The old guest ID must not open with the new password, so the account was renamed and not
    // copied under both IDs.
    EXPECT_FALSE(logIn(guestId, "pw1234").value("SUCCESS", true));

    // The options now show a member's buttons.
    for (const auto& button : shown.mainButtons()) {
        if (button->getTag() == TAG_OPTION) {
            tap(button.get());
        }
    }
    stepSeconds(0.5F);
    // The button that offered membership to the guest now logs the member out, and the log-in
    // button is switched off.
    EXPECT_EQ(shownText(shown.membershipButton()), data().text("LOGOUT"));
    EXPECT_FALSE(shown.loginButton()->isEnabled());
    EXPECT_FALSE(shown.loginButton()->isBright());
}

TEST_F(MembershipTest, ClosingTheIdPageGivesTheOptionsBackAndSendsNothing) {
    guestWithProgress(0);
    // Effects have to be on for the cancel sound to be counted at the end.
    Globals::getInstance()->isFX = true;
    WorldMapScene& shown = openSignUp();
    // The options popup is hidden and not removed while the pages are open, which lets closing
    // them bring it back.
    EXPECT_FALSE(shown.popupNode()->isVisible());
    EXPECT_TRUE(shown.signUpIdBox()->isEnabled()) << "ready for the first next";
    EXPECT_FALSE(shown.signUpIdBox()->isVisible());
    tap(findNode(shown.signUpNode(), "buttonNext"));
    typeInto(shown.signUpIdBox(), "mina01");
    // Taken after the typing, so only host calls made by the close itself would change the count.
    const std::size_t before = hostCalls.size();
    tap(findNode(shown.signUpNode(), "buttonClose"));
    EXPECT_EQ(hostCalls.size(), before) << "no request, no busy indicator";
    EXPECT_EQ(shown.signUpNode(), nullptr);
    EXPECT_EQ(shown.avatarNode(), nullptr);
    ASSERT_NE(shown.popupNode(), nullptr);
    EXPECT_TRUE(shown.popupNode()->isVisible());
    EXPECT_FALSE(shown.isMapEnabled()) << "the map waits behind the options";
    EXPECT_EQ(shownText(shown.membershipButton()), data().text("GET_MEMBERSHIP"));
    EXPECT_TRUE(shown.bgmButton()->isBright());
    EXPECT_EQ(soundsPlayed("fx_cancel"), 1U);
    EXPECT_TRUE(data().isGuest);
}

TEST_F(MembershipTest, TheMapKeepsTheTitlesRulesAndTheServersRefusals) {
    // One refused sign-up: what is typed into the three boxes, and the key of the text that must
    // appear.
    struct Case {
        const char* what;
        const char* id;
        const char* password;
        const char* retyped;
        const char* message;
    };
    // Each row is meant to meet one refusal. Three Korean characters fill nine bytes in UTF-8 yet
    // must still count as too short, and both passwords match there so that the ID is what gets
    // refused.
    const Case cases[] = {
        {"all empty", "", "", "", "NO_INPUT_DATA"},
        {"typed differently", "mina01", "pw1234", "pw1235", "INVALID_PASSWORD"},
        {"three Korean characters", "가나다", "pw12", "pw12", "SHORT_ID"},
        {"taken on the server", "taken01", "pw1234", "pw1234", "EXIST_ID"},
    };
    takenOnServer("taken01", "other");
    guestWithProgress(0);
    WorldMapScene& shown = openInputPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one open page, so what the previous row typed has to be cleared first.
        for (kite::EditBox* box :
             {shown.signUpIdBox(), shown.signUpPasswordBox(), shown.signUpRetypeBox()}) {
            box->setText("");
        }
        if (*c.id != '\0') {
            typeInto(shown.signUpIdBox(), c.id);
        }
        if (*c.password != '\0') {
            typeInto(shown.signUpPasswordBox(), c.password);
        }
        if (*c.retyped != '\0') {
            typeInto(shown.signUpRetypeBox(), c.retyped);
        }
        tap(findNode(shown.signUpNode(), "buttonNext"));
        // Matters for the row with the taken ID, whose refusal comes from the server.
        ASSERT_TRUE(settle());
        kite::Node* line = findNode(shown.signUpNode(), "textWrongSignUp");
        // The qualified name is needed because the local variable shown hides the fixture's
        // function. That function also checks the parents, so a line on a hidden page would fail.
        EXPECT_TRUE(MapTest::shown(line));
        EXPECT_EQ(shownText(line), data().text(c.message));
        EXPECT_TRUE(shown.signUpNode()->isVisible());
        EXPECT_TRUE(shown.signUpIdBox()->isEnabled());
        // Waits just past the two seconds, which also keeps one row's message from being taken for
        // the next one's.
        stepSeconds(2.1F);
        EXPECT_FALSE(line->isVisible()) << "the message goes after two seconds";
    }
}

TEST_F(MembershipTest, ATakenNicknameAndALateTakenIdLeaveTheGuestAGuest) {
    takenOnServer("other01", "takenick");
    guestWithProgress(1);
    const std::string guestId = data().userId;
    WorldMapScene& shown = openInputPage();
    fillIdPage(shown, "late01", "pw1234");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(shown.avatarNode()->isVisible());

    typeInto(shown.nicknameBox(), "takenick");
    tap(shown.nicknameCheckButton());
    ASSERT_TRUE(settle());
    EXPECT_EQ(nicknameLine(shown), data().text("EXIST_NICKNAME"));
    // A refused nickname must leave the button asking for a check, or the next tap would send the
    // join.
    EXPECT_EQ(shown.nicknameCheckButton()->getTitleText(), data().text("DUPLICATE_CHECK"));
    EXPECT_TRUE(shown.nicknameBox()->isEnabled());
    stepSeconds(2.1F);
    // Unlike the message on the ID page, this line does not disappear: it goes back to its
    // standing hint.
    EXPECT_EQ(nicknameLine(shown), data().text("NICKNAME_48"));

    shown.nicknameBox()->setText("");
    typeInto(shown.nicknameBox(), "freenick");
    tap(shown.nicknameCheckButton());
    ASSERT_TRUE(settle());
    // Fatal, because the next tap is a join only if the nickname has been confirmed.
    ASSERT_EQ(shown.nicknameCheckButton()->getTitleText(), data().text("OK"));
    // Someone else takes the ID between its check and the join.
    takenOnServer("late01", "someone");
    tap(shown.nicknameCheckButton());
    ASSERT_TRUE(settle());
    // A refused join must change nothing about the player: still a guest, under the old ID, with
    // the new one not stored.
    EXPECT_TRUE(data().isGuest);
    EXPECT_EQ(data().userId, guestId);
    EXPECT_TRUE(stored().getString("ID", "") != "late01");
    ASSERT_NE(shown.avatarNode(), nullptr);
    EXPECT_TRUE(shown.avatarNode()->isVisible());
    EXPECT_TRUE(shown.nicknameBox()->isEnabled());
    EXPECT_TRUE(shown.nicknameCheckButton()->isEnabled());
    // The earlier confirmation is dropped, so the nickname has to be checked again before another
    // join.
    EXPECT_EQ(shown.nicknameCheckButton()->getTitleText(), data().text("DUPLICATE_CHECK"));
    EXPECT_EQ(nicknameLine(shown), data().text("SIGNUP_FAILED"));
}

TEST_F(MembershipTest, ChangingAConfirmedNicknameNeedsANewCheck) {
    guestWithProgress(0);
    WorldMapScene& shown = openInputPage();
    fillIdPage(shown, "mina02", "pw1234");
    ASSERT_TRUE(settle());
    typeInto(shown.nicknameBox(), "minami");
    tap(shown.nicknameCheckButton());
    ASSERT_TRUE(settle());
    ASSERT_EQ(shown.nicknameCheckButton()->getTitleText(), data().text("OK"));
    // Any edit after the confirmation must withdraw it, since the server approved only the earlier
    // text.
    typeInto(shown.nicknameBox(), "x");
    EXPECT_EQ(shown.nicknameCheckButton()->getTitleText(), data().text("DUPLICATE_CHECK"));
    // Back to the ID page and forward again: the typed texts stay.
    tap(findNode(shown.avatarNode(), "buttonClose"));
    // Closing the avatar page steps back to the ID page and does not end the sign-up, so the ID is
    // still there and can be edited.
    EXPECT_TRUE(shown.signUpNode()->isVisible());
    EXPECT_FALSE(shown.avatarNode()->isVisible());
    EXPECT_EQ(shown.signUpIdBox()->getText(), "mina02");
    EXPECT_TRUE(shown.signUpIdBox()->isEnabled());
}

}  // namespace
}  // namespace quibo::testing

#endif
