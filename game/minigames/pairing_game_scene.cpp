// The card game's construction: its scene file, the clock bar and count, the cards shuffled
// into three columns, and the start with its one-time tutorial page and the ready-go.

#include "minigames/pairing_game_scene.hpp"

#include <algorithm>
#include <cstdio>

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/base/random.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/core/director.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "stage/tutorial_layer.hpp"

namespace quibo {

namespace {

// Columns are at x 252, 516 and 780, and each further row lies 260 lower than the one above it.
constexpr float kColumnLeft = 252.0F;
constexpr float kColumnStep = 264.0F;
constexpr float kRowTop = 1020.0F;
constexpr float kRowStep = 260.0F;
constexpr int kColumns = 3;
// Pictures 0 to 2 have a version for each land; higher numbers use the land 0 files.
constexpr int kLandPictures = 3;
constexpr int kCountGlyphWidth = 42;
constexpr int kCountGlyphHeight = 50;
constexpr float kCountGap = 10.0F;
constexpr float kCountLift = 5.0F;

}  // namespace

PairingGameScene::PairingGameScene() = default;

// The listener's callback holds a raw pointer to this layer, so it must leave the dispatcher
// before the layer is gone. There is no listener if the game closed before the end of the
// ready-go.
PairingGameScene::~PairingGameScene() {
    if (touchListener) {
        if (kite::Director* director = kite::Director::getInstance()) {
            director->getEventDispatcher().removeEventListener(touchListener.get());
        }
    }
}

kite::Ptr<PairingGameScene> PairingGameScene::create(int timeLimit) {
    auto layer = kite::make<PairingGameScene>();
    // The limit has to be set before init, which writes it into the count label and into
    // secondsLeft.
    layer->timeLimit = timeLimit;
    if (!layer->init()) {
        return nullptr;
    }
    return layer;
}

std::uint32_t PairingGameScene::myrandom(std::uint32_t n) {
    const std::uint32_t r = kite::randomU32();
    // The test for 0 avoids a division by zero. Otherwise the result lies below n: a random 29
    // with n = 12 gives 5.
    return n == 0 ? r : r % n;
}

// Land 2 with picture 1 and "_o" gives land2card_1_o.png, while picture 4 in the same land gives
// land0card_4.png.
std::string PairingGameScene::cardPicture(int land, int tag, const char* suffix) {
    char name[96];
    std::snprintf(name, sizeof name, "images/minigame/land%dcard_%d%s.png",
                  tag < kLandPictures ? land : 0, tag, suffix);
    return name;
}

// The scene file and its cards must be found first, since all later steps work on root and cards.
// When it returns false, create gives the caller null. The cards are left face up, and no clock or
// touch listener runs until startGame has played its sequence.
bool PairingGameScene::init() {
    globals = Globals::getInstance();
    gameData = GameData::getInstance();
    sceneNode = kite::SceneReader::load(kPairingSceneFile);
    if (!sceneNode) {
        kite::log("card pairing game: %s cannot be used; no game", kPairingSceneFile);
        return false;
    }
    sceneNode->setPosition(globals->winSize.width * 0.5F, globals->winSize.height * 0.5F);
    addChild(sceneNode);
    if (!findNodes()) {
        return false;
    }
    if (giveUpButton != nullptr) {
        giveUpButton->addTouchEventListener(
            [this](kite::Widget* sender, kite::TouchEventType type) {
                selectGiveUp(sender, type);
            });
        setNodeText(giveUpButton, gameData->text("CLOSE"));
    }
    setNodeText(findNode(root, "textBoxClick"), gameData->text("SELECT_BOX"));
    // The words of the result and the bonus are the player's language too.
    setNodeText(findNode(root, "textSuccess"), gameData->text("PAIR_SUCCESS"));
    setNodeText(findNode(root, "textFail"), gameData->text("PAIR_FAIL"));
    setNodeText(findNode(root, "textBonus"), gameData->text("PAIR_BONUS"));
    setNodeText(findNode(root, "textTitle"), gameData->text("PAIR_TITLE"));
    // The time animation stays still until startClock runs it.
    if (timeNode != nullptr) {
        timeNode->stopAllActions();
    }
    if (successNode != nullptr) {
        successNode->setVisible(false);
    }
    if (failSprite != nullptr) {
        failSprite->setVisible(false);
    }
    drawTimeBar();
    const int land = gameData->nowLand;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (land != 0 && cardFaces[i] < kLandPictures) {
            cards[i]->setTexture(cardPicture(land, cardFaces[i]));
        }
    }
    drawCountLabel();
    hideBoxPhase();
    initGame();
    showCard();
    return true;
}

// Only the background and the card node are required. Every other node may be absent and is left
// null or out of its list, which is why its users test for null.
bool PairingGameScene::findNodes() {
    root = findNode(sceneNode.get(), "spriteBG");
    cardRoot = root != nullptr ? findNode(root, "node_Card") : nullptr;
    if (cardRoot == nullptr) {
        kite::log("card pairing game: %s has no cards; no game", kPairingSceneFile);
        return false;
    }
    for (const kite::Ptr<kite::Node>& child : cardRoot->getChildren()) {
        if (auto card = kite::Ptr<kite::Sprite>(dynamic_cast<kite::Sprite*>(child.get()))) {
            cards.push_back(card);
            // At load a card's tag is its picture number. It is copied here because a match later
            // replaces the tag. Two cards with the same number form a pair, so the scene file must
            // supply six such pairs for the game to be won.
            cardFaces.push_back(card->getTag());
        }
    }
    for (const char* name : {"spriteBox0", "spriteBox1", "spriteBox2"}) {
        if (auto* box = dynamic_cast<kite::Sprite*>(findNode(root, name))) {
            boxes.emplace_back(box);
        }
    }
    for (const char* name : {"spriteBoxBg0", "spriteBoxBg1", "nodeClearBonus", "spriteOpenClick0",
                             "spriteOpenClick1", "textBoxClick"}) {
        if (kite::Node* node = findNode(root, name)) {
            boxPhaseNodes.emplace_back(node);
        }
    }
    // The boxes join the other nodes of their phase, so one loop hides them all and one fades them
    // all in.
    for (const kite::Ptr<kite::Sprite>& box : boxes) {
        boxPhaseNodes.emplace_back(box.get());
    }
    timeNode = findNode(root, "nodeTime");
    successNode = findNode(root, "nodeSuccess");
    failSprite = dynamic_cast<kite::Sprite*>(findNode(root, "spriteFail"));
    bonusNode = findNode(root, "nodeClearBonus");
    giveUpButton = dynamic_cast<kite::Button*>(findWidget(root, "buttonGiveUp"));
    timeBarBack = dynamic_cast<kite::Sprite*>(findNode(root, "spriteTimeBarBack"));
    return true;
}

void PairingGameScene::drawTimeBar() {
    timeBar = kite::ProgressTimer::create(
        kite::Sprite::create("images/minigame/minigame_time_bar_1.png"));
    timeBar->setType(kite::ProgressTimer::Type::Bar);
    // The fixed point at the left edge and a change rate along x alone make the bar shrink
    // sideways towards the left.
    timeBar->setMidpoint({0.0F, 0.5F});
    timeBar->setBarChangeRate({1.0F, 0.0F});
    timeBar->setPercentage(100.0F);
    if (timeBarBack != nullptr) {
        const kite::Size back = timeBarBack->getContentSize();
        // As a child of the back, the bar is placed in the back's own coordinates, where half its
        // size is the centre.
        timeBar->setPosition(back.width * 0.5F, back.height * 0.5F);
        timeBarBack->addChild(timeBar);
    } else {
        root->addChild(timeBar);
    }
}

void PairingGameScene::drawCountLabel() {
    countLabel = kite::LabelAtlas::create(std::to_string(timeLimit), "images/game/count_num.png",
                                          kCountGlyphWidth, kCountGlyphHeight, '0');
    if (!countLabel) {
        return;
    }
    // Anchored at its left edge, the count does not move when it drops from two digits to one.
    countLabel->setAnchorPoint({0.0F, 0.5F});
    if (timeBarBack != nullptr) {
        const float halfWidth = timeBarBack->getContentSize().width * 0.5F;
        countLabel->setPosition(timeBarBack->getPositionX() + halfWidth + kCountGap,
                                timeBarBack->getPositionY() + kCountLift);
    }
    root->addChild(countLabel);
}

// The nodes are hidden by opacity and not by visibility, because drawClearBonus brings them back
// with a fade. The boxes cannot be chosen meanwhile, as onTouchBegan tests boxMode.
void PairingGameScene::hideBoxPhase() {
    for (const kite::Ptr<kite::Node>& node : boxPhaseNodes) {
        node->setOpacity(0);
    }
}

void PairingGameScene::initGame() {
    secondCard = -1;
    matchedPairs = 0;
    firstCard = -1;
    secondsLeft = timeLimit;
    const std::size_t count = cards.size();
    // A shuffle from the front: each place p swaps with itself or a later place. With 12 cards, r
    // is 0 to 11 for the first place and 0 or 1 for the eleventh; the last card has no choice
    // left. With fewer than two cards the loop does not run.
    for (std::size_t p = 0; count >= 2 && p + 1 < count; ++p) {
        const auto r = static_cast<std::size_t>(myrandom(static_cast<std::uint32_t>(count - p)));
        if (r != 0) {
            std::swap(cards[p], cards[p + r]);
            // Both lists must be swapped together, since a card and its picture number are matched
            // by index alone.
            std::swap(cardFaces[p], cardFaces[p + r]);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Places fill row by row. Index 7 is column 1 of row 2, which gives x = 252 + 264 = 516
        // and y = 1020 - 520 = 500.
        const auto column = static_cast<float>(i % kColumns);
        const auto row = static_cast<float>(i / kColumns);
        cards[i]->setPosition(kColumnLeft + kColumnStep * column, kRowTop - kRowStep * row);
    }
}

void PairingGameScene::showCard() {
    for (std::size_t i = 0; i < cards.size(); ++i) {
        showFace(static_cast<int>(i), "");
    }
}

// Only the texture changes; the picture numbers in cardFaces stay, so showFace can turn a card up
// again.
void PairingGameScene::hideCard() {
    for (const kite::Ptr<kite::Sprite>& card : cards) {
        card->setTexture("images/minigame/card_back.png");
    }
}

void PairingGameScene::showFace(int index, const char* suffix) {
    const auto i = static_cast<std::size_t>(index);
    cards[i]->setTexture(cardPicture(gameData->nowLand, cardFaces[i], suffix));
}

// Runs a second time after a tutorial page, called by endOfTutorial. With no page pending, "ready"
// appears after 0.5 seconds, "go" at 2.5, and at 3.5 the cards are turned down and play begins.
void PairingGameScene::startGame() {
    checkTutorial();
    if (!pendingTutorials.empty()) {
        drawTutorial();
        return;
    }
    runAction(kite::Sequence::create(
        kite::DelayTime::create(0.5),
        kite::CallFuncN::create([this](kite::Node* n) { drawReadyGo(n, 0); }),
        kite::DelayTime::create(2.0),
        kite::CallFuncN::create([this](kite::Node* n) { drawReadyGo(n, 1); }),
        kite::DelayTime::create(1.0),
        kite::CallFuncN::create([this](kite::Node* n) { drawReadyGo(n, 2); })));
}

// Queues at most one page, the first whose stage is -1. The page is recorded as seen before it is
// shown, so the next startGame passes it by. If the list has no such page, nothing is recorded.
void PairingGameScene::checkTutorial() {
    if (globals->loadPairTutorial()) {
        return;
    }
    const auto& pages = gameData->tutorialList;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i]->tutorialStage == -1) {
            globals->savePairTutorial();
            pendingTutorials.push_back(static_cast<int>(i));
            return;
        }
    }
}

void PairingGameScene::drawTutorial() {
    const int page = pendingTutorials.front();
    // The page leaves the queue before it is shown; otherwise the startGame call that follows it
    // would find it pending again.
    pendingTutorials.erase(pendingTutorials.begin());
    tutorialLayer = TutorialLayer::create(nullptr);
    // The end callback is set before the page is drawn, so it is in place as soon as the page can
    // be closed.
    tutorialLayer->setPairingTutorialEnd([this]() { endOfTutorial(); });
    addChild(tutorialLayer, kPairingTutorialZ);
    if (!tutorialLayer->drawTutorial(page)) {
        // A page that cannot be shown must not hold the game up.
        endOfTutorial();
    }
}

void PairingGameScene::endOfTutorial() {
    if (tutorialLayer) {
        // The layer is calling us: let it finish its own step before it goes.
        kite::Ptr<TutorialLayer> leaving = std::move(tutorialLayer);
        leaving->removeFromParent();
    }
    startGame();
}

// Step 0 shows "ready", step 1 replaces it with "go", and the last step removes that and starts
// play. The tags are how one step finds the sprite of the step before.
void PairingGameScene::drawReadyGo(kite::Node* /*node*/, int step) {
    const kite::Vec2 centre{globals->winSize.width * 0.5F, globals->winSize.height * 0.5F};
    if (step == 0) {
        auto ready = kite::Sprite::create("images/minigame/ready.png");
        ready->setPosition(centre);
        addChild(ready, 1, kReadyTag);
        globals->playEffect("sound/fx_minigame_ready.mp3");
        return;
    }
    if (step == 1) {
        removeChildByTag(kReadyTag);
        auto go = kite::Sprite::create("images/minigame/go.png");
        go->setPosition(centre);
        addChild(go, 1, kGoTag);
        globals->playEffect("sound/fx_minigame_go.mp3");
        return;
    }
    removeChildByTag(kGoTag);
    hideCard();
    if (kite::Director* director = kite::Director::getInstance()) {
        // The listener is created only now, so no card can be picked while all the faces are still
        // showing.
        touchListener = kite::EventListenerTouchOneByOne::create();
        touchListener->setSwallowTouches(true);
        touchListener->onTouchBegan = [this](kite::Touch& touch) { return onTouchBegan(touch); };
        director->getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener, this);
    }
    enableTouches(true);
    startClock(100.0F);
}

// This switches the director's whole event dispatcher, not just this layer's listener. Whoever
// turns it off relies on a later step to turn it on again, at the latest closeThis.
void PairingGameScene::enableTouches(bool on) {
    if (kite::Director* director = kite::Director::getInstance()) {
        director->getEventDispatcher().setEnabled(on);
    }
}

}  // namespace quibo
