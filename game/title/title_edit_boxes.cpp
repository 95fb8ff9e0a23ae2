// The title's six text inputs: made in code where the scene files mark them, each with the
// title as its delegate.

#include <string>

#include "app/node_text.hpp"
#include "app/ui_font.hpp"
#include "kite/base/log.hpp"
#include "title/title_scene.hpp"
#include "title/title_widgets.hpp"

namespace quibo {

namespace {

constexpr const char* kEditBoxPicture = "images/title/editbox.png";
// The corners of the box picture that stay unstretched.
constexpr kite::Rect kEditBoxInsets{30.0F, 20.0F, 60.0F, 30.0F};
constexpr int kEditBoxMaxLength = 10;
constexpr kite::Color4B kPlaceholderGray{150, 150, 150, 255};

struct EditBoxLook {
    const char* placeholderNode;  // the scene file's marker, removed
    kite::Size size;
    kite::Vec2 position;
    float fontSize;
    kite::Color4B color;
    const char* placeholder;
    bool masked;
    bool startsEnabled;
};

constexpr kite::Color4B kWhite{255, 255, 255, 255};
constexpr kite::Color4B kBlack{0, 0, 0, 255};

constexpr EditBoxLook kLoginId{
    "textFieldLoginID", {530, 70}, {-199, 120}, 36, kWhite, "ID", false, true};
constexpr EditBoxLook kLoginPassword{
    "textFieldLoginPasswd", {530, 70}, {-199, -4}, 36, kWhite, "Password", true, true};
constexpr EditBoxLook kSignUpId{"textFieldID", {530, 70}, {-205, 161}, 36,
                                kWhite,        "ID",      false,       false};
constexpr EditBoxLook kSignUpPassword{"textFieldPasswd_0", {530, 70}, {-205, 26}, 36, kWhite,
                                      "Password",          true,      false};
constexpr EditBoxLook kSignUpRetype{"textFieldPasswd_1", {530, 70}, {-205, -109}, 36, kWhite,
                                    "Re-type Password",  true,      false};
constexpr EditBoxLook kNickname{"textFieldNickname", {600, 70}, {-304, -309}, 48, kBlack,
                                "Nickname",          false,     true};

kite::Ptr<kite::EditBox> makeBox(const EditBoxLook& look, kite::EditBoxDelegate* delegate) {
    kite::Ptr<kite::EditBox> box =
        kite::EditBox::create(look.size, kEditBoxPicture, kEditBoxInsets);
    box->setAnchorPoint({0.0F, 0.5F});
    box->setPosition(look.position);
    box->setFontName(uiFontFile());
    box->setFontSize(look.fontSize);
    box->setFontColor(look.color);
    box->setPlaceholderFontColor(kPlaceholderGray);
    box->setPlaceholder(look.placeholder);
    box->setMaxLength(kEditBoxMaxLength);
    box->setReturnType(kite::EditBox::ReturnType::Done);
    box->setInputFlag(look.masked ? kite::EditBox::InputFlag::Password
                                  : kite::EditBox::InputFlag::Normal);
    box->setDelegate(delegate);
    box->setEnabled(look.startsEnabled);
    box->setVisible(look.startsEnabled);
    return box;
}

void makeInPanel(kite::Node* panel, const EditBoxLook& look, kite::EditBoxDelegate* delegate,
                 kite::Ptr<kite::EditBox>& box) {
    box = makeBox(look, delegate);
    if (panel == nullptr) {
        return;  // the box exists, so every step reading it stays safe
    }
    if (kite::Node* marker = findNode(panel, look.placeholderNode)) {
        marker->removeFromParent();
    }
    panel->addChild(box);
}

}  // namespace

void TitleScene::makeEditBox() {
    makeInPanel(loginNode_, kLoginId, this, loginIdBox_);
    makeInPanel(loginNode_, kLoginPassword, this, loginPasswordBox_);
    makeInPanel(signUpNode_.get(), kSignUpId, this, signUpIdBox_);
    makeInPanel(signUpNode_.get(), kSignUpPassword, this, signUpPasswordBox_);
    makeInPanel(signUpNode_.get(), kSignUpRetype, this, signUpRetypeBox_);
    makeInPanel(avatarNode_.get(), kNickname, this, nicknameBox_);
}

void TitleScene::editBoxEditingDidBegin(kite::EditBox* /*box*/) {}

void TitleScene::editBoxEditingDidEnd(kite::EditBox* /*box*/) {}

// Whatever changed, a confirmed nickname needs confirming again before the sign-up.
void TitleScene::editBoxTextChanged(kite::EditBox* /*box*/, const std::string& /*text*/) {
    if (isNicknameConfirmed()) {
        setNicknameButtonFace(false);
    }
}

void TitleScene::editBoxReturn(kite::EditBox* box) {
    kite::log("editBox %p was returned !", static_cast<void*>(box));
}

}  // namespace quibo
