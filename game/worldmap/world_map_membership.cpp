// A guest becomes a member without leaving the map: the same two pages as the title's sign-up
// (the ID and password, then the nickname and avatar), with the same rules and messages, over
// the options popup; the last press turns the guest's account into a member's (GUEST_JOIN),
// which keeps the guest's progress, items and bulbs on the server.

#include <string>

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "net/reply_json.hpp"
#include "title/signup_pages.hpp"
#include "title/signup_rules.hpp"
#include "title/text_boxes.hpp"
#include "title/title_scene.hpp"
#include "title/title_widgets.hpp"
#include "worldmap/world_map_scene.hpp"

namespace quibo {

namespace {

// The tags the sign-up pages' scene files give their buttons.
enum SIGNUP_BUTTON {
    TAG_SIGNUP_PAGE_NEXT = 4,
    TAG_SIGNUP_PAGE_CLOSE = 5,
    TAG_AVATAR_PAGE_CLOSE = 6,
    TAG_AVATAR_PAGE_CHECK = 7,
};

constexpr const char* kCancelSoundFile = "sound/fx_cancel.mp3";

}  // namespace

void WorldMapScene::makeSignUp() {
    if (popupNode_) {
        popupNode_->setVisible(false);
    }
    const kite::Vec2 centre{globals_->originSize.x + globals_->winSize.width / 2.0F,
                            globals_->originSize.y + globals_->winSize.height / 2.0F};
    const auto onTouch = [this](kite::Widget* sender, kite::TouchEventType type) {
        selectSignUp(sender, type);
    };
    signUpNode_ = loadSignUpPage(*gameData_);
    signUpNode_->setPosition(centre);
    addChild(signUpNode_, kMapPopupZOrder);
    for (const char* name : {"buttonClose", "buttonNext"}) {
        if (kite::Widget* button = findWidget(signUpNode_.get(), name)) {
            button->addTouchEventListener(onTouch);
        }
    }
    avatarNode_ = loadAvatarPage(*gameData_);
    avatarNode_->setPosition(centre);
    avatarNode_->setVisible(false);
    addChild(avatarNode_, kMapPopupZOrder);
    for (const char* name : {"buttonClose", "buttonNickNameCheck"}) {
        if (kite::Widget* button = findWidget(avatarNode_.get(), name)) {
            button->addTouchEventListener(onTouch);
        }
    }
    nicknameCheck_ =
        dynamic_cast<kite::Button*>(findNode(avatarNode_.get(), "buttonNickNameCheck"));
    avatarList_ = collectAvatars(
        avatarNode_.get(),
        [this](kite::Widget* sender, kite::TouchEventType type) { selectAvatar(sender, type); });
    if (!avatarList_.empty()) {
        selectAvatar(findWidget(avatarList_.front(), "button"), kite::TouchEventType::Ended);
    }
    makeEditBox();
}

// The ID page's boxes wait hidden behind the caution, ready for the first "next".
void WorldMapScene::makeEditBox() {
    signUpIdBox_ = placeTextBox(TextBoxKind::SignUpId, signUpNode_.get(), this);
    signUpPasswordBox_ = placeTextBox(TextBoxKind::SignUpPassword, signUpNode_.get(), this);
    signUpRetypeBox_ = placeTextBox(TextBoxKind::SignUpRetype, signUpNode_.get(), this);
    nicknameBox_ = placeTextBox(TextBoxKind::Nickname, avatarNode_.get(), this);
    setSignUpPageEnabled(true);
}

void WorldMapScene::setSignUpPageEnabled(bool enabled) {
    setSignUpBoxesEnabled({signUpIdBox_.get(), signUpPasswordBox_.get(), signUpRetypeBox_.get()},
                          enabled);
}

void WorldMapScene::setAvatarPageEnabled(bool enabled) {
    quibo::setAvatarPageEnabled(avatarNode_.get(), nicknameBox_.get(), nicknameCheck_, avatarList_,
                                enabled);
}

void WorldMapScene::selectSignUp(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || sender == nullptr) {
        return;
    }
    switch (sender->getTag()) {
        case TAG_SIGNUP_PAGE_NEXT:
            globals_->playEffect(kMapSelectSound);
            doIDCheck();
            break;
        case TAG_SIGNUP_PAGE_CLOSE:
            // The sign-up is given up; the options popup comes back as it was.
            globals_->playEffect(kCancelSoundFile);
            removeSignUpPages();
            if (popupNode_) {
                popupNode_->setVisible(true);
            }
            break;
        case TAG_AVATAR_PAGE_CLOSE:
            globals_->playEffect(kCancelSoundFile);
            avatarNode_->setVisible(false);
            signUpNode_->setVisible(true);
            setSignUpPageEnabled(true);
            break;
        case TAG_AVATAR_PAGE_CHECK:
            globals_->playEffect(kMapSelectSound);
            if (isNicknameConfirmed(nicknameCheck_, *gameData_)) {
                doSignUp();
            } else {
                doNickNameCheck();
            }
            break;
        default:
            break;
    }
}

void WorldMapScene::removeSignUpPages() {
    // The boxes go with their pages; none may call back into the map afterwards.
    for (kite::Ptr<kite::EditBox>* box :
         {&signUpIdBox_, &signUpPasswordBox_, &signUpRetypeBox_, &nicknameBox_}) {
        if (*box) {
            (*box)->setDelegate(nullptr);
            *box = nullptr;
        }
    }
    for (kite::Ptr<kite::Node>* page : {&signUpNode_, &avatarNode_}) {
        if (*page) {
            (*page)->removeFromParent();
            *page = nullptr;
        }
    }
    avatarList_.clear();
    nicknameCheck_ = nullptr;
}

// The first press only turns the caution page into the input page.
void WorldMapScene::doIDCheck() {
    const SignUpBoxes boxes{signUpIdBox_.get(), signUpPasswordBox_.get(), signUpRetypeBox_.get()};
    if (revealSignUpInputs(signUpNode_.get(), boxes, *gameData_)) {
        return;
    }
    if (const auto broken = checkSignUpBoxes(boxes)) {
        showSignUpMessage(signUpNode_.get(), *gameData_, *broken);
        return;
    }
    // One ID_CHECK at a time: the page's buttons wait for the reply too.
    setSignUpPageEnabled(false);
    setControlEnabled(findNode(signUpNode_.get(), "buttonClose"), false);
    setControlEnabled(findNode(signUpNode_.get(), "buttonNext"), false);
    if (!sendAndWait("ID_CHECK", {signUpIdBox_->getText()})) {
        onIdCheckReply({});
    }
}

void WorldMapScene::onIdCheckReply(const std::string& replyText) {
    if (!signUpNode_) {
        return;  // the pages were closed while the reply was on its way
    }
    const bool free = replySucceeded(parseReply(replyText).value_or(nlohmann::json()));
    setSignUpPageEnabled(true);
    setControlEnabled(findNode(signUpNode_.get(), "buttonClose"), true);
    setControlEnabled(findNode(signUpNode_.get(), "buttonNext"), true);
    if (free) {
        signUpNode_->setVisible(false);
        avatarNode_->setVisible(true);
    } else {
        showSignUpMessage(signUpNode_.get(), *gameData_, "EXIST_ID");
    }
}

void WorldMapScene::selectAvatar(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || sender == nullptr) {
        return;
    }
    if (moveAvatarSelection(avatarList_, sender)) {
        globals_->playEffect(kMapSelectSound);
    }
}

void WorldMapScene::showNickNameError(const std::string& key) {
    kite::WeakPtr<WorldMapScene> self(this);
    showNicknameMessage(avatarNode_.get(), gameData_->text(key), [self] {
        if (kite::Ptr<WorldMapScene> map = self.lock()) {
            map->endOfNickNameError();
        }
    });
}

void WorldMapScene::endOfNickNameError() {
    if (avatarNode_) {
        restoreNicknameRule(avatarNode_.get(), *gameData_);
    }
}

void WorldMapScene::doNickNameCheck() {
    const std::string nickname = nicknameBox_ ? nicknameBox_->getText() : std::string();
    if (const auto broken = checkNickname(nickname)) {
        showNickNameError(*broken);
        return;
    }
    setAvatarPageEnabled(false);
    if (!sendAndWait("NICKNAME_CHECK", {nickname})) {
        setAvatarPageEnabled(true);
    }
}

void WorldMapScene::onNicknameCheckReply(const std::string& replyText) {
    if (!avatarNode_) {
        return;
    }
    setAvatarPageEnabled(true);
    if (replySucceeded(parseReply(replyText).value_or(nlohmann::json()))) {
        setNicknameButtonFace(nicknameCheck_, true, *gameData_);
    } else {
        showNickNameError("EXIST_NICKNAME");
    }
}

void WorldMapScene::doSignUp() {
    const int avatarNumber = selectedAvatarNumber(avatarList_);
    setAvatarPageEnabled(false);
    const bool sent = sendAndWait(
        "GUEST_JOIN", {gameData_->userId, signUpIdBox_ ? signUpIdBox_->getText() : "",
                       signUpPasswordBox_ ? signUpPasswordBox_->getText() : "",
                       nicknameBox_ ? nicknameBox_->getText() : "", std::to_string(avatarNumber)});
    if (!sent) {
        onGuestJoinReply({});
    }
}

// The join is taken from the reply's ID and nickname, but a reply that says it failed (the ID
// or nickname taken meanwhile) carries the guest's own ID back: that must leave the guest a
// guest, not a member without a password.
void WorldMapScene::onGuestJoinReply(const std::string& replyText) {
    const nlohmann::json reply = parseReply(replyText).value_or(nlohmann::json());
    const bool named = reply.is_object() && reply.contains("ID") && reply["ID"].is_string() &&
                       reply.contains("NICKNAME") && reply["NICKNAME"].is_string();
    const bool refused = named && reply.contains("SUCCESS") && !replySucceeded(reply);
    if (!named || refused) {
        kite::log("world map: the guest's membership was refused; the guest stays a guest");
        if (avatarNode_) {
            setAvatarPageEnabled(true);
            setNicknameButtonFace(nicknameCheck_, false, *gameData_);
            showNickNameError("SIGNUP_FAILED");
        } else {
            enableButton(true);
        }
        return;
    }
    gameData_->userId = stringMember(reply, "ID");
    gameData_->nickname = stringMember(reply, "NICKNAME");
    gameData_->isGuest = false;
    globals_->saveID(gameData_->userId);
    globals_->saveIsGuest(false);
    // The guest's automatic log-in token ends with the join; the member's own replaces it.
    const std::string token = stringMember(reply, kAutoLoginTokenKey);
    globals_->saveAutoLoginToken(token);
    removeSignUpPages();
    if (popupNode_) {
        popupNode_->removeFromParent();
        popupNode_ = nullptr;
    }
    enableButton(true);
}

void WorldMapScene::editBoxEditingDidBegin(kite::EditBox* /*box*/) {}

void WorldMapScene::editBoxEditingDidEnd(kite::EditBox* /*box*/) {}

// Whatever changed, a confirmed nickname needs confirming again before the join.
void WorldMapScene::editBoxTextChanged(kite::EditBox* /*box*/, const std::string& /*text*/) {
    if (isNicknameConfirmed(nicknameCheck_, *gameData_)) {
        setNicknameButtonFace(nicknameCheck_, false, *gameData_);
    }
}

void WorldMapScene::editBoxReturn(kite::EditBox* box) {
    kite::log("editBox %p was returned !", static_cast<void*>(box));
}

}  // namespace quibo
