// Sign-up on the title: the ID and password page with its caution page before it, then the
// nickname and avatar page; each step is checked here first and then by the server. The
// pages' own steps are shared with a guest's sign-up on the map (signup_pages).

#include <string>

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "title/signup_pages.hpp"
#include "title/signup_rules.hpp"
#include "title/title_scene.hpp"
#include "title/title_widgets.hpp"

namespace quibo {

namespace {

// Lends the three input boxes to the shared page helpers as raw pointers. The scene's members keep
// ownership, and a box that does not exist arrives as null.
SignUpBoxes boxesOf(const kite::Ptr<kite::EditBox>& id, const kite::Ptr<kite::EditBox>& password,
                    const kite::Ptr<kite::EditBox>& retype) {
    return {id.get(), password.get(), retype.get()};
}

}  // namespace

// Builds the ID page hidden and keeps it in signUpNode_. The other sign-up steps use that node
// without a null check, so this must run before any of them.
void TitleScene::drawSignUpPanel() {
    signUpNode_ = loadSignUpPage(*gameData_);
    signUpNode_->setPosition(globals_->winSize.width / 2.0F,
                             globals_->winSize.height / 2.0F + static_cast<float>(panelLineY_));
    signUpNode_->setVisible(false);
    addChild(signUpNode_);
    attachButton(signUpNode_.get(), "buttonClose");
    attachButton(signUpNode_.get(), "buttonNext");
}

// Builds the avatar page hidden, as a second page over the same scene; onIdCheckReply swaps the
// two once the server accepts the ID.
void TitleScene::drawAvatarPanel() {
    avatarNode_ = loadAvatarPage(*gameData_);
    avatarNode_->setPosition(globals_->winSize.width / 2.0F, globals_->winSize.height / 2.0F);
    avatarNode_->setVisible(false);
    addChild(avatarNode_);
    kite::Node* root = avatarNode_.get();
    attachButton(root, "buttonClose");
    attachButton(root, "buttonNickNameCheck");
    // Kept because the face of this button is the record of whether the nickname passed its check;
    // null if the page has no such button.
    nicknameCheck_ = dynamic_cast<kite::Button*>(findNode(root, "buttonNickNameCheck"));
    avatarList_ = collectAvatars(root, [this](kite::Widget* sender, kite::TouchEventType type) {
        selectAvatar(sender, type);
    });
    if (!avatarList_.empty()) {
        // Sends the first avatar through the touch handler as if it had been released on, so the
        // page opens with one selected and doSignUp has a number to send.
        selectAvatar(findWidget(avatarList_.front(), "button"), kite::TouchEventType::Ended);
    }
}

// Works from the login page and as a way back from the avatar page, so both are hidden first. The
// login page may be missing; the other two must exist.
void TitleScene::drawSignUp() {
    avatarNode_->setVisible(false);
    if (loginNode_ != nullptr) {
        loginNode_->setVisible(false);
    }
    signUpNode_->setVisible(true);
    setSignUpBoxesEnabled(true);
}

void TitleScene::setSignUpBoxesEnabled(bool enabled) {
    // The qualifier is needed: inside the class the plain name finds this member, not the shared
    // helper. The same holds for the other wrappers here.
    quibo::setSignUpBoxesEnabled(boxesOf(signUpIdBox_, signUpPasswordBox_, signUpRetypeBox_),
                                 enabled);
}

// The first press only turns the caution page into the input page.
void TitleScene::selectSignUpNext() {
    // True means this press was spent on revealing the inputs, so no ID check may follow it.
    if (revealSignUpInputs(signUpNode_.get(),
                           boxesOf(signUpIdBox_, signUpPasswordBox_, signUpRetypeBox_),
                           *gameData_)) {
        return;
    }
    doIDCheck();
}

void TitleScene::showSignUpMessage(const std::string& key) {
    quibo::showSignUpMessage(signUpNode_.get(), *gameData_, key);
}

void TitleScene::doIDCheck() {
    // The local rules come first and cost no request; the value they return is the text key of the
    // message to show.
    if (const auto broken =
            checkSignUpBoxes(boxesOf(signUpIdBox_, signUpPasswordBox_, signUpRetypeBox_))) {
        showSignUpMessage(*broken);
        return;
    }
    setSignUpBoxesEnabled(false);
    // One ID_CHECK at a time: the page's buttons wait for the reply too.
    setControlEnabled(findNode(signUpNode_.get(), "buttonClose"), false);
    setControlEnabled(findNode(signUpNode_.get(), "buttonNext"), false);
    // If nothing was sent, no reply will come to unlock the page, so the reply handler is called
    // here as a refusal.
    if (!sendAndWait("ID_CHECK", {signUpIdBox_ ? signUpIdBox_->getText() : std::string()})) {
        onIdCheckReply(false);
    }
}

// Undoes the lock of doIDCheck on either outcome, before the page is hidden, so a player who
// returns to it finds it usable.
void TitleScene::onIdCheckReply(bool success) {
    setSignUpBoxesEnabled(true);
    setControlEnabled(findNode(signUpNode_.get(), "buttonClose"), true);
    setControlEnabled(findNode(signUpNode_.get(), "buttonNext"), true);
    if (success) {
        signUpNode_->setVisible(false);
        avatarNode_->setVisible(true);
    } else {
        showSignUpMessage("EXIST_ID");
    }
}

void TitleScene::drawAvatarSelected(kite::Node* avatar, bool selected) {
    quibo::drawAvatarSelected(avatar, selected);
}

void TitleScene::selectAvatar(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || sender == nullptr) {
        return;
    }
    // The sound follows only a reported move of the selection.
    if (moveAvatarSelection(avatarList_, sender)) {
        globals_->playEffect("sound/fx_select.mp3");
    }
}

bool TitleScene::isNicknameConfirmed() const {
    return quibo::isNicknameConfirmed(nicknameCheck_, *gameData_);
}

void TitleScene::setNicknameButtonFace(bool confirmed) {
    quibo::setNicknameButtonFace(nicknameCheck_, confirmed, *gameData_);
}

void TitleScene::setAvatarControlsEnabled(bool enabled) {
    setAvatarPageEnabled(avatarNode_.get(), nicknameBox_.get(), nicknameCheck_, avatarList_,
                         enabled);
}

void TitleScene::showNickNameError(const std::string& key) {
    // The message ends later, when the scene may already be gone. The weak pointer lets the
    // callback find that out instead of keeping the scene alive or touching a dead one.
    kite::WeakPtr<TitleScene> self(this);
    showNicknameMessage(avatarNode_.get(), gameData_->text(key), [self] {
        if (kite::Ptr<TitleScene> scene = self.lock()) {
            scene->endOfNickNameError();
        }
    });
}

void TitleScene::endOfNickNameError() {
    restoreNicknameRule(avatarNode_.get(), *gameData_);
}

void TitleScene::doNickNameCheck() {
    const std::string nickname = nicknameBox_ ? nicknameBox_->getText() : std::string();
    if (const auto broken = checkNickname(nickname)) {
        showNickNameError(*broken);
        return;
    }
    // Locked until the reply, so the nickname cannot be edited while the server judges the one
    // that was sent.
    setAvatarControlsEnabled(false);
    if (!sendAndWait("NICKNAME_CHECK", {nickname})) {
        // With no request under way onNicknameCheckReply will not run, so the page is unlocked
        // here.
        setAvatarControlsEnabled(true);
    }
}

void TitleScene::onNicknameCheckReply(bool success) {
    setAvatarControlsEnabled(true);
    if (success) {
        // This face is what isNicknameConfirmed reads back later; no separate flag is kept.
        setNicknameButtonFace(true);
    } else {
        showNickNameError("EXIST_NICKNAME");
    }
}

// Gathers the input of both pages into one request: ID and password from the first, nickname and
// avatar from the second. The ID page is only hidden by then, so its boxes still hold their text.
void TitleScene::doSignUp() {
    const int avatarNumber = selectedAvatarNumber(avatarList_);
    gameData_->userId = signUpIdBox_ ? signUpIdBox_->getText() : std::string();
    setAvatarControlsEnabled(false);
    const bool sent = sendAndWait(
        "SIGNUP", {gameData_->userId, signUpPasswordBox_ ? signUpPasswordBox_->getText() : "",
                   nicknameBox_ ? nicknameBox_->getText() : "", std::to_string(avatarNumber)});
    if (!sent) {
        // A request that could not be sent ends like a refused one: page unlocked, nickname
        // unconfirmed, message shown.
        onSignUpReply(false, {});
    }
}

// A refused sign-up gives the page back with a message; the nickname needs a new check.
void TitleScene::onSignUpReply(bool success, const std::string& replyText) {
    if (success) {
        finishLogin(replyText);
        return;
    }
    setAvatarControlsEnabled(true);
    setNicknameButtonFace(false);
    showNickNameError("SIGNUP_FAILED");
}

}  // namespace quibo
