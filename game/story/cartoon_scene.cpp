/*
 * Plays an illustrated cartoon page by page under the player's touches. Creation loads a node for
 * each page; once the scene's transition has finished, endOfPreload adds the touch listener,
 * starts the music and draws the first step. From then on selectTouch moves stepIndex and
 * pageIndex, and drawCartoon puts up a page when its step is 0 and plays the step's frames. The
 * last touch and the skip button both set leaving_, switch event dispatch off and open the loading
 * screen of the world map.
 */
#include "story/cartoon_scene.hpp"

#include <utility>

#include "app/back_key_exit.hpp"
#include "app/globals.hpp"
#include "app/loading_scene.hpp"
#include "app/scene_flow.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/core/director.hpp"
#include "kite/gfx/layer_color.hpp"
#include "kite/scenes/scene_reader.hpp"

namespace quibo {

namespace {

constexpr const char* kTouchSound = "sound/fx_select.mp3";
constexpr kite::Color4B kBackdropColour{63, 63, 63, 255};
constexpr float kTouchHintInset = 120.0F;
constexpr float kSkipInset = 5.0F;
constexpr float kSkipPressScale = 1.2F;
constexpr double kSkipPressSeconds = 0.1;
constexpr int kBackdropZ = 0;
constexpr int kPageZ = 1;
constexpr int kTouchHintZ = 2;
constexpr int kSkipZ = 5;

// Acts on the director's whole event dispatcher, not just on this scene's listener, so the skip
// button stops receiving touches as well.
void setTouchDispatch(bool on) {
    if (kite::Director* director = kite::Director::getInstance()) {
        director->getEventDispatcher().setEnabled(on);
    }
}

}  // namespace

// Any name other than "prologue" gets the epilogue's count.
int cartoonPageCount(const std::string& cartoonName) {
    return cartoonName == "prologue" ? kProloguePages : kEpiloguePages;
}

std::string cartoonPageFile(const std::string& cartoonName, int page, const std::string& language) {
    return "images/cartoon/" + cartoonName + "_" + std::to_string(page) + "_" + language + ".csb";
}

// Page 0 of the prologue uses prologue_1.data, while its picture file is numbered prologue_0.
std::string cartoonStepFile(const std::string& cartoonName, int page) {
    return "data/cartoon/" + cartoonName + "_" + std::to_string(page + 1) + ".data";
}

// cartoonName is worked out from globals, so globals must stay declared before it in the class:
// members are initialised in order of declaration.
CartoonScene::CartoonScene()
    : globals(Globals::getInstance()), cartoonName(globals->isPrologue ? "prologue" : "epilogue") {}

CartoonScene::~CartoonScene() {
    for (const kite::Ptr<kite::Node>& page : pageNodes) {
        page->stopAllActions();
    }
}

kite::Ptr<CartoonScene> CartoonScene::create() {
    auto layer = kite::make<CartoonScene>();
    layer->preloadSchedule();
    // The back key's listener needs the layer already held by a pointer.
    addBackKeyExit(*layer);
    return layer;
}

kite::Ptr<kite::Scene> CartoonScene::createScene() {
    return sceneWithLayer(create());
}

// Loads the nodes of all pages ahead of time, while each page's timeline and steps wait until
// showPage. The touch hint is loaded too but stays hidden until drawFirstTime.
void CartoonScene::preloadSchedule() {
    const int pages = cartoonPageCount(cartoonName);
    pageNodes.clear();
    for (int page = 0; page < pages; ++page) {
        const std::string file = cartoonPageFile(cartoonName, page, globals->language);
        kite::Ptr<kite::Node> node = kite::SceneReader::load(file);
        if (!node) {
            // The page still takes its touches; it only shows nothing.
            kite::log("cartoon page %s unusable; shown empty", file.c_str());
            node = kite::Node::create();
        }
        // One entry is added per page even after a failed load, so that a position in pageNodes
        // equals the page number and the size equals the page count.
        pageNodes.push_back(std::move(node));
    }
    kite::SceneReader::Loaded hint = kite::SceneReader::loadWithTimeline(kTouchHintFile);
    touchHint = hint.root ? hint.root : kite::Node::create();
    touchHintTimeline = hint.timeline;
    touchHint->setPosition(globals->winSize.width - globals->originSize.x - kTouchHintInset,
                           globals->originSize.y + kTouchHintInset);
    touchHint->setVisible(false);
    if (touchHintTimeline) {
        touchHintTimeline->setSpeed(1.0F);
    }
    addChild(touchHint, kTouchHintZ);
}

// The flag keeps a second entry into the scene from adding another listener and starting the
// cartoon again.
void CartoonScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    if (!started_) {
        started_ = true;
        endOfPreload(0.0F);
    }
}

void CartoonScene::endOfPreload(float /*elapsed*/) {
    touchListener_ = kite::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    // The result of selectTouch decides whether the touch is claimed.
    touchListener_->onTouchBegan = [this](kite::Touch& /*touch*/) { return selectTouch(); };
    if (kite::Director* director = kite::Director::getInstance()) {
        director->getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener_, this);
    }
    globals->playBG(cartoonName == "prologue" ? kPrologueMusic : kEpilogueMusic);
    drawCartoon();
}

void CartoonScene::loadCartoonData() {
    // loadCartoonSteps appends, so the previous page's steps have to go first. If the file is
    // missing, the list stays empty.
    steps.clear();
    loadCartoonSteps(cartoonStepFile(cartoonName, pageIndex), steps);
}

void CartoonScene::drawCartoon() {
    // True just once, at the start: later pages also begin at step 0, but with pageIndex above 0.
    if (pageIndex == 0 && stepIndex == 0) {
        drawFirstTime();
    }
    if (pageIndex < 0 || pageIndex >= static_cast<int>(pageNodes.size())) {
        return;
    }
    pageNode = pageNodes[static_cast<std::size_t>(pageIndex)];
    // showPage comes before playStep because it loads the steps and the timeline that playStep
    // reads.
    if (stepIndex == 0) {
        showPage();
    }
    playStep();
}

void CartoonScene::drawFirstTime() {
    const kite::Size win = globals->winSize;
    const kite::Vec2 origin = globals->originSize;
    auto backdrop = kite::LayerColor::create(kBackdropColour, win.width, win.height);
    backdrop->setName("cartoonBackdrop");
    addChild(backdrop, kBackdropZ);
    touchHint->setVisible(true);
    if (touchHintTimeline) {
        touchHint->stopAllActions();
        touchHint->runAction(touchHintTimeline);
        touchHintTimeline->play(0, true);
    }
    skipButton = kite::Button::create(kSkipButtonPicture, kSkipButtonPicture);
    skipButton->setName("skipButton");
    skipButton->setPressedActionEnabled(false);  // the press grows it by hand, as below
    const kite::Size size = skipButton->getContentSize();
    // Half the button's size plus the inset of 5 is taken off, to place its middle. With a window
    // 720 wide, an origin of 0 and a button 100 wide, x is 665 and the right edge lies at 715.
    skipButton->setPosition(win.width - origin.x - size.width / 2.0F - kSkipInset,
                            win.height - origin.y - size.height / 2.0F - kSkipInset);
    skipButton->addTouchEventListener(
        [this](kite::Widget* sender, kite::TouchEventType type) { selectSkip(sender, type); });
    addChild(skipButton, kSkipZ);
}

// Puts the current page in the middle of the window and attaches its timeline, ready for playStep.
// Without a timeline the page stands still, and each touch simply moves on one step.
void CartoonScene::showPage() {
    loadCartoonData();
    pageNode->stopAllActions();
    const std::string file = cartoonPageFile(cartoonName, pageIndex, globals->language);
    pageTimeline = kite::SceneReader::loadTimeline(file);
    if (!pageTimeline) {
        kite::log("cartoon page %s has no timeline; its steps show as they stand", file.c_str());
    } else {
        pageTimeline->setSpeed(1.0F);
    }
    pageNode->setPosition(globals->winSize.width * 0.5F, globals->winSize.height * 0.5F);
    addChild(pageNode, kPageZ);
    if (pageTimeline) {
        pageNode->runAction(pageTimeline);
    }
}

void CartoonScene::playStep() {
    if (!pageTimeline || stepIndex < 0 || stepIndex >= static_cast<int>(steps.size())) {
        return;
    }
    const CartoonData& step = *steps[static_cast<std::size_t>(stepIndex)];
    // Plays the range once without looping, so isPlaying can turn false and the next touch goes on
    // to a new step.
    pageTimeline->play(step.startFrame, step.endFrame, false);
}

// With three steps, a touch during step 0 jumps to its end and the next one starts step 1. Once
// step 2 is over, a touch makes stepIndex 3, which equals the step count, so the next page
// follows. A page without steps is left at the first touch.
bool CartoonScene::selectTouch() {
    if (leaving_ || !pageNode) {
        return false;  // no page is up yet
    }
    globals->playEffect(kTouchSound);
    // The bound on stepIndex matters when the step file gave no rows, as steps[0] would not exist.
    if (pageTimeline && pageTimeline->isPlaying() && stepIndex < static_cast<int>(steps.size())) {
        // Pausing on the last frame stops the playing state, so the following touch advances
        // instead of landing here again.
        pageTimeline->gotoFrameAndPause(steps[static_cast<std::size_t>(stepIndex)]->endFrame);
        return true;
    }
    ++stepIndex;
    if (stepIndex >= static_cast<int>(steps.size())) {
        ++pageIndex;
        if (pageIndex >= static_cast<int>(pageNodes.size())) {
            // pageIndex is now past the last page, so drawCartoon must not follow.
            leaveCartoon();
            return false;
        }
        nextPage();
    }
    drawCartoon();
    return true;
}

// Takes the old page off before drawCartoon adds the new one. The node stays in pageNodes but
// loses its children, so a page that has been left cannot be shown again without loading it anew.
void CartoonScene::nextPage() {
    stepIndex = 0;
    if (pageNode) {
        pageNode->stopAllActions();
        pageNode->removeAllChildren();
        pageNode->removeFromParent();
    }
    pageTimeline.reset();
}

// Press and cancel only scale the button; the release leaves the cartoon. Once leaving_ is set,
// further button events are ignored.
void CartoonScene::selectSkip(kite::Widget* sender, kite::TouchEventType type) {
    if (sender == nullptr || leaving_) {
        return;
    }
    switch (type) {
        case kite::TouchEventType::Began:
            sender->runAction(kite::ScaleTo::create(kSkipPressSeconds, kSkipPressScale));
            return;
        case kite::TouchEventType::Cancelled:
            sender->runAction(kite::ScaleTo::create(kSkipPressSeconds, 1.0F));
            return;
        case kite::TouchEventType::Ended:
            break;
        default:
            return;
    }
    setTouchDispatch(false);
    for (const kite::Ptr<kite::Node>& page : pageNodes) {
        page->stopAllActions();
    }
    // The shown page is still held by pageNode and the scene, so it stays in view while the
    // loading screen opens.
    pageNodes.clear();
    sender->runAction(kite::ScaleTo::create(kSkipPressSeconds, 1.0F));
    leaving_ = true;
    LoadingScene::openWithType(LOADING_WORLDMAP);
}

// leaving_ makes selectTouch and selectSkip return early from here on. The page nodes are kept,
// and the destructor stops their actions.
void CartoonScene::leaveCartoon() {
    leaving_ = true;
    setTouchDispatch(false);
    LoadingScene::openWithType(LOADING_WORLDMAP);
}

}  // namespace quibo
