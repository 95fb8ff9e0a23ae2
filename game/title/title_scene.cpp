/*
 * Builds the title's panels, routes the taps on their buttons and starts the way to the log-in.
 * create() builds the tree through drawTitle; the work that needs the running scene waits for
 * onEnter and the end of the transition. From there the control goes either straight to wayIn or
 * through a network check to the asset update. Button taps reach buttonEvent, which picks a step
 * by tag; the steps that need the server go through sendAndWait, whose replies come back through
 * parseNetworkResult. The panels are made once and then shown or hidden, so a step that opens one
 * has to hide the one before it.
 */
#include "title/title_scene.hpp"

#include "app/back_key_exit.hpp"
#include "app/globals.hpp"
#include "app/loading_scene.hpp"
#include "app/node_text.hpp"
#include "app/scene_flow.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/director.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "net/plumo_network.hpp"
#include "title/title_widgets.hpp"

namespace quibo {

namespace {

constexpr float kCopyRightMargin = 10.0F;
constexpr float kLogoAboveCopyRight = 40.0F;

// The result is never null, so titleNode_ and loginSelectNode_ are used without a check, while
// nodes looked up by name inside them may be missing.
kite::Ptr<kite::Node> loadPanel(const char* file) {
    kite::Ptr<kite::Node> root = kite::SceneReader::load(file);
    if (!root) {
        // The reader said why; an empty node keeps every later step safe.
        root = kite::Node::create();
    }
    return root;
}

}  // namespace

// Builds no panels: create() calls drawTitle afterwards, and until then the panel and box pointers
// are null.
TitleScene::TitleScene() : globals_(Globals::getInstance()), gameData_(GameData::getInstance()) {
    setName("TitleScene");
}

TitleScene::~TitleScene() {
    // The boxes keep the title as their delegate. Clearing it means a box that someone else still
    // holds can't call back into a destroyed title.
    for (kite::EditBox* box :
         {loginIdBox_.get(), loginPasswordBox_.get(), signUpIdBox_.get(), signUpPasswordBox_.get(),
          signUpRetypeBox_.get(), nicknameBox_.get()}) {
        if (box != nullptr) {
            box->setDelegate(nullptr);
        }
    }
}

kite::Ptr<TitleScene> TitleScene::create() {
    auto layer = kite::make<TitleScene>();
    layer->drawTitle();
    return layer;
}

kite::Ptr<kite::Scene> TitleScene::createScene() {
    return sceneWithLayer(create());
}

kite::Ptr<kite::Scene> TitleScene::createSceneAtLogIn() {
    auto layer = create();
    // Set after the panels are built but in time, since the flag is first read when the scene's
    // transition has finished.
    layer->startAtLogIn_ = true;
    return sceneWithLayer(layer);
}

void TitleScene::returnToLogIn() {
    replaceSceneWithFade(createSceneAtLogIn());
}

void TitleScene::drawTitle() {
    titleNode_ = loadPanel(kTitleSceneFile);
    titleNode_->setPosition(globals_->winSize.width / 2.0F, globals_->winSize.height / 2.0F);
    addChild(titleNode_);
    // This must come before the other panels: it finds the nodes inside the title and works out
    // panelLineY_, which drawLoginPanels uses.
    layoutTitle(*titleNode_);
    drawLoginPanels();
    drawSignUpPanel();
    drawAvatarPanel();
    for (const char* name : {"button_Signup", "button_Login", "buttonClose"}) {
        attachButton(loginNode_, name);
    }
    for (const char* name : {"button_NewGame", "button_Continue"}) {
        attachButton(mainMenuNode_, name);
    }
    setEnglish();
    gameData_->userId = globals_->loadID();
    // The boxes go into the log-in, sign-up and avatar panels, so all three must exist by now; the
    // saved ID can be filled in only afterwards.
    makeEditBox();
    if (!gameData_->userId.empty() && loginIdBox_) {
        loginIdBox_->setText(gameData_->userId);
    }
}

// The panels share one line between the small logo at the bottom and the title logo, so they
// sit in the free space of any screen height.
void TitleScene::layoutTitle(kite::Node& root) {
    const float halfHeight = globals_->winSize.height / 2.0F;
    const float originY = globals_->originSize.y;
    if (kite::Node* background = findNode(&root, "spriteBG_1")) {
        background->setPositionY(halfHeight - originY);
    }
    // Heights here are relative to the title node at the window's centre. With a height of 720 and
    // an origin of 0, the bottom edge is -360 and this gives -350.
    float copyRightY = originY - halfHeight + kCopyRightMargin;
    if (kite::Node* copyRight = findNode(&root, "spriteCopyRight")) {
        copyRight->setPositionY(copyRightY);
        copyRight->setVisible(false);
    }
    // Used when the sprite is missing: -350 + 40 = -310. With a sprite 60 high, the value becomes
    // -250.
    float vordTop = copyRightY + kLogoAboveCopyRight;
    if (kite::Node* vord = findNode(&root, "spriteVORD")) {
        vord->setPositionY(copyRightY + kLogoAboveCopyRight);
        vordTop = vord->getPositionY() + vord->getContentSize().height;
    }
    float logoY = 0.0F;
    if (kite::Node* logo = findNode(&root, "spriteLogo")) {
        logoY = logo->getPositionY();
    }
    // The midpoint in whole units: a lower edge of -250 and a logo at 150 give -50. The casts and
    // the division both cut towards zero.
    panelLineY_ = (static_cast<int>(vordTop) + static_cast<int>(logoY)) / 2;
    const auto line = static_cast<float>(panelLineY_);
    // Plain pointers into the tree that titleNode_ owns; they are valid as long as these nodes
    // stay in it, and null when the scene file lacks the name.
    loginNode_ = findNode(&root, "nodeLogin");
    mainMenuNode_ = findNode(&root, "nodeMainMenu");
    wifiNode_ = findNode(&root, "nodeWifi");
    downloadPanel_ = findNode(&root, "panel");
    for (kite::Node* panel : {loginNode_, mainMenuNode_, wifiNode_}) {
        if (panel != nullptr) {
            panel->setPositionY(line);
            panel->setVisible(false);
        }
    }
    if (kite::Node* wrong = findNode(loginNode_, "textWrongLogin")) {
        wrong->setVisible(false);
    }
    if (downloadPanel_ != nullptr) {
        // Parks the panel its own height above the top edge: at a window height of 720 and a panel
        // height of 80, y is 360 + 80 = 440.
        downloadPanel_->setPosition(0.0F,
                                    halfHeight - originY + downloadPanel_->getContentSize().height);
    }
}

void TitleScene::drawLoginPanels() {
    loginSelectNode_ = loadPanel(kLoginSelectSceneFile);
    // This panel is a child of the layer, not of the title node, so half the window is added to
    // reach the same line: 360 - 50 = 310.
    loginSelectNode_->setPosition(
        globals_->winSize.width / 2.0F,
        globals_->winSize.height / 2.0F + static_cast<float>(panelLineY_));
    loginSelectNode_->setVisible(false);
    addChild(loginSelectNode_);
    attachButton(loginSelectNode_.get(), "buttonMember");
    attachButton(loginSelectNode_.get(), "buttonGuest");
    setNodeText(findNode(loginSelectNode_.get(), "buttonMember"), gameData_->text("MEMBER_LOGIN"));
    setNodeText(findNode(loginSelectNode_.get(), "buttonGuest"), gameData_->text("GUEST_LOGIN"));
    if (wifiNode_ != nullptr) {
        setNodeText(findNode(wifiNode_, "textTitle"), gameData_->text("UPDATE"));
        setNodeText(findNode(wifiNode_, "text"), gameData_->text("WIFI"));
        if (kite::Widget* ok = findWidget(wifiNode_, "button")) {
            setNodeText(ok, gameData_->text("OK"));
            // The Wi-Fi button has its own handler and doesn't pass through buttonEvent, so its
            // tag plays no part there.
            ok->addTouchEventListener([this](kite::Widget* sender, kite::TouchEventType type) {
                selectWifi(sender, type);
            });
        }
    }
}

// The name only finds the widget; what a tap does depends on its tag in buttonEvent. A name that
// isn't found is skipped.
void TitleScene::attachButton(kite::Node* root, const char* name) {
    if (kite::Widget* button = findWidget(root, name)) {
        button->addTouchEventListener(
            [this](kite::Widget* sender, kite::TouchEventType type) { buttonEvent(sender, type); });
    }
}

// In Korean the scene files' own texts stay.
void TitleScene::setEnglish() {
    if (globals_->language == "kr") {
        return;
    }
    // The cast gives null both for a missing node and for one that isn't a sprite, and the logo
    // then stays as it is.
    if (auto* logo = dynamic_cast<kite::Sprite*>(findNode(titleNode_.get(), "spriteLogo"))) {
        logo->setTexture(std::string_view{"images/title/logo_en.png"});
    }
    const std::pair<const char*, const char*> texts[] = {
        {"textLoginTitle", "LOGIN"}, {"button_Signup", "JOIN"},     {"button_Login", "LOGIN"},
        {"textStartTitle", "START"}, {"button_NewGame", "NEWGAME"}, {"button_Continue", "CONTINUE"},
    };
    for (const auto& [name, key] : texts) {
        setNodeText(findNode(titleNode_.get(), name), gameData_->text(key));
    }
}

void TitleScene::buttonEvent(kite::Widget* sender, kite::TouchEventType type) {
    // Only the end of a touch counts; the other phases would run the step more than once per tap.
    if (type != kite::TouchEventType::Ended || sender == nullptr) {
        return;
    }
    const int tag = sender->getTag();
    const bool cancel = tag == TAG_SIGNUP_CLOSE || tag == TAG_AVATAR_CLOSE ||
                        tag == TAG_GUEST_CLOSE || tag == TAG_LOGIN_CLOSE;
    globals_->playEffect(cancel ? kCancelSound : "sound/fx_select.mp3");
    switch (tag) {
        case TAG_SIGNUP:
            drawSignUp();
            break;
        case TAG_LOGIN:
            doLogin();
            break;
        case TAG_NEWGAME:
            selectNewGame();
            break;
        case TAG_CONTINUE:
            LoadingScene::openWithType(LOADING_WORLDMAP);
            break;
        case TAG_SIGNUP_NEXT:
            selectSignUpNext();
            break;
        case TAG_SIGNUP_CLOSE:
            signUpNode_->setVisible(false);
            if (loginNode_ != nullptr) {
                loginNode_->setVisible(true);
            }
            break;
        case TAG_AVATAR_CLOSE:
            drawSignUp();
            break;
        case TAG_NICKNAME_CHECK:
            // One button does two jobs: it first has the nickname checked, then signs up once it
            // is confirmed. Editing a text resets it through editBoxTextChanged.
            if (isNicknameConfirmed()) {
                doSignUp();
            } else {
                doNickNameCheck();
            }
            break;
        case TAG_MEMBER:
            loginSelectNode_->setVisible(false);
            if (loginNode_ != nullptr) {
                loginNode_->setVisible(true);
            }
            break;
        case TAG_GUEST:
            drawGuestWarning();
            break;
        case TAG_GUEST_NEXT:
            doGuestLogin();
            // Runs after the request and removes the popup that holds the tapped button, so sender
            // must not be used from here on.
            removeGuestWarning();
            break;
        case TAG_GUEST_CLOSE:
            removeGuestWarning();
            loginSelectNode_->setVisible(true);
            break;
        case TAG_LOGIN_CLOSE:
            drawLoginSelect();
            break;
        default:
            kite::log("title: a button with the unknown tag %d", tag);
            break;
    }
}

// The request type is also the event name the reply arrives under. On false nothing was sent and
// no listener was added, so callers must undo whatever they locked or hid for the wait.
bool TitleScene::sendAndWait(const char* type, const std::vector<std::string>& arguments) {
    if (!PlumoNetwork::getInstance()->sendData(type, arguments)) {
        return false;
    }
    kite::Director* director = kite::Director::getInstance();
    if (director == nullptr) {
        return true;
    }
    // The dispatcher belongs to the director and can outlive this title. The weak pointer neither
    // keeps a closed title alive nor calls into a dead one, and the lock holds the scene while the
    // reply is handled.
    kite::WeakPtr<TitleScene> self(this);
    director->getEventDispatcher().addCustomEventListener(type, [self](kite::EventCustom& event) {
        if (kite::Ptr<TitleScene> scene = self.lock()) {
            scene->parseNetworkResult(PlumoNetwork::replyText(event));
        }
    });
    return true;
}

void TitleScene::onEnter() {
    Layer::onEnter();
    // onEnter can run again when the scene returns to the stage; the flag keeps the back-key
    // handler from being added twice and the music from restarting.
    if (built_) {
        return;
    }
    built_ = true;
    addBackKeyExit(*this);
    globals_->playBG(kTitleMusic);
}

void TitleScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    if (entered_) {
        return;
    }
    entered_ = true;
    // A title opened for a new log-in skips the network check and the asset update.
    if (startAtLogIn_) {
        wayIn();
        return;
    }
    // -1 is taken as no connection: the popup's button ends the application, and neither the
    // update nor the log-in starts.
    if (globals_->check3GWifi() == -1) {
        drawNoInternet();
        return;
    }
    assetsManager();
}

void TitleScene::onExit() {
    // The updater is let go when the title leaves the stage. entered_ stays set, so coming back
    // doesn't start the update again from here.
    releaseUpdater();
    Layer::onExit();
}

}  // namespace quibo
