/*
 * Builds a styled text input from a row of constants and puts it into a page's panel in place of
 * the node the scene file left there. placeTextBox is the entry point: lookOf turns the kind into
 * a row, makeBox creates and dresses the box from it, and the marker goes before the box is added.
 * No state is kept here; the caller holds the returned pointer.
 */
#include "title/text_boxes.hpp"

#include "app/node_text.hpp"
#include "app/ui_font.hpp"

namespace quibo {

namespace {

constexpr const char* kEditBoxPicture = "images/title/editbox.png";
// The corners of the box picture that stay unstretched.
constexpr kite::Rect kEditBoxInsets{30.0F, 20.0F, 60.0F, 30.0F};
// One limit for all six kinds. It lies above kLongestName, so the length rules still have to catch
// a nickname that is too long.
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

// Nickname leaves the switch and is returned at the end, so each path returns a row. The rows have
// static lifetime, which keeps the reference valid.
const EditBoxLook& lookOf(TextBoxKind kind) {
    switch (kind) {
        case TextBoxKind::LoginId:
            return kLoginId;
        case TextBoxKind::LoginPassword:
            return kLoginPassword;
        case TextBoxKind::SignUpId:
            return kSignUpId;
        case TextBoxKind::SignUpPassword:
            return kSignUpPassword;
        case TextBoxKind::SignUpRetype:
            return kSignUpRetype;
        case TextBoxKind::Nickname:
            break;
    }
    return kNickname;
}

kite::Ptr<kite::EditBox> makeBox(const EditBoxLook& look, kite::EditBoxDelegate* delegate) {
    kite::Ptr<kite::EditBox> box =
        kite::EditBox::create(look.size, kEditBoxPicture, kEditBoxInsets);
    // Anchored at the middle of its left edge, so the position says where the box begins: the
    // log-in ID at x -199 with width 530 runs to 331.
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

}  // namespace

kite::Ptr<kite::EditBox> placeTextBox(TextBoxKind kind, kite::Node* panel,
                                      kite::EditBoxDelegate* delegate) {
    const EditBoxLook& look = lookOf(kind);
    kite::Ptr<kite::EditBox> box = makeBox(look, delegate);
    if (panel == nullptr) {
        return box;
    }
    // A panel without the marker still gets its box, since the position comes from the row.
    if (kite::Node* marker = findNode(panel, look.placeholderNode)) {
        marker->removeFromParent();
    }
    panel->addChild(box);
    return box;
}

}  // namespace quibo
