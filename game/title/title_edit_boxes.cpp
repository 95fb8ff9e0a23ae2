// The title's six text inputs: made in code where the scene files mark them, each with the
// title as its delegate.

#include <string>

#include "kite/base/log.hpp"
#include "title/text_boxes.hpp"
#include "title/title_scene.hpp"

namespace quibo {

void TitleScene::makeEditBox() {
    loginIdBox_ = placeTextBox(TextBoxKind::LoginId, loginNode_, this);
    loginPasswordBox_ = placeTextBox(TextBoxKind::LoginPassword, loginNode_, this);
    signUpIdBox_ = placeTextBox(TextBoxKind::SignUpId, signUpNode_.get(), this);
    signUpPasswordBox_ = placeTextBox(TextBoxKind::SignUpPassword, signUpNode_.get(), this);
    signUpRetypeBox_ = placeTextBox(TextBoxKind::SignUpRetype, signUpNode_.get(), this);
    nicknameBox_ = placeTextBox(TextBoxKind::Nickname, avatarNode_.get(), this);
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
