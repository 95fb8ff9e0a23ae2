// Sign-up on the title against the real server: the caution page, the input rules in their
// order, the ID and nickname checks, the avatars, and the sign-up that logs the member in.
#include <gtest/gtest.h>

#include "data/game_data.hpp"
#include "kite/gfx/sprite.hpp"
#include "title_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo {
namespace {

using testing::TitleTest;

// Walks the title to one of two sign-up pages and reads back what they show. The page openers
// return a reference, so they check with EXPECT: an ASSERT works only in functions that return
// void. A page that never appears is therefore reported, and the test still goes on from there.
class TitleSignUpTest : public TitleTest {
  protected:
    // The sign-up panel's input page, reached from the log-in panel.
    TitleScene& openInputPage() {
        // The log-in choice is not there at once, so the first tap has to wait for it. The
        // buttonNext tap at the end only turns the caution page into the input page and submits
        // nothing.
        TitleScene& scene = openTitle();
        EXPECT_TRUE(stepUntil([&] { return shown(scene.loginSelectNode()); }));
        tap(scene.loginSelectNode(), "buttonMember");
        tap(scene.loginNode(), "button_Signup");
        tap(scene.signUpNode(), "buttonNext");
        return scene;
    }
    // The fixed password "pw12" passes the password rules, so only the ID decides whether the
    // avatar page opens. The ID must keep the length rules and be free on the server, as a taken
    // one leaves the player on the input page.
    TitleScene& openAvatarPage(const std::string& id) {
        TitleScene& scene = openInputPage();
        type(scene.signUpIdBox(), id);
        type(scene.signUpPasswordBox(), "pw12");
        type(scene.signUpRetypeBox(), "pw12");
        tap(scene.signUpNode(), "buttonNext");
        EXPECT_TRUE(stepUntil([&] { return shown(scene.avatarNode()); }));
        return scene;
    }
    // The count runs over everything in hostCalls, so a test clears that list just before the step
    // it measures.
    int requestsSent() const {
        return static_cast<int>(std::count(hostCalls.begin(), hostCalls.end(), "drawActivity"));
    }
    // One text node serves two uses: it holds the NICKNAME_48 hint at rest and gives way to an
    // error message for about two seconds.
    std::string nicknameLine(TitleScene& scene) {
        return textOf(scene.avatarNode(), "textWrongNickName");
    }
    // The button's title tells which step it will take: DUPLICATE_CHECK while the nickname still
    // needs a check, OK once the server has accepted it and the next press signs up.
    std::string checkFace(TitleScene& scene) { return scene.nicknameCheckButton()->getTitleText(); }
};

TEST_F(TitleSignUpTest, TheFirstNextOnlyRevealsTheInputPage) {
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(scene.loginSelectNode()); }));
    tap(scene.loginSelectNode(), "buttonMember");
    tap(scene.loginNode(), "button_Signup");
    kite::Node* panel = scene.signUpNode();
    EXPECT_TRUE(shown(panel));
    EXPECT_FALSE(shown(scene.loginNode()));
    EXPECT_FALSE(shown(findNode(panel, "textSignUpNotice")));
    EXPECT_FALSE(shown(scene.signUpIdBox()));
    EXPECT_EQ(textOf(panel, "textSignUpTitle"), text("CAUTION"));
    // Cleared here so that the zero at the end speaks for buttonNext alone.
    hostCalls.clear();

    tap(panel, "buttonNext");
    for (const char* name : {"textSignUpNotice", "textID", "textPasswd_0", "textPasswd_1",
                             "spriteInput_0", "spriteInput_1", "spriteInput_2"}) {
        EXPECT_TRUE(shown(findNode(panel, name))) << name;
    }
    EXPECT_TRUE(shown(scene.signUpIdBox()));
    EXPECT_TRUE(scene.signUpRetypeBox()->isEnabled());
    // Both belong to the same panel and must stay hidden: showing the inputs must not bring up
    // every child, least of all the error line.
    EXPECT_FALSE(shown(findNode(panel, "textLost")));
    EXPECT_FALSE(shown(findNode(panel, "textWrongSignUp")));
    EXPECT_EQ(textOf(panel, "textSignUpTitle"), text("REGISTER"));
    EXPECT_EQ(textOf(panel, "buttonNext"), text("NEXT"));
    EXPECT_EQ(requestsSent(), 0);
}

// The message is a text key, looked up with text() before it is compared, so the cases hold in
// whichever language the run uses.
struct RuleCase {
    const char* what;
    const char* id;
    const char* password;
    const char* retyped;
    const char* message;
};

TEST_F(TitleSignUpTest, TheFirstBrokenRuleIsShownForTwoSecondsAndNothingIsSent) {
    // The rules run in this order: empty fields, differing passwords, a long password, a short
    // one, then the ID's length. Several cases break two rules to pin that down: "abcdefghi"
    // against "abcdefghj" is both different and nine long, and the difference wins. The Korean ID
    // shows that characters are counted: its nine bytes would otherwise be refused as LONG_ID,
    // just as "abcdefghi" is.
    const RuleCase cases[] = {
        {"all empty", "", "", "", "NO_INPUT_DATA"},
        {"retype empty", "mina", "pw12", "", "NO_INPUT_DATA"},
        {"typed differently, too long as well", "mina", "abcdefghi", "abcdefghj",
         "INVALID_PASSWORD"},
        {"nine characters twice", "mina", "abcdefghi", "abcdefghi", "LONG_PASSWORD"},
        {"three characters", "mina", "abc", "abc", "SHORT_PASSWORD"},
        {"three Korean characters are nine bytes", "가나다", "pw12", "pw12", "SHORT_ID"},
        {"nine characters", "abcdefghi", "pw12", "pw12", "LONG_ID"},
        {"a short ID waits for the password rules", "ab", "x", "x", "SHORT_PASSWORD"},
    };
    TitleScene& scene = openInputPage();
    kite::Node* wrong = findNode(scene.signUpNode(), "textWrongSignUp");
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        hostCalls.clear();
        // The page is reused for all cases, so setText replaces what the previous case left in the
        // boxes, where type would add to it.
        scene.signUpIdBox()->setText(c.id);
        scene.signUpPasswordBox()->setText(c.password);
        scene.signUpRetypeBox()->setText(c.retyped);
        tap(scene.signUpNode(), "buttonNext");
        EXPECT_TRUE(shown(wrong));
        EXPECT_EQ(shownText(wrong), text(c.message));
        // The two steps close in on the two seconds from both sides: still shown after 1.95, gone
        // after 2.05. The message has to be gone before the next case, or that case could pass on
        // an old one.
        driver().advance(1.95);
        EXPECT_TRUE(shown(wrong));
        driver().advance(0.1);
        EXPECT_FALSE(shown(wrong));
        EXPECT_EQ(requestsSent(), 0);
        EXPECT_EQ(scene.signUpIdBox()->getText(), c.id) << "the typed text was lost";
    }
}

TEST_F(TitleSignUpTest, ATakenIdIsRefusedWithTheInputsEnabledAgain) {
    signUpOnServer("mina", "pw12", "하늘바다");
    TitleScene& scene = openInputPage();
    type(scene.signUpIdBox(), "mina");
    type(scene.signUpPasswordBox(), "pw34");
    type(scene.signUpRetypeBox(), "pw34");
    press(findNode(scene.signUpNode(), "buttonNext"));
    // Read straight after the press, before stepUntil gives the server's answer time to arrive.
    // Once the answer is handled the box is enabled again, so a later look would miss the lock.
    EXPECT_FALSE(scene.signUpIdBox()->isEnabled());
    kite::Node* wrong = findNode(scene.signUpNode(), "textWrongSignUp");
    // The message alone is not enough to wait for: with no request pending as well, no late answer
    // can change the boxes or open the avatar page after the checks.
    ASSERT_TRUE(stepUntil(
        [&] { return shown(wrong) && PlumoNetwork::getInstance()->pendingRequests() == 0; }));
    EXPECT_EQ(shownText(wrong), text("EXIST_ID"));
    EXPECT_TRUE(scene.signUpIdBox()->isEnabled());
    EXPECT_FALSE(shown(scene.avatarNode()));
    // Back on the log-in panel and into the sign-up again, the typed texts stay.
    tap(scene.signUpNode(), "buttonClose");
    EXPECT_TRUE(shown(scene.loginNode()));
    tap(scene.loginNode(), "button_Signup");
    EXPECT_EQ(scene.signUpIdBox()->getText(), "mina");
}

TEST_F(TitleSignUpTest, TouchingTheSelectedAvatarChangesNothingAndAnotherMovesTheCheck) {
    TitleScene& scene = openAvatarPage("mina");
    const auto& avatars = scene.avatarList();
    ASSERT_GE(avatars.size(), 6U);
    // An avatar's tag is 1 when it is selected and 0 when not, so the list of tags shows both
    // which one is chosen and that no second one is.
    auto selected = [&] {
        std::vector<int> tags;
        for (kite::Node* avatar : avatars) {
            tags.push_back(avatar->getTag());
        }
        return tags;
    };
    // The check mark is a child added to the avatar's sprite, so the sprite's child count is 1
    // with the mark and 0 without it.
    auto checkMarks = [](kite::Node* avatar) {
        return avatar->getChildByName("sprite")->getChildrenCount();
    };
    // The first avatar is chosen before any touch, so a player may go on without picking one.
    // Comparing whole lists also requires exactly six avatars.
    EXPECT_EQ(selected(), (std::vector<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(checkMarks(avatars[0]), 1U);
    // Earlier taps may have played the sound too, so only the difference counts: none for the
    // avatar already selected, one for a real change.
    const std::size_t soundsBefore = soundsPlayed("fx_select");

    tap(avatars[0], "button");
    EXPECT_EQ(selected(), (std::vector<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(checkMarks(avatars[0]), 1U);
    EXPECT_EQ(soundsPlayed("fx_select"), soundsBefore);

    tap(avatars[4], "button");
    EXPECT_EQ(selected(), (std::vector<int>{0, 0, 0, 0, 1, 0}));
    // The old mark has to be taken off as well as the new one put on, otherwise two avatars would
    // look chosen.
    EXPECT_EQ(checkMarks(avatars[0]), 0U);
    EXPECT_EQ(checkMarks(avatars[4]), 1U);
    EXPECT_EQ(soundsPlayed("fx_select"), soundsBefore + 1);
}

TEST_F(TitleSignUpTest, NicknameRulesAndTheCheckButtonsTwoFaces) {
    signUpOnServer("jiho", "pw12", "바다하늘");
    TitleScene& scene = openAvatarPage("mina");
    EXPECT_EQ(nicknameLine(scene), text("NICKNAME_48"));
    EXPECT_EQ(checkFace(scene), text("DUPLICATE_CHECK"));

    // These two break the length rule by characters: two are too few and nine too many. The page
    // refuses them itself, so no request goes out, and the hint comes back after the message.
    const std::pair<const char*, const char*> broken[] = {{"하늘", "SHORT_NICKNAME"},
                                                          {"가나다라마바사아자", "LONG_NICKNAME"}};
    for (const auto& [nickname, message] : broken) {
        SCOPED_TRACE(message);
        hostCalls.clear();
        scene.nicknameBox()->setText(nickname);
        tap(scene.nicknameCheckButton());
        EXPECT_EQ(nicknameLine(scene), text(message));
        driver().advance(2.05);
        EXPECT_EQ(nicknameLine(scene), text("NICKNAME_48"));
        EXPECT_EQ(requestsSent(), 0);
    }

    // Four characters pass the length rule, so this refusal can only come from the server, where
    // jiho already holds the nickname. The box must be usable again for another try.
    scene.nicknameBox()->setText("바다하늘");
    tap(scene.nicknameCheckButton());
    ASSERT_TRUE(stepUntil([&] { return nicknameLine(scene) == text("EXIST_NICKNAME"); }));
    EXPECT_TRUE(scene.nicknameBox()->isEnabled());
    EXPECT_EQ(checkFace(scene), text("DUPLICATE_CHECK"));

    // setText puts in three characters and type adds the fourth, which gives the free nickname of
    // four characters. Going through type for the last one covers text entered by the player.
    scene.nicknameBox()->setText("하늘바");
    type(scene.nicknameBox(), "다");  // typed in Korean, four characters
    press(scene.nicknameCheckButton());
    // The box is locked while the check is under way, so the nickname that gets the OK is the one
    // that was sent.
    EXPECT_FALSE(scene.nicknameBox()->isEnabled());
    ASSERT_TRUE(stepUntil([&] { return checkFace(scene) == text("OK"); }));
    EXPECT_TRUE(scene.nicknameBox()->isEnabled());

    // One more character needs a new check before the sign-up.
    type(scene.nicknameBox(), "요");
    EXPECT_EQ(checkFace(scene), text("DUPLICATE_CHECK"));
}

TEST_F(TitleSignUpTest, ARefusedSignUpGivesThePageBackWithAMessage) {
    TitleScene& scene = openAvatarPage("mina");
    type(scene.nicknameBox(), "하늘바다");
    tap(scene.nicknameCheckButton());
    ASSERT_TRUE(stepUntil([&] { return checkFace(scene) == text("OK"); }));
    // Someone else takes the nickname between the check and the sign-up.
    signUpOnServer("jiho", "pw34", "하늘바다");
    // The same button as for the check: with the OK face, this press sends the sign-up.
    press(scene.nicknameCheckButton());
    EXPECT_FALSE(scene.nicknameCheckButton()->isEnabled());
    ASSERT_TRUE(stepUntil([&] { return nicknameLine(scene) == text("SIGNUP_FAILED"); }));
    EXPECT_TRUE(scene.nicknameBox()->isEnabled());
    EXPECT_TRUE(scene.nicknameCheckButton()->isEnabled());
    // The close button is locked along with the others during the sign-up, and a refusal has to
    // free it too, or the player could not leave the page.
    EXPECT_TRUE(
        dynamic_cast<kite::Widget*>(findNode(scene.avatarNode(), "buttonClose"))->isEnabled());
    // The earlier OK no longer holds after a refusal, so the nickname must be checked again before
    // another sign-up.
    EXPECT_EQ(checkFace(scene), text("DUPLICATE_CHECK"));
    EXPECT_TRUE(shown(scene.avatarNode()));
    EXPECT_FALSE(shown(scene.mainMenuNode()));
    driver().advance(2.05);
    EXPECT_EQ(nicknameLine(scene), text("NICKNAME_48"));
}

TEST_F(TitleSignUpTest, ASignUpLogsTheMemberInAndTheNextStartLogsInByItself) {
    TitleScene& scene = openAvatarPage("mina");
    // Index 2 rather than the preselected 0, so the avatar read from the server at the end shows
    // that the choice was really sent.
    tap(scene.avatarList()[2], "button");
    type(scene.nicknameBox(), "하늘바다");
    tap(scene.nicknameCheckButton());
    ASSERT_TRUE(stepUntil([&] { return checkFace(scene) == text("OK"); }));
    tap(scene.nicknameCheckButton());
    ASSERT_TRUE(stepUntil([&] { return shown(scene.mainMenuNode()); }));
    EXPECT_FALSE(shown(scene.avatarNode()));
    EXPECT_FALSE(shown(scene.signUpNode()));
    EXPECT_EQ(GameData::getInstance()->nickname, "하늘바다");
    EXPECT_EQ(stored().getString("ID"), "mina");
    // The next start needs this token: with it the title logs in without showing the log-in
    // choice.
    EXPECT_FALSE(stored().getString(kAutoLoginTokenKey).empty());

    ASSERT_TRUE(settle());
    // The session token lives in this object. Destroying it makes the second title log in from
    // what was stored on the device.
    PlumoNetwork::destroyInstance();
    restart();
    TitleScene& again = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(again.mainMenuNode()); }));
    EXPECT_FALSE(shown(again.loginSelectNode()));
    // Asked last, because a log-in with the password makes the stored token stop working. The
    // default of -1 makes a reply without an avatar fail instead of passing as some avatar.
    const auto record = server.call("/login/?id=mina&passwd=pw12");
    EXPECT_EQ(record.body.value("AVATAR", -1), 2);
}

}  // namespace
}  // namespace quibo

#endif
