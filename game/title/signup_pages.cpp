/*
 * Builds the two membership pages and carries out their steps for whichever screen holds the
 * nodes. The pages keep their own state in the nodes: the notice's visibility tells caution from
 * input, an avatar's tag marks the selection, and the check button's title tells whether the
 * nickname is confirmed. Functions that draw such a state therefore also set it, and the query
 * functions read it back. A scene that cannot be loaded becomes an empty node, and the lookups
 * made here then find nothing to change.
 */
#include "title/signup_pages.hpp"

#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "title/signup_rules.hpp"
#include "title/title_widgets.hpp"

namespace quibo {

namespace {

constexpr const char* kSignUpPageFile = "images/title/nodeSignUp.csb";
constexpr const char* kAvatarPageFile = "images/title/nodeAvatar.csb";
// Avatar tags hold the selection itself, not just its look, so other code must not use these
// nodes' tags for anything else.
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

// A missing box reads as empty text, which checkSignUpInput reports as NO_INPUT_DATA.
std::string textOf(const kite::EditBox* box) {
    return box != nullptr ? box->getText() : std::string();
}

}  // namespace

kite::Ptr<kite::Node> loadSignUpPage(const GameData& data) {
    kite::Ptr<kite::Node> page = loadOrEmpty(kSignUpPageFile);
    kite::Node* root = page.get();
    setNodeText(findNode(root, "textSignUpTitle"), data.text("CAUTION"));
    setNodeText(findNode(root, "textLost"), data.text("ID_LOST"));
    setNodeText(findNode(root, "buttonNext"), data.text("OK"));
    setNodeText(findNode(root, "textSignUpNotice"), data.text("SIGNUP_NOTICE"));
    if (kite::Node* wrong = findNode(root, "textWrongSignUp")) {
        wrong->setVisible(false);
    }
    return page;
}

// Starts the button on its unconfirmed face, so isNicknameConfirmed is false until a screen sets
// the other one.
kite::Ptr<kite::Node> loadAvatarPage(const GameData& data) {
    kite::Ptr<kite::Node> page = loadOrEmpty(kAvatarPageFile);
    kite::Node* root = page.get();
    setNodeText(findNode(root, "textAvatarTitle"), data.text("AVATAR"));
    setNodeText(findNode(root, "textSelectAvatar"), data.text("SELECT_AVATAR"));
    setNodeText(findNode(root, "textInputNickname"), data.text("INPUT_NICKNAME"));
    setNicknameButtonFace(dynamic_cast<kite::Button*>(findNode(root, "buttonNickNameCheck")), false,
                          data);
    restoreNicknameRule(root, data);
    return page;
}

// The notice serves as the page's state, so the scene file must start it hidden. It is itself in
// kInputPageNodes, so the first call makes it visible and later calls stop at the check. A page
// without the notice also reports false and stays as it is.
bool revealSignUpInputs(kite::Node* page, const SignUpBoxes& boxes, const GameData& data) {
    kite::Node* notice = findNode(page, "textSignUpNotice");
    if (notice == nullptr || notice->isVisible()) {
        return false;
    }
    setNodeText(findNode(page, "buttonNext"), data.text("NEXT"));
    for (const char* name : kInputPageNodes) {
        if (kite::Node* node = findNode(page, name)) {
            node->setVisible(true);
        }
    }
    for (kite::EditBox* box : {boxes.id, boxes.password, boxes.retype}) {
        if (box != nullptr) {
            box->setVisible(true);
        }
    }
    setNodeText(findNode(page, "textSignUpTitle"), data.text("REGISTER"));
    if (kite::Node* lost = findNode(page, "textLost")) {
        lost->setVisible(false);
    }
    return true;
}

void setSignUpBoxesEnabled(const SignUpBoxes& boxes, bool enabled) {
    for (kite::EditBox* box : {boxes.id, boxes.password, boxes.retype}) {
        setControlEnabled(box, enabled);
    }
}

std::optional<std::string> checkSignUpBoxes(const SignUpBoxes& boxes) {
    return checkSignUpInput(textOf(boxes.id), textOf(boxes.password), textOf(boxes.retype));
}

void showSignUpMessage(kite::Node* page, const GameData& data, const std::string& key) {
    flashText(findNode(page, "textWrongSignUp"), data.text(key), kSignUpMessageSeconds);
}

// A child's position becomes its avatar number, so one without a button still takes a place in the
// list. The pointers do not own the nodes and are valid only while the page keeps these children.
std::vector<kite::Node*> collectAvatars(kite::Node* page,
                                        const kite::Widget::TouchCallback& onTouch) {
    std::vector<kite::Node*> avatars;
    kite::Node* root = findNode(page, "nodeAvatar");
    if (root == nullptr) {
        return avatars;
    }
    for (const kite::Ptr<kite::Node>& avatar : root->getChildren()) {
        avatar->setTag(kUnselectedTag);
        avatars.push_back(avatar.get());
        if (kite::Widget* button = findWidget(avatar.get(), "button")) {
            button->addTouchEventListener(onTouch);
        }
    }
    return avatars;
}

// Changes the tag together with the pictures, so that what is shown and what selectedAvatarNumber
// reports stay the same. The tag is set even if the node is not a sprite.
void drawAvatarSelected(kite::Node* avatar, bool selected) {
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
    // The old check mark goes first, so drawing a selected avatar twice does not stack two marks.
    frame->removeAllChildren();
    if (selected) {
        kite::Ptr<kite::Sprite> check = kite::Sprite::create("images/title/icon_check.png");
        // The mark sits near the frame's top left corner: for a frame 100 high, at 15, 95.
        check->setPosition(kCheckMarkX, frame->getContentSize().height - kCheckMarkDrop);
        frame->addChild(check);
    }
}

// Takes the selection from the old avatar before giving it to the touched button's parent, which
// keeps at most one selected. With avatar 1 selected, touching 2 redraws both and returns true;
// touching 1 again changes nothing. The first choice on a fresh page is drawn too, but returns
// false. The button must be a direct child of its avatar, since the parent is taken as the avatar.
bool moveAvatarSelection(const std::vector<kite::Node*>& avatars, const kite::Widget* touched) {
    if (touched == nullptr) {
        return false;
    }
    bool gaveUp = false;
    for (kite::Node* avatar : avatars) {
        if (avatar->getTag() != kSelectedTag) {
            continue;
        }
        if (avatar->getChildByName("button") == touched) {
            return false;
        }
        drawAvatarSelected(avatar, false);
        gaveUp = true;
        break;
    }
    if (kite::Node* chosen = touched->getParent()) {
        drawAvatarSelected(chosen, true);
    }
    return gaveUp;
}

// A result of 0 can mean the first avatar or no selection at all; check the tags where the
// difference matters.
int selectedAvatarNumber(const std::vector<kite::Node*>& avatars) {
    for (std::size_t i = 0; i < avatars.size(); ++i) {
        if (avatars[i]->getTag() == kSelectedTag) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// The title set here is what isNicknameConfirmed compares, so the texts for "OK" and
// "DUPLICATE_CHECK" must differ in every language.
void setNicknameButtonFace(kite::Button* check, bool confirmed, const GameData& data) {
    if (check == nullptr) {
        return;
    }
    if (confirmed) {
        check->loadTextures("images/title/btn_start_nor.png", "images/title/btn_start_sel.png", "");
        check->setTitleText(data.text("OK"));
    } else {
        check->loadTextures("images/title/btn_check_nor.png", "images/title/btn_check_sel.png", "");
        check->setTitleText(data.text("DUPLICATE_CHECK"));
    }
}

// Any title other than the duplicate check text counts as confirmed, while a missing button does
// not.
bool isNicknameConfirmed(const kite::Button* check, const GameData& data) {
    return check != nullptr && check->getTitleText() != data.text("DUPLICATE_CHECK");
}

// Avatars are switched through their buttons and their tags are left alone, so the selection
// survives while the page is disabled.
void setAvatarPageEnabled(kite::Node* page, kite::EditBox* nickname, kite::Button* check,
                          const std::vector<kite::Node*>& avatars, bool enabled) {
    setControlEnabled(nickname, enabled);
    setControlEnabled(check, enabled);
    setControlEnabled(findNode(page, "buttonClose"), enabled);
    for (kite::Node* avatar : avatars) {
        setControlEnabled(avatar->getChildByName("button"), enabled);
    }
}

// Without the line node nothing is shown and restore does not run. Otherwise restore is called two
// seconds later, so whatever it captures must still be alive then.
void showNicknameMessage(kite::Node* page, const std::string& text, std::function<void()> restore) {
    kite::Node* line = findNode(page, "textWrongNickName");
    if (line == nullptr) {
        return;
    }
    // Cancels the wait of an earlier message. With messages at 0 and 1 seconds, the first restore
    // would otherwise wipe the second message at 2 instead of 3.
    line->stopAllActionsByTag(kMessageActionTag);
    setNodeText(line, text);
    kite::Ptr<kite::Action> after = kite::Sequence::create(
        kite::DelayTime::create(kSignUpMessageSeconds), kite::CallFunc::create(std::move(restore)));
    after->setTag(kMessageActionTag);
    line->runAction(after);
}

// The rule shares its node with the messages, so this is the natural restore step after one of
// them.
void restoreNicknameRule(kite::Node* page, const GameData& data) {
    setNodeText(findNode(page, "textWrongNickName"), data.text("NICKNAME_48"));
}

}  // namespace quibo
