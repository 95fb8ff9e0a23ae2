// Sign-up on the title: the ID and password page with its caution page before it, then the
// nickname and avatar page; each step is checked here first and then by the server.

#include <string>

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "title/signup_rules.hpp"
#include "title/title_scene.hpp"
#include "title/title_widgets.hpp"

namespace quibo {

namespace {

constexpr float kSignUpMessageSeconds = 2.0F;
constexpr float kNicknameMessageSeconds = 2.0F;
constexpr int kSelectedTag = 1;
constexpr int kUnselectedTag = 0;
constexpr float kCheckMarkX = 15.0F;
constexpr float kCheckMarkDrop = 5.0F;

// Shown only after the caution page.
constexpr const char* kInputPageNodes[] = {"textSignUpNotice", "textID",        "textPasswd_0",
                                           "textPasswd_1",     "spriteInput_0", "spriteInput_1",
                                           "spriteInput_2"};

kite::Ptr<kite::Node> loadOrEmpty(const char* file) {
    kite::Ptr<kite::Node> root = kite::SceneReader::load(file);
    return root ? root : kite::Node::create();
}

}  // namespace

void TitleScene::drawSignUpPanel() {
    signUpNode_ = loadOrEmpty(kSignUpSceneFile);
    signUpNode_->setPosition(globals_->winSize.width / 2.0F,
                             globals_->winSize.height / 2.0F + static_cast<float>(panelLineY_));
    signUpNode_->setVisible(false);
    addChild(signUpNode_);
    attachButton(signUpNode_.get(), "buttonClose");
    attachButton(signUpNode_.get(), "buttonNext");
    kite::Node* root = signUpNode_.get();
    setNodeText(findNode(root, "textSignUpTitle"), gameData_->text("CAUTION"));
    setNodeText(findNode(root, "textLost"), gameData_->text("ID_LOST"));
    setNodeText(findNode(root, "buttonNext"), gameData_->text("OK"));
    setNodeText(findNode(root, "textSignUpNotice"), gameData_->text("SIGNUP_NOTICE"));
    if (kite::Node* wrong = findNode(root, "textWrongSignUp")) {
        wrong->setVisible(false);
    }
}

void TitleScene::drawAvatarPanel() {
    avatarNode_ = loadOrEmpty(kAvatarSceneFile);
    avatarNode_->setPosition(globals_->winSize.width / 2.0F, globals_->winSize.height / 2.0F);
    avatarNode_->setVisible(false);
    addChild(avatarNode_);
    kite::Node* root = avatarNode_.get();
    attachButton(root, "buttonClose");
    attachButton(root, "buttonNickNameCheck");
    nicknameCheck_ = dynamic_cast<kite::Button*>(findNode(root, "buttonNickNameCheck"));
    setNodeText(findNode(root, "textAvatarTitle"), gameData_->text("AVATAR"));
    setNodeText(findNode(root, "textSelectAvatar"), gameData_->text("SELECT_AVATAR"));
    setNodeText(findNode(root, "textInputNickname"), gameData_->text("INPUT_NICKNAME"));
    setNicknameButtonFace(false);
    endOfNickNameError();
    avatarList_.clear();
    if (kite::Node* avatars = findNode(root, "nodeAvatar")) {
        for (const kite::Ptr<kite::Node>& avatar : avatars->getChildren()) {
            avatar->setTag(kUnselectedTag);
            avatarList_.push_back(avatar.get());
            if (kite::Widget* button = findWidget(avatar.get(), "button")) {
                button->addTouchEventListener(
                    [this](kite::Widget* sender, kite::TouchEventType type) {
                        selectAvatar(sender, type);
                    });
            }
        }
    }
    if (!avatarList_.empty()) {
        selectAvatar(findWidget(avatarList_.front(), "button"), kite::TouchEventType::Ended);
    }
}

void TitleScene::drawSignUp() {
    avatarNode_->setVisible(false);
    if (loginNode_ != nullptr) {
        loginNode_->setVisible(false);
    }
    signUpNode_->setVisible(true);
    setSignUpBoxesEnabled(true);
}

void TitleScene::setSignUpBoxesEnabled(bool enabled) {
    for (kite::EditBox* box :
         {signUpIdBox_.get(), signUpPasswordBox_.get(), signUpRetypeBox_.get()}) {
        setControlEnabled(box, enabled);
    }
}

// The first press only turns the caution page into the input page.
void TitleScene::selectSignUpNext() {
    kite::Node* root = signUpNode_.get();
    kite::Node* notice = findNode(root, "textSignUpNotice");
    if (notice != nullptr && !notice->isVisible()) {
        setNodeText(findNode(root, "buttonNext"), gameData_->text("NEXT"));
        for (const char* name : kInputPageNodes) {
            if (kite::Node* node = findNode(root, name)) {
                node->setVisible(true);
            }
        }
        for (kite::EditBox* box :
             {signUpIdBox_.get(), signUpPasswordBox_.get(), signUpRetypeBox_.get()}) {
            if (box != nullptr) {
                box->setVisible(true);
            }
        }
        setNodeText(findNode(root, "textSignUpTitle"), gameData_->text("REGISTER"));
        if (kite::Node* lost = findNode(root, "textLost")) {
            lost->setVisible(false);
        }
        return;
    }
    doIDCheck();
}

void TitleScene::showSignUpMessage(const std::string& key) {
    flashText(findNode(signUpNode_.get(), "textWrongSignUp"), gameData_->text(key),
              kSignUpMessageSeconds);
}

void TitleScene::doIDCheck() {
    const std::string id = signUpIdBox_ ? signUpIdBox_->getText() : std::string();
    const std::string password = signUpPasswordBox_ ? signUpPasswordBox_->getText() : std::string();
    const std::string retyped = signUpRetypeBox_ ? signUpRetypeBox_->getText() : std::string();
    if (const auto broken = checkSignUpInput(id, password, retyped)) {
        showSignUpMessage(*broken);
        return;
    }
    setSignUpBoxesEnabled(false);
    // One ID_CHECK at a time: the page's buttons wait for the reply too.
    setControlEnabled(findNode(signUpNode_.get(), "buttonClose"), false);
    setControlEnabled(findNode(signUpNode_.get(), "buttonNext"), false);
    if (!sendAndWait("ID_CHECK", {id})) {
        onIdCheckReply(false);
    }
}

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
    avatar->setTag(selected ? kSelectedTag : kUnselectedTag);
    if (auto* box = dynamic_cast<kite::Sprite*>(avatar)) {
        box->setTexture(std::string_view{selected ? "images/title/c_box_sel.png"
                                                  : "images/title/c_box_nor.png"});
    }
    auto* frame = dynamic_cast<kite::Sprite*>(avatar->getChildByName("sprite"));
    if (frame == nullptr) {
        return;
    }
    frame->setTexture(std::string_view{selected ? "images/title/c_box_sel_frame.png"
                                                : "images/title/c_box_nor_frame.png"});
    frame->removeAllChildren();
    if (selected) {
        kite::Ptr<kite::Sprite> check = kite::Sprite::create("images/title/icon_check.png");
        check->setPosition(kCheckMarkX, frame->getContentSize().height - kCheckMarkDrop);
        frame->addChild(check);
    }
}

void TitleScene::selectAvatar(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || sender == nullptr) {
        return;
    }
    kite::Node* touched = sender->getParent();
    for (kite::Node* avatar : avatarList_) {
        if (avatar->getTag() != kSelectedTag) {
            continue;
        }
        if (avatar->getChildByName("button") == sender) {
            return;
        }
        drawAvatarSelected(avatar, false);
        globals_->playEffect("sound/fx_select.mp3");
        break;
    }
    if (touched != nullptr) {
        drawAvatarSelected(touched, true);
    }
}

bool TitleScene::isNicknameConfirmed() const {
    return nicknameCheck_ != nullptr &&
           nicknameCheck_->getTitleText() != gameData_->text("DUPLICATE_CHECK");
}

void TitleScene::setNicknameButtonFace(bool confirmed) {
    if (nicknameCheck_ == nullptr) {
        return;
    }
    if (confirmed) {
        nicknameCheck_->loadTextures("images/title/btn_start_nor.png",
                                     "images/title/btn_start_sel.png", "");
        nicknameCheck_->setTitleText(gameData_->text("OK"));
    } else {
        nicknameCheck_->loadTextures("images/title/btn_check_nor.png",
                                     "images/title/btn_check_sel.png", "");
        nicknameCheck_->setTitleText(gameData_->text("DUPLICATE_CHECK"));
    }
}

void TitleScene::setAvatarControlsEnabled(bool enabled) {
    setControlEnabled(nicknameBox_.get(), enabled);
    setControlEnabled(nicknameCheck_, enabled);
    setControlEnabled(findNode(avatarNode_.get(), "buttonClose"), enabled);
    for (kite::Node* avatar : avatarList_) {
        setControlEnabled(avatar->getChildByName("button"), enabled);
    }
}

void TitleScene::showNickNameError(const std::string& key) {
    kite::Node* line = findNode(avatarNode_.get(), "textWrongNickName");
    if (line == nullptr) {
        return;
    }
    // A new message restarts the wait, so each one is read for the whole two seconds.
    line->stopAllActionsByTag(kMessageActionTag);
    setNodeText(line, gameData_->text(key));
    kite::WeakPtr<TitleScene> self(this);
    kite::Ptr<kite::Action> restore = kite::Sequence::create(
        kite::DelayTime::create(kNicknameMessageSeconds), kite::CallFunc::create([self] {
            if (kite::Ptr<TitleScene> scene = self.lock()) {
                scene->endOfNickNameError();
            }
        }));
    restore->setTag(kMessageActionTag);
    line->runAction(restore);
}

void TitleScene::endOfNickNameError() {
    setNodeText(findNode(avatarNode_.get(), "textWrongNickName"), gameData_->text("NICKNAME_48"));
}

void TitleScene::doNickNameCheck() {
    const std::string nickname = nicknameBox_ ? nicknameBox_->getText() : std::string();
    if (const auto broken = checkNickname(nickname)) {
        showNickNameError(*broken);
        return;
    }
    setAvatarControlsEnabled(false);
    if (!sendAndWait("NICKNAME_CHECK", {nickname})) {
        setAvatarControlsEnabled(true);
    }
}

void TitleScene::onNicknameCheckReply(bool success) {
    setAvatarControlsEnabled(true);
    if (success) {
        setNicknameButtonFace(true);
    } else {
        showNickNameError("EXIST_NICKNAME");
    }
}

void TitleScene::doSignUp() {
    int avatarNumber = 0;
    for (std::size_t i = 0; i < avatarList_.size(); ++i) {
        if (avatarList_[i]->getTag() == kSelectedTag) {
            avatarNumber = static_cast<int>(i);
            break;
        }
    }
    gameData_->userId = signUpIdBox_ ? signUpIdBox_->getText() : std::string();
    setAvatarControlsEnabled(false);
    const bool sent = sendAndWait(
        "SIGNUP", {gameData_->userId, signUpPasswordBox_ ? signUpPasswordBox_->getText() : "",
                   nicknameBox_ ? nicknameBox_->getText() : "", std::to_string(avatarNumber)});
    if (!sent) {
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
