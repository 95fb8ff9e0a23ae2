// The title's way in against the real server: automatic, member and guest log-in, the main
// menu's new game and continue, and the popups that end the application.
#include <gtest/gtest.h>

#include "app/loading_scene.hpp"
#include "data/game_data.hpp"
#include "title_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo {
namespace {

using testing::TitleTest;

// Gives -1 while the running scene has no loading screen layer, so stepUntil can poll it with the
// title still up.
int loadingTypeShown(kite::Scene* scene) {
    const LoadingScene* loading = screenLayerOf<LoadingScene>(scene);
    return loading != nullptr ? loading->loadingType() : -1;
}

// Inheriting the constructor lets a derived fixture pass command-line flags to the server process;
// without any, the server starts with its defaults.
class TitleLoginTest : public TitleTest {
  protected:
    using TitleTest::TitleTest;
    // An account the server knows, remembered on this device as after an earlier log-in.
    void rememberAccount(const std::string& id, const std::string& token) {
        // The engine has to start first, since the settings store is ready only after that.
        // openTitle then finds a driver already there and keeps it, so the title reads the values
        // saved here.
        startEngine();
        Globals* globals = Globals::getInstance();
        globals->saveID(id);
        globals->saveAutoLogin(true);
        // With an empty token nothing is written at all, which gives the case of a remembered
        // account that has no token.
        if (!token.empty()) {
            globals->saveAutoLoginToken(token);
        }
    }
    // Needs the log-in choice on screen. It ends with press, which runs no frame after the
    // release, so a caller can look at the waiting state before the reply is handled; the caller
    // then waits for the outcome itself.
    void logInAsMember(const std::string& id, const std::string& password) {
        tap(title().loginSelectNode(), "buttonMember");
        type(title().loginIdBox(), id);
        type(title().loginPasswordBox(), password);
        press(findNode(title().loginNode(), "button_Login"));
    }
};

TEST_F(TitleLoginTest, AStoredTokenLogsInStraightToTheMainMenu) {
    const nlohmann::json account = signUpOnServer("mina", "pw12", "하늘바다");
    ASSERT_TRUE(account.contains("AUTOLOGIN_TOKEN")) << account;
    rememberAccount("mina", account["AUTOLOGIN_TOKEN"]);
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(scene.mainMenuNode()); }));
    EXPECT_FALSE(shown(scene.loginSelectNode()));
    EXPECT_FALSE(shown(scene.loginNode()));
    // The nickname was given only to the server, so finding it here shows that the log-in reply
    // reached the game data.
    EXPECT_EQ(GameData::getInstance()->nickname, "하늘바다");
    // A new member has no saved play to continue.
    const auto* resume =
        dynamic_cast<kite::Widget*>(findNode(scene.mainMenuNode(), "button_Continue"));
    ASSERT_NE(resume, nullptr);
    EXPECT_FALSE(resume->isEnabled());
    EXPECT_FALSE(resume->isBright());
}

TEST_F(TitleLoginTest, ARefusedAutomaticLogInOffersTheLogInChoice) {
    signUpOnServer("mina", "pw12", "하늘바다");
    rememberAccount("mina", "not-the-token");
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(scene.loginSelectNode()); }));
    // Wait until no request is pending, so that a late reply cannot still bring up the main menu
    // after the check below.
    ASSERT_TRUE(settle());
    EXPECT_FALSE(shown(scene.mainMenuNode()));
}

TEST_F(TitleLoginTest, WithoutATokenOrPassCodeNothingIsSentAndTheChoiceShows) {
    rememberAccount("mina", "");
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(scene.loginSelectNode()); }));
    // The activity indicator stands in for a request here: the host writes down each drawActivity,
    // and none may have been asked for by the time the choice shows.
    EXPECT_EQ(std::count(hostCalls.begin(), hostCalls.end(), "drawActivity"), 0);
}

// The shared pass code is an operator's opt-in, used only while no token of its own is stored.
class TitlePassCodeTest : public TitleLoginTest {
  protected:
    static constexpr const char* kPassCode = "Q8x!k2Zp";
    // The flag tells only the server about the code. The game learns it from its own server
    // settings, so a test must also pass it to startEngine.
    TitlePassCodeTest() : TitleLoginTest({"--autologin-code", kPassCode}) {}
};

TEST_F(TitlePassCodeTest, ThePassCodeLogsInOnlyWhenNoTokenIsStored) {
    signUpOnServer("mina", "pw12", "하늘바다");
    // rememberAccount is not used here because it starts the engine without a pass code in the
    // server settings; the ID and the automatic log-in flag are saved by hand instead.
    startEngine({{"autoLoginPassCode", kPassCode}});
    Globals::getInstance()->saveID("mina");
    Globals::getInstance()->saveAutoLogin(true);
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(scene.mainMenuNode()); }));
    ASSERT_TRUE(settle());

    // A stored token goes first: a stale one is refused although the pass code would do.
    Globals::getInstance()->saveAutoLoginToken("stale");
    // The client goes before the game data so that no reply arrives in between. The engine and
    // both settings files stay, so the second title sees the same ID, flag and pass code, and
    // differs only in having the stale token.
    PlumoNetwork::destroyInstance();
    restart();
    TitleScene& again = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(again.loginSelectNode()); }));
    EXPECT_FALSE(shown(again.mainMenuNode()));
}

TEST_F(TitleLoginTest, AnEmptyFieldShowsNoInputForOneSecondAndSendsNothing) {
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(scene.loginSelectNode()); }));
    // Each pass leaves one field empty: "mina" goes with an empty password, then an empty ID goes
    // with "pw12".
    for (const char* id : {"mina", ""}) {
        SCOPED_TRACE(id);
        hostCalls.clear();
        tap(scene.loginSelectNode(), "buttonMember");
        scene.loginIdBox()->setText(id);
        scene.loginPasswordBox()->setText(id[0] == '\0' ? "pw12" : "");
        tap(scene.loginNode(), "button_Login");
        kite::Node* wrong = findNode(scene.loginNode(), "textWrongLogin");
        EXPECT_TRUE(shown(wrong));
        EXPECT_EQ(shownText(wrong), text("NO_INPUT_DATA"));
        // The two steps bracket the second: at 0.95 s the message must still show, and at 1.05 s
        // it must be gone. The small margin leaves room for the frame that tap has already
        // stepped.
        driver().advance(0.95);
        EXPECT_TRUE(shown(wrong));
        driver().advance(0.1);
        EXPECT_FALSE(shown(wrong));
        EXPECT_TRUE(hostCalls.empty()) << "a request went out";
        EXPECT_EQ(PlumoNetwork::getInstance()->pendingRequests(), 0U);
    }
}

TEST_F(TitleLoginTest, AMemberLogInStoresTheAccountAndItsNewTokenAndShowsTheMenu) {
    signUpOnServer("mina", "pw12", "하늘바다");
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(scene.loginSelectNode()); }));
    logInAsMember("mina", "pw12");
    // The password box shows bullets, never the password.
    EXPECT_EQ(scene.loginPasswordBox()->getDisplayedText().find("pw12"), std::string::npos);
    // This holds only because no frame has run since the release: the box is locked while the
    // log-in waits for its reply.
    EXPECT_FALSE(scene.loginIdBox()->isEnabled());
    ASSERT_TRUE(stepUntil([&] { return shown(scene.mainMenuNode()); }));
    // stored() opens the settings file afresh, so these checks cover what was written to disk and
    // not just what Globals holds in memory.
    EXPECT_TRUE(stored().getBool("AUTOLOGIN"));
    EXPECT_EQ(stored().getString("ID"), "mina");
    EXPECT_FALSE(stored().getString(kAutoLoginTokenKey).empty());
    // The log has gathered every line since SetUp, so the password may not appear in any message
    // of the whole run.
    for (const auto& line : log) {
        EXPECT_EQ(line.find("pw12"), std::string::npos) << line;
    }
}

TEST_F(TitleLoginTest, AWrongPasswordShowsTheMessageAndGivesTheControlsBack) {
    signUpOnServer("mina", "pw12", "하늘바다");
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(scene.loginSelectNode()); }));
    logInAsMember("mina", "pw99");
    kite::Node* wrong = findNode(scene.loginNode(), "textWrongLogin");
    ASSERT_TRUE(stepUntil([&] { return shown(wrong); }));
    EXPECT_EQ(shownText(wrong), text("INVALID_ID_PASSWORD"));
    EXPECT_TRUE(scene.loginIdBox()->isEnabled());
    const auto* login = dynamic_cast<kite::Widget*>(findNode(scene.loginNode(), "button_Login"));
    // Enabled and bright are separate states, the first for taking touches and the second for the
    // look, and both must come back.
    EXPECT_TRUE(login->isEnabled() && login->isBright());
    EXPECT_FALSE(shown(scene.mainMenuNode()));
    // A refused log-in must not be remembered as an automatic one.
    EXPECT_FALSE(stored().getBool("AUTOLOGIN"));
}

TEST_F(TitleLoginTest, TheGuestWarningLeadsToAGuestAccountOrBackToTheChoice) {
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(scene.loginSelectNode()); }));
    tap(scene.loginSelectNode(), "buttonGuest");
    ASSERT_NE(scene.guestWarningNode(), nullptr);
    EXPECT_EQ(textOf(scene.guestWarningNode(), "text"), text("GUEST_WARNING"));
    EXPECT_FALSE(shown(scene.loginSelectNode()));
    tap(scene.guestWarningNode(), "buttonClose");
    EXPECT_EQ(scene.guestWarningNode(), nullptr);
    EXPECT_TRUE(shown(scene.loginSelectNode()));
    // The count runs from the start of the test, so exactly one means that opening the warning did
    // not play the cancel sound.
    EXPECT_EQ(soundsPlayed("fx_cancel"), 1U);

    tap(scene.loginSelectNode(), "buttonGuest");
    tap(scene.guestWarningNode(), "buttonNext");
    ASSERT_TRUE(stepUntil([&] { return shown(scene.mainMenuNode()); }));
    EXPECT_TRUE(GameData::getInstance()->isGuest);
    EXPECT_TRUE(stored().getBool("AUTOLOGIN"));
    // A guest is remembered by a token just as a member is.
    EXPECT_FALSE(stored().getString(kAutoLoginTokenKey).empty());
}

TEST_F(TitleLoginTest, ANewPlayersNewGameGoesStraightToThePrologueWithoutAReset) {
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(scene.loginSelectNode()); }));
    tap(scene.loginSelectNode(), "buttonGuest");
    tap(scene.guestWarningNode(), "buttonNext");
    ASSERT_TRUE(stepUntil([&] { return shown(scene.mainMenuNode()); }));
    // The guest log-in has left its own activity calls behind; clearing them makes the last check
    // count only what the new game does.
    hostCalls.clear();
    tap(scene.mainMenuNode(), "button_NewGame");
    EXPECT_EQ(scene.newGameWarningNode(), nullptr);
    // Read right after the tap's single frame, without stepUntil, because no server reply stands
    // between the button and the prologue.
    EXPECT_EQ(loadingTypeShown(driver().scene()), LOADING_PROLOGUE);
    EXPECT_TRUE(hostCalls.empty()) << "RESET went out";
}

class TitlePlayedTest : public TitleLoginTest {
  protected:
    // A member who has cleared a stage, logged in automatically to the main menu.
    TitleScene& openAsPlayer() {
        // The account is played on the server before the title opens, so the automatic log-in's
        // reply already carries the record.
        const nlohmann::json account = signUpOnServer("mina", "pw12", "하늘바다");
        // The first bulb spent marks the account as played.
        EXPECT_EQ(server.call("/use_bulb/?id=mina").status, 200);
        const auto cleared =
            server.call("/stage_clear/?nickname=" + quibo::server::testing::encode("하늘바다") +
                        "&stage=1&score=900&star=2&invention=0");
        EXPECT_EQ(cleared.status, 200);
        rememberAccount("mina", account.value("AUTOLOGIN_TOKEN", ""));
        TitleScene& scene = openTitle();
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // reference, so a failure here is reported and the test goes on.
        EXPECT_TRUE(stepUntil([&] { return shown(scene.mainMenuNode()); }));
        EXPECT_TRUE(GameData::getInstance()->isPlayed);
        return scene;
    }
    // Gives null when the name is not found or is not a widget, and the callers use the result
    // unchecked, so the name must exist in the main menu.
    kite::Widget* menuButton(TitleScene& scene, const char* name) {
        return dynamic_cast<kite::Widget*>(findNode(scene.mainMenuNode(), name));
    }
};

TEST_F(TitlePlayedTest, ClosingTheNewGameWarningEnablesBothButtonsAgain) {
    TitleScene& scene = openAsPlayer();
    tap(scene.mainMenuNode(), "button_NewGame");
    ASSERT_NE(scene.newGameWarningNode(), nullptr);
    EXPECT_EQ(textOf(scene.newGameWarningNode(), "text"), text("NEWGAME_WARNING"));
    // Both buttons are locked while the warning is open, so neither way out of the menu can be
    // taken behind it.
    EXPECT_FALSE(menuButton(scene, "button_NewGame")->isEnabled());
    EXPECT_FALSE(menuButton(scene, "button_Continue")->isEnabled());
    tap(scene.newGameWarningNode(), "buttonClose");
    EXPECT_EQ(scene.newGameWarningNode(), nullptr);
    EXPECT_TRUE(menuButton(scene, "button_NewGame")->isEnabled());
    EXPECT_TRUE(menuButton(scene, "button_Continue")->isEnabled());
}

TEST_F(TitlePlayedTest, ConfirmingTheNewGameResetsTheRecordAndOpensThePrologue) {
    TitleScene& scene = openAsPlayer();
    tap(scene.mainMenuNode(), "button_NewGame");
    tap(scene.newGameWarningNode(), "button");
    // Unlike a new player's new game, this one waits for the server to answer the reset, so the
    // prologue comes some frames after the tap.
    ASSERT_TRUE(stepUntil([&] { return loadingTypeShown(driver().scene()) == LOADING_PROLOGUE; }));
    EXPECT_FALSE(GameData::getInstance()->isPlayed);
    EXPECT_EQ(GameData::getInstance()->clearedStages, 0);
}

TEST_F(TitlePlayedTest, ContinueOpensTheWorldMapsLoadingScreen) {
    TitleScene& scene = openAsPlayer();
    tap(scene.mainMenuNode(), "button_Continue");
    // Continue needs no reply first, so one frame after the tap is enough.
    EXPECT_EQ(loadingTypeShown(driver().scene()), LOADING_WORLDMAP);
}

TEST_F(TitleLoginTest, WithoutANetworkTheNoInternetPopupEndsTheApplication) {
    // The host holds a reference to this number, so setting it before the title opens is enough to
    // make the game find itself offline.
    network = -1;
    TitleScene& scene = openTitle();
    driver().stepFrames(3);
    EXPECT_FALSE(shown(scene.loginSelectNode()));
    kite::Node* popup = nullptr;
    // The popup is searched for among the title's direct children; having a title text and the
    // exact message together tells it from the other panels.
    for (const auto& child : scene.getChildren()) {
        if (findNode(child.get(), "textTitle") != nullptr &&
            textOf(child.get(), "text") == text("NO_INTERNET")) {
            popup = child.get();
        }
    }
    ASSERT_NE(popup, nullptr);
    tap(popup, "button");
    EXPECT_TRUE(driver().director().isEnding());
}

TEST_F(TitleLoginTest, EnglishReplacesTheSceneFilesTextsAndKoreanKeepsThem) {
    TitleScene& english = openTitle("en");
    EXPECT_EQ(textOf(english.mainMenuNode(), "button_NewGame"), text("NEWGAME"));
    EXPECT_EQ(textOf(english.loginNode(), "button_Signup"), text("JOIN"));
    // This replaces the running scene in the same engine, so the English title must not be used
    // from here on.
    TitleScene& korean = openTitle("kr");
    // The literal is the scene file's own Korean text, left as it is, while the guest button below
    // takes its text from the text table in Korean too.
    EXPECT_EQ(textOf(korean.mainMenuNode(), "button_NewGame"), "새 게임");
    EXPECT_EQ(textOf(korean.loginSelectNode(), "buttonGuest"), text("GUEST_LOGIN"));
}

}  // namespace
}  // namespace quibo

#endif
