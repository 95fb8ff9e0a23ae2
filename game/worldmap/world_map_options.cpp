// The options popup: music and effects switches, the language, and the account's ways out (a
// guest's membership, a member's log-out, the log-in at the title). Every switch takes effect
// and is stored the moment it is touched, not when the popup closes.

#include <string>

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "app/scene_flow.hpp"
#include "data/game_data.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "net/plumo_network.hpp"
#include "title/title_scene.hpp"
#include "title/title_widgets.hpp"
#include "worldmap/world_map_scene.hpp"

namespace quibo {

namespace {

// Builds the options popup and carries out what its buttons do. drawOption loads the scene file,
// keeps pointers to its texts and buttons, and hands selectOption to the six tagged buttons, while
// Close goes to selectInPopup. A button's brightness is the switch's state: drawOption sets it
// from the stored settings, and selectOption and selectLanguage read it back to decide what a
// touch means. drawOptionTexts fills the labels on opening and again after a language change. The
// ways out end in makeSignUp or in leaveForTitle, which shuts the controls and changes scene.
constexpr const char* kOptionPopupFile = "images/ui/popup_option.csb";

// The tags the options popup's scene file gives its switches.
enum OPTION_BUTTON {
    // selectOption switches on these numbers, so each must equal the tag set in the scene file; a
    // tag outside the list is ignored.
    TAG_OPTION_BGM = 0,
    TAG_OPTION_FX = 1,
    TAG_OPTION_KOREAN = 2,
    TAG_OPTION_ENGLISH = 3,
    TAG_OPTION_MEMBERSHIP = 4,
    TAG_OPTION_LOGIN = 5,
};

// Gives null when the node is missing or is not a button, so callers must check before using the
// result.
kite::Button* findButton(const kite::Node* root, const char* name) {
    return dynamic_cast<kite::Button*>(findNode(root, name));
}

}  // namespace

void WorldMapScene::drawOption() {
    // afterResultClose reads this flag to recognise the entry popup; left true, a later close
    // could be taken for that popup's and ask for the ending.
    entryShown_ = false;
    globals_->playEffect(kMapSelectSound);
    if (popupNode_) {
        popupNode_->removeFromParent();
    }
    popupNode_ = kite::SceneReader::load(kOptionPopupFile);
    if (!popupNode_) {
        // An empty node stands in when the file cannot be loaded, so the code below still has a
        // popup to place, search and animate.
        popupNode_ = kite::Node::create();
    }
    popupNode_->setPosition(globals_->originSize.x + globals_->winSize.width / 2.0F,
                            globals_->originSize.y + globals_->winSize.height / 2.0F);
    kite::Node* root = popupNode_.get();
    if (kite::Widget* close = findWidget(root, "button_Close")) {
        close->addTouchEventListener([this](kite::Widget* sender, kite::TouchEventType type) {
            selectInPopup(sender, type);
        });
    }
    addChild(popupNode_, kMapPopupZOrder);
    optionTitleText_ = findNode(root, "textTitle");
    optionBgmText_ = findNode(root, "textBGM");
    optionFxText_ = findNode(root, "textFX");
    bgmButton_ = findButton(root, "button_BGM");
    fxButton_ = findButton(root, "button_FX");
    koreaButton_ = findButton(root, "buttonKorea");
    englishButton_ = findButton(root, "buttonEnglish");
    membershipButton_ = findButton(root, "buttonLogout");
    loginButton_ = findButton(root, "buttonLogin");

    // Any language other than "en" lights the Korean button, so one of the two is lit even for an
    // unexpected code.
    const bool english = globals_->language == "en";
    const auto onTouch = [this](kite::Widget* sender, kite::TouchEventType type) {
        selectOption(sender, type);
    };
    const std::pair<kite::Button*, bool> switches[] = {
        {bgmButton_, globals_->isBGM}, {fxButton_, globals_->isFX}, {koreaButton_, !english},
        {englishButton_, english},     {membershipButton_, true},   {loginButton_, true}};
    // The starting brightness must match the settings, because selectOption flips what it finds: a
    // music button lit while isBGM is false would need two touches to bring the music on. A button
    // the scene file lacks is skipped.
    for (const auto& [button, bright] : switches) {
        if (button != nullptr) {
            button->addTouchEventListener(onTouch);
            button->setBright(bright);
        }
    }
    // A member has nothing to log in to: the log-in button stays dimmed.
    setControlEnabled(loginButton_, gameData_->isGuest, true);
    drawOptionTexts();
    popupNode_->setScale(0.0F);
    popupNode_->runAction(kite::Sequence::create(gameData_->getPopupOpenAction()));
}

// Works on the nodes drawOption kept, so a new language shows in the open popup without rebuilding
// it. The membership button changes its wording with isGuest, the same flag selectOption uses to
// choose its action.
void WorldMapScene::drawOptionTexts() {
    setNodeText(optionTitleText_, gameData_->text("OPTION"));
    setNodeText(optionBgmText_, gameData_->text("BGM"));
    setNodeText(optionFxText_, gameData_->text("FX"));
    setNodeText(loginButton_, gameData_->text("LOGIN"));
    setNodeText(membershipButton_,
                gameData_->text(gameData_->isGuest ? "GET_MEMBERSHIP" : "LOGOUT"));
}

void WorldMapScene::selectOption(kite::Widget* sender, kite::TouchEventType type) {
    // Acts when the touch ends; reacting to the earlier phases as well would flip a switch more
    // than once per tap.
    if (type != kite::TouchEventType::Ended || sender == nullptr) {
        return;
    }
    switch (sender->getTag()) {
        case TAG_OPTION_BGM:
            // The button is flipped first and the setting copied from it, so the two cannot drift
            // apart. Lit and touched, it goes dim, isBGM becomes false, the music stops and the
            // choice is saved.
            sender->setBright(!sender->isBright());
            globals_->isBGM = sender->isBright();
            if (globals_->isBGM) {
                globals_->playBG(kWorldMapMusic);
            } else {
                globals_->stopBG();
            }
            globals_->saveOption();
            break;
        case TAG_OPTION_FX:
            sender->setBright(!sender->isBright());
            globals_->isFX = sender->isBright();
            globals_->saveOption();
            break;
        case TAG_OPTION_KOREAN:
            selectLanguage(koreaButton_, "kr");
            break;
        case TAG_OPTION_ENGLISH:
            selectLanguage(englishButton_, "en");
            break;
        case TAG_OPTION_MEMBERSHIP:
            globals_->playEffect(kMapSelectSound);
            // A guest is offered sign-up and stays on the map; a member is logged out to the
            // title.
            if (gameData_->isGuest) {
                makeSignUp();
            } else {
                leaveForTitle();
            }
            break;
        case TAG_OPTION_LOGIN:
            globals_->playEffect(kMapSelectSound);
            leaveForTitle();
            break;
        default:
            break;
    }
}

// The language already shown changes nothing: no reload and nothing stored.
void WorldMapScene::selectLanguage(kite::Button* touched, const char* code) {
    // Brightness marks the language in use, so a lit button means there is nothing to change.
    if (touched == nullptr || touched->isBright()) {
        return;
    }
    // Lights the touched button and dims the other, which keeps exactly one lit and makes the
    // check above right for the next touch.
    for (kite::Button* button : {koreaButton_, englishButton_}) {
        if (button != nullptr) {
            button->setBright(button == touched);
        }
    }
    globals_->language = code;
    globals_->saveLanguage();
    // The new texts must be loaded before drawOptionTexts asks for them, or the labels would be
    // written again in the old language.
    gameData_->loadLanguage(code);
    drawOptionTexts();
    setLocalization();
}

// Leaving for the title ends this device's way back into the account: no automatic log-in,
// no stored token that could bring it back, and no session left for the next player.
void WorldMapScene::leaveForTitle() {
    loggingOut = true;
    enableButton(false);
    if (popupNode_) {
        // The popup stays on screen during the fade, so its buttons are shut as well as the map's;
        // another touch could otherwise start a second way out. Close has no field of its own and
        // is found by name.
        for (kite::Button* button : {bgmButton_, fxButton_, koreaButton_, englishButton_,
                                     membershipButton_, loginButton_}) {
            setControlEnabled(button, false);
        }
        setControlEnabled(findNode(popupNode_.get(), "button_Close"), false);
    }
    globals_->stopBG();
    // All three are cleared before createScene runs, so the title is built with the stored log-in
    // and the session already gone.
    globals_->saveAutoLogin(false);
    globals_->saveAutoLoginToken("");
    PlumoNetwork::getInstance()->forgetSession();
    replaceSceneWithFade(TitleScene::createScene());
}

}  // namespace quibo
