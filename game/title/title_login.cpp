// The title's way in: member and automatic log-in, guest play, the main menu with its new game
// and continue, the popups that end the application, and the replies that move it all on.

#include <string>

#include "app/globals.hpp"
#include "app/loading_scene.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/director.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "net/plumo_network.hpp"
#include "net/reply_json.hpp"
#include "title/title_scene.hpp"
#include "title/title_widgets.hpp"
#include "title/user_record.hpp"

namespace quibo {

namespace {

constexpr float kNoInputSeconds = 1.0F;
constexpr float kWrongLoginSeconds = 2.0F;
constexpr int kPopupZOrder = 100;
// These tags overlap TAG_SIGNUP (0) and TAG_LOGIN (1), so the warning's buttons need their own
// listener; through buttonEvent, OK would open the sign-up.
constexpr int kWarningOkTag = 0;
constexpr int kWarningCloseTag = 1;

}  // namespace

// Acts once per title: the flag is set before anything is sent, so a second call can't start
// another log-in.
void TitleScene::wayIn() {
    if (wayInTaken_) {
        return;
    }
    wayInTaken_ = true;
    if (globals_->loadAutoLogin()) {
        doAutoLogin();
    } else {
        drawLoginSelect();
    }
}

void TitleScene::drawLoginSelect() {
    // loginNode_ is looked up by name and may be null, while loginSelectNode_ comes from
    // loadPanel, which gives at least an empty node.
    if (loginNode_ != nullptr) {
        loginNode_->setVisible(false);
    }
    loginSelectNode_->setVisible(true);
}

void TitleScene::doLogin() {
    const std::string id = loginIdBox_ ? loginIdBox_->getText() : std::string();
    const std::string password = loginPasswordBox_ ? loginPasswordBox_->getText() : std::string();
    if (id.empty() || password.empty()) {
        flashText(findNode(loginNode_, "textWrongLogin"), gameData_->text("NO_INPUT_DATA"),
                  kNoInputSeconds);
        return;
    }
    // Locked until the reply, so the same log-in can't be sent twice. loginRefused unlocks the
    // controls again, and so does the branch below when nothing was sent.
    setLoginControlsEnabled(false);
    // Set before the reply arrives, because finishLogin stores gameData_->userId as the ID for the
    // next start.
    gameData_->userId = id;
    if (!sendAndWait("LOGIN", {id, password})) {
        setLoginControlsEnabled(true);
    }
}

// The account proves itself with its own token from the last log-in; the shared pass code is
// only an operator's opt-in for servers without tokens.
void TitleScene::doAutoLogin() {
    std::string secret = globals_->loadAutoLoginToken();
    if (secret.empty()) {
        secret = PlumoNetwork::getInstance()->autoLoginPassCode();
    }
    // The ID was loaded from the settings by drawTitle. Without an ID or a secret no request is
    // made, and the player gets the log-in choice instead.
    if (gameData_->userId.empty() || secret.empty()) {
        kite::log("auto-login: no stored account to log in with; asking the player");
        drawLoginSelect();
        return;
    }
    // True only while a request is under way. loginRefused reads it to tell a refused automatic
    // log-in from a member's wrong password.
    autoLoginPending_ = sendAndWait("LOGIN", {gameData_->userId, secret});
    if (!autoLoginPending_) {
        drawLoginSelect();
    }
}

void TitleScene::setLoginControlsEnabled(bool enabled) {
    setControlEnabled(loginIdBox_.get(), enabled);
    setControlEnabled(loginPasswordBox_.get(), enabled);
    setControlEnabled(findNode(loginNode_, "button_Signup"), enabled, true);
    setControlEnabled(findNode(loginNode_, "button_Login"), enabled, true);
}

void TitleScene::drawGuestWarning() {
    loginSelectNode_->setVisible(false);
    // Drops an earlier warning first, so at most one is attached and guestWarningNode_ refers to
    // it.
    removeGuestWarning();
    guestWarningNode_ = kite::SceneReader::load(kGuestWarningSceneFile);
    if (!guestWarningNode_) {
        // An empty node stands in when the scene file can't be loaded, so the position and the
        // child below still have something to work on.
        guestWarningNode_ = kite::Node::create();
    }
    guestWarningNode_->setPosition(loginSelectNode_->getPosition());
    addChild(guestWarningNode_, kPopupZOrder);
    attachButton(guestWarningNode_.get(), "buttonClose");
    attachButton(guestWarningNode_.get(), "buttonNext");
    setNodeText(findNode(guestWarningNode_.get(), "buttonNext"), gameData_->text("OK"));
    setNodeText(findNode(guestWarningNode_.get(), "textTitle"), gameData_->text("CAUTION"));
    setNodeText(findNode(guestWarningNode_.get(), "text"), gameData_->text("GUEST_WARNING"));
}

void TitleScene::removeGuestWarning() {
    if (guestWarningNode_) {
        guestWarningNode_->removeFromParent();
        guestWarningNode_ = nullptr;
    }
}

// A request that can't be sent brings back the choice that drawGuestWarning hid; a refusal by the
// server does the same in parseNetworkResult.
void TitleScene::doGuestLogin() {
    if (!sendAndWait("GUEST_LOGIN", {})) {
        drawLoginSelect();
    }
}

void TitleScene::drawMainMenu() {
    // The log-in choice is not among these panels; finishLogin hides it before it calls here.
    for (kite::Node* panel : {loginNode_, avatarNode_.get(), signUpNode_.get()}) {
        if (panel != nullptr) {
            panel->setVisible(false);
        }
    }
    if (mainMenuNode_ == nullptr) {
        return;
    }
    mainMenuNode_->setVisible(true);
    setControlEnabled(findNode(mainMenuNode_, "button_NewGame"), true, true);
    // Continue is open only to a player with saved progress, so isPlayed must be up to date before
    // the menu is drawn.
    setControlEnabled(findNode(mainMenuNode_, "button_Continue"), gameData_->isPlayed, true);
}

// A player who has played is warned first: a new game wipes the saved progress on the server.
void TitleScene::selectNewGame() {
    if (!gameData_->isPlayed) {
        LoadingScene::openWithType(LOADING_PROLOGUE);
        return;
    }
    // Both menu buttons stay off while the warning is up, so neither can be used beneath it;
    // closeNewGameWarning turns them on again.
    setControlEnabled(findNode(mainMenuNode_, "button_NewGame"), false);
    setControlEnabled(findNode(mainMenuNode_, "button_Continue"), false);
    drawNewGameWarning();
}

void TitleScene::drawNewGameWarning() {
    newGameWarning_ = makeWarningPopup("CAUTION", "NEWGAME_WARNING");
    for (const char* name : {"button", "buttonClose"}) {
        if (kite::Widget* button = findWidget(newGameWarning_.get(), name)) {
            button->setVisible(true);
            button->addTouchEventListener([this](kite::Widget* sender, kite::TouchEventType type) {
                selectNewGameWarning(sender, type);
            });
        }
    }
}

void TitleScene::selectNewGameWarning(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || sender == nullptr) {
        return;
    }
    // The tapped button goes dead at once, so a second tap can't send another reset or close the
    // popup twice.
    sender->setEnabled(false);
    if (sender->getTag() == kWarningOkTag) {
        globals_->playEffect("sound/fx_select.mp3");
        // After OK both buttons are off and the popup stays up during the wait. A refused or
        // unsent reset closes it; an accepted one leaves for the prologue.
        setControlEnabled(findNode(newGameWarning_.get(), "button"), false);
        setControlEnabled(findNode(newGameWarning_.get(), "buttonClose"), false);
        doNewGame();
    } else if (sender->getTag() == kWarningCloseTag) {
        globals_->playEffect(kCancelSound);
        closeNewGameWarning();
    }
}

void TitleScene::closeNewGameWarning() {
    if (newGameWarning_) {
        newGameWarning_->removeFromParent();
        newGameWarning_ = nullptr;
    }
    setControlEnabled(findNode(mainMenuNode_, "button_NewGame"), true);
    // Continue can be enabled without asking isPlayed, since selectNewGame shows the warning only
    // to a player who has played.
    setControlEnabled(findNode(mainMenuNode_, "button_Continue"), true);
}

void TitleScene::doNewGame() {
    if (!sendAndWait("RESET", {gameData_->userId})) {
        closeNewGameWarning();
    }
}

// Builds the popup that the new-game warning and both closing notices share, centred on the
// window: at 1280 by 720 it sits at 640, 360. It attaches no listener, so each caller must wire
// the buttons it needs. The title keeps the popup as a child after the caller's pointer is gone.
kite::Ptr<kite::Node> TitleScene::makeWarningPopup(const char* titleKey, const char* textKey) {
    kite::Ptr<kite::Node> popup = kite::SceneReader::load(kWarningPopupFile);
    if (!popup) {
        popup = kite::Node::create();
    }
    popup->setPosition(globals_->winSize.width / 2.0F, globals_->winSize.height / 2.0F);
    addChild(popup, kPopupZOrder);
    setNodeText(findNode(popup.get(), "textTitle"), gameData_->text(titleKey));
    setNodeText(findNode(popup.get(), "text"), gameData_->text(textKey));
    setNodeText(findNode(popup.get(), "button"), gameData_->text("OK"));
    return popup;
}

void TitleScene::drawNoInternet() {
    kite::Ptr<kite::Node> popup = makeWarningPopup("NOTICE", "NO_INTERNET");
    if (kite::Widget* button = findWidget(popup.get(), "button")) {
        button->addTouchEventListener([this](kite::Widget* sender, kite::TouchEventType type) {
            selectNoInternet(sender, type);
        });
    }
}

// Differs from drawNoInternet only in its text: here too the button ends the application through
// selectNoInternet.
void TitleScene::drawServeError() {
    kite::Ptr<kite::Node> popup = makeWarningPopup("NOTICE", "SERVER_ERROR");
    if (kite::Widget* button = findWidget(popup.get(), "button")) {
        button->addTouchEventListener([this](kite::Widget* sender, kite::TouchEventType type) {
            selectNoInternet(sender, type);
        });
    }
}

void TitleScene::selectNoInternet(kite::Widget* /*sender*/, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended) {
        return;
    }
    globals_->playEffect("sound/fx_select.mp3");
    if (kite::Director* director = kite::Director::getInstance()) {
        director->end();
    }
}

void TitleScene::applyUserData(std::string replyText) {
    applyUserRecord(replyText);
}

void TitleScene::storeAutoLoginToken(const std::string& replyText) {
    const auto reply = parseReply(replyText);
    if (!reply || !reply->is_object()) {
        return;
    }
    const auto token = reply->find(kAutoLoginTokenKey);
    // A missing, empty or non-string token leaves the stored one as it was, so a reply without a
    // token doesn't wipe the last good one.
    if (token != reply->end() && token->is_string() && !token->get<std::string>().empty()) {
        globals_->saveAutoLoginToken(token->get<std::string>());
    }
}

// The order matters: the record is applied before drawMainMenu reads isPlayed and before saveID
// stores the user ID, so both see what the reply brought. The automatic log-in is switched on for
// guests too, since their accepted replies also end here.
void TitleScene::finishLogin(const std::string& replyText) {
    autoLoginPending_ = false;
    globals_->saveAutoLogin(true);
    applyUserData(replyText);
    storeAutoLoginToken(replyText);
    loginSelectNode_->setVisible(false);
    drawMainMenu();
    globals_->saveID(gameData_->userId);
}

// A refused automatic log-in would leave nothing on screen, so the player gets the choice.
void TitleScene::loginRefused() {
    setLoginControlsEnabled(true);
    flashText(findNode(loginNode_, "textWrongLogin"), gameData_->text("INVALID_ID_PASSWORD"),
              kWrongLoginSeconds);
    // A refused member stays on the log-in panel with the controls working again. The flag is
    // cleared so that a later wrong password isn't taken for an automatic log-in.
    if (autoLoginPending_) {
        autoLoginPending_ = false;
        drawLoginSelect();
    }
}

void TitleScene::parseNetworkResult(const std::string& replyText) {
    const auto reply = parseReply(replyText);
    if (!reply) {
        kite::log("title: a reply that is not JSON was dropped");
        return;
    }
    // A reply without a type becomes an empty string, matches no branch below and is ignored.
    const std::string type = replyType(*reply).value_or("");
    const bool success = replySucceeded(*reply);
    // Guest log-in and reset carry no verdict of their own; only an explicit refusal stops them.
    const bool refused = reply->contains("SUCCESS") && !success;
    if (type == "LOGIN") {
        if (success) {
            finishLogin(replyText);
        } else {
            loginRefused();
        }
    } else if (type == "GUEST_LOGIN") {
        if (refused) {
            kite::log("title: the guest log-in was refused");
            drawLoginSelect();
        } else {
            finishLogin(replyText);
        }
    } else if (type == "RESET") {
        if (refused) {
            kite::log("title: the new game was refused");
            closeNewGameWarning();
            return;
        }
        // The record is applied before the loading scene opens, so the prologue starts from the
        // data of the reset account.
        applyUserData(replyText);
        LoadingScene::openWithType(LOADING_PROLOGUE);
    } else if (type == "ID_CHECK") {
        onIdCheckReply(success);
    } else if (type == "NICKNAME_CHECK") {
        onNicknameCheckReply(success);
    } else if (type == "SIGNUP") {
        onSignUpReply(success, replyText);
    }
}

}  // namespace quibo
