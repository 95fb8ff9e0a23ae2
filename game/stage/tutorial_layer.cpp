/*
 * Draws one tutorial page over the stage and reports back when it closes. drawTutorial picks the
 * record and its language, then builds the page by kind: a hand and balloon for move and skill
 * pages, a popup node and a dialog for story and picture pages. Closing runs from closeTutorial
 * through the popup's closing action to pageClosed, which calls either the card pairing callback
 * or the stage's endOfTutorial. Hand and balloon are taken away separately, and the stage reads a
 * missing hand as a sign of progress.
 */
#include "stage/tutorial_layer.hpp"

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/gfx/texture_cache.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "stage/game_scene.hpp"
#include "story/dialog_layer.hpp"

namespace quibo {

namespace {

constexpr const char* kHandFile = "images/game/hand.csb";
constexpr const char* kBalloonFile = "images/tutorial/node_ballon.csb";
constexpr const char* kPictureFile = "images/tutorial/node_tutorial.csb";
constexpr int kPageZ = 10;
constexpr int kDialogZ = 20;
constexpr float kHandLift = 60.0F;

// A null node counts as width 0, so the result of findNode can be passed straight in.
float widthOf(const kite::Node* node) {
    return node != nullptr ? node->getContentSize().width : 0.0F;
}

}  // namespace

kite::Ptr<TutorialLayer> TutorialLayer::create(GameScene* stage) {
    auto layer = kite::make<TutorialLayer>();
    layer->stage = stage;
    layer->init();
    return layer;
}

bool TutorialLayer::init() {
    globals = Globals::getInstance();
    gameData = GameData::getInstance();
    // Lists the textures the destructor drops from the cache; drawPicturePage adds its own picture
    // to it.
    texturePaths = {"images/tutorial/bg.png"};
    return true;
}

TutorialLayer::~TutorialLayer() {
    // Children go first, so that the page's sprites are released before their textures leave the
    // cache.
    removeAllChildren();
    if (kite::TextureCache* cache = kite::TextureCache::getInstance()) {
        for (const std::string& path : texturePaths) {
            cache->removeTexture(path);
        }
    }
}

// Any language other than "en" takes the Kr fields. The index is stored only after the range
// check, so a rejected number leaves it as it was, -1 on a new layer.
bool TutorialLayer::drawTutorial(int shown) {
    if (shown < 0 || shown >= static_cast<int>(gameData->tutorialList.size())) {
        kite::log("tutorial page %d does not exist; skipped", shown);
        return false;
    }
    const TutorialData& record = *gameData->tutorialList[static_cast<std::size_t>(shown)];
    index = shown;
    type = record.pageKind;
    const bool english = globals->language == "en";
    const std::string& text = english ? record.textEn : record.textKr;
    const std::string& name = english ? record.nameEn : record.nameKr;
    switch (type) {
        case TutorialData::PAGE_MOVE_HINT:
            return drawMovePage(text);
        case TutorialData::PAGE_SKILL_HINT:
            drawSkillPage(text);
            return true;
        case TutorialData::PAGE_STORY:
            // A story page has no picture, but this empty node lets closeTutorial run the same
            // closing steps as on a picture page.
            popup = kite::Node::create();
            addChild(popup, kPageZ);
            drawDialog(text, name, record.nameEn);
            return true;
        case TutorialData::PAGE_PICTURE:
            drawPicturePage(record, english ? record.titleEn : record.titleKr);
            drawDialog(text, name, record.nameEn);
            return true;
        default:
            kite::log("tutorial page %d has the unknown kind %d; skipped", shown, type);
            return false;
    }
}

// Goes through world space because the layer may hang on the stage's parent, where the two
// coordinate systems can differ. Without a stage the point is returned unchanged.
kite::Vec2 TutorialLayer::fromStage(kite::Vec2 point) const {
    if (stage == nullptr) {
        return point;
    }
    return convertToNodeSpace(stage->convertToWorldSpace(point));
}

// Never returns null: a file that fails to load gives an empty node. This matters because
// tutorialPageDone takes a null hand to mean that the move page is finished.
kite::Ptr<kite::Node> TutorialLayer::makeHand() {
    kite::SceneReader::Loaded loaded = kite::SceneReader::loadWithTimeline(kHandFile);
    if (!loaded.root) {
        return kite::Node::create();
    }
    if (loaded.timeline) {
        loaded.timeline->play(0, true);
    }
    return loaded.root;
}

kite::Ptr<kite::Node> TutorialLayer::makeBalloon(const std::string& text) {
    kite::Ptr<kite::Node> made = kite::SceneReader::load(kBalloonFile);
    if (!made) {
        return kite::Node::create();
    }
    if (kite::Node* label = findNode(made.get(), "text")) {
        setNodeText(label, text);
    }
    return made;
}

// Asks the stage for a move, which also puts the hint sprites on the stage. When false is returned
// after that, drawTutorial in the stage calls endOfTutorial, which removes them.
bool TutorialLayer::drawMovePage(const std::string& text) {
    if (stage == nullptr) {
        return false;
    }
    const std::optional<GameScene::TutorialMove> move = stage->findTutorialMove();
    if (!move || move->from->sprite == nullptr || move->to->sprite == nullptr) {
        return false;
    }
    blockFrom = move->from;
    blockTo = move->to;
    const kite::Vec2 lift{0.0F, kHandLift};
    const kite::Vec2 start = fromStage(blockFrom->sprite->getPosition() + lift);
    const kite::Vec2 end = fromStage(blockTo->sprite->getPosition() + lift);
    hand = makeHand();
    hand->setPosition(start);
    addChild(hand, kPageZ);
    // The hand glides to the target in one second, fades out, jumps back while invisible and
    // reappears, for as long as it exists.
    hand->runAction(kite::RepeatForever::create(
        kite::Sequence::create(kite::MoveTo::create(1.0, end), kite::FadeOut::create(0.3),
                               kite::Place::create(start), kite::FadeIn::create(0.0))));

    balloon = makeBalloon(text);
    const float width = widthOf(findNode(balloon.get(), "sprite"));
    // 120 above the highest hint sprite, so the balloon does not cover the line. Only the height
    // is used; x is worked out from the hand's start.
    const kite::Vec2 top = fromStage({blockFrom->sprite->getPositionX(), move->topY + 120.0F});
    float x = start.x + width * 0.25F;
    const float rightEdge = globals->winSize.width - globals->originSize.x;
    // Pushes the balloon left until its right half ends at the edge. With a start of 600, a width
    // of 400 and an edge at 720, x is 700 and would reach 900; taking off 180 gives 520, which
    // ends at exactly 720.
    if (x + width * 0.5F > rightEdge) {
        x -= x + width * 0.5F - rightEdge;
    }
    balloon->setPosition(x, top.y);
    addChild(balloon, kPageZ);
    return true;
}

void TutorialLayer::drawSkillPage(const std::string& text) {
    // The middle of the window serves when there is no stage or no skill button.
    kite::Vec2 at{globals->winSize.width * 0.5F, globals->winSize.height * 0.5F};
    float buttonHeight = 0.0F;
    if (kite::Node* button = stage != nullptr ? stage->getSkillButton() : nullptr) {
        // The button's anchor point, carried through world space into this layer.
        at = convertToNodeSpace(button->convertToWorldSpaceAR({0.0F, 0.0F}));
        buttonHeight = button->getContentSize().height;
    }
    hand = makeHand();
    hand->setPosition(at);
    addChild(hand, kPageZ);
    balloon = makeBalloon(text);
    balloon->setPosition(at.x + 180.0F, at.y + buttonHeight * 0.5F);
    balloon->setOpacity(0);
    addChild(balloon, kPageZ);
    balloon->runAction(kite::FadeIn::create(0.3));
}

// A missing scene file gives an empty popup, and a missing background leaves out title and
// picture. In both cases the page goes on, and the dialog drawn after it can still close it.
void TutorialLayer::drawPicturePage(const TutorialData& record, const std::string& title) {
    popup = kite::SceneReader::load(kPictureFile);
    if (!popup) {
        popup = kite::Node::create();
    }
    popup->setPosition(globals->winSize.width * 0.5F, globals->winSize.height * 0.5F + 180.0F);
    // Starts at nothing, so the popup depends on the opening action to become visible.
    popup->setScale(0.0F);
    addChild(popup, kPageZ);
    popup->runAction(kite::Sequence::create(gameData->getPopupOpenAction()));
    kite::Node* background = findNode(popup.get(), "spriteBG");
    if (background == nullptr) {
        return;
    }
    if (kite::Node* label = findNode(background, "text_Title")) {
        setNodeText(label, title);
    }
    if (kite::Node* holder = findNode(background, "nodeSprite")) {
        const std::string path = "images/tutorial/" + record.tutorialImage;
        holder->addChild(kite::Sprite::create(path));
        texturePaths.push_back(path);
    }
}

void TutorialLayer::drawDialog(const std::string& text, const std::string& name,
                               const std::string& speakerEn) {
    auto dialog = DialogLayer::create(false, nullptr);
    addChild(dialog, kDialogZ, kDialogLayerTag);
    // The speaker is known by the English name whatever the language shown.
    dialog->openDialogFromTutorial(text, name, DialogLayer::tutorialCharacterFolder(speakerEn));
}

// The closing flag is never cleared, so repeated calls play no second sound and pageClosed is not
// reached twice.
void TutorialLayer::closeTutorial() {
    if (closing) {
        return;
    }
    closing = true;
    globals->playEffect("sound/fx_select.mp3");
    if (!popup) {
        pageClosed();
        return;
    }
    std::vector<kite::Ptr<kite::Action>> steps = gameData->getPopupCloseAction();
    // Put last, so the page is reported closed only after the closing animation has played.
    steps.push_back(kite::CallFunc::create([this]() { pageClosed(); }));
    popup->runAction(kite::Sequence::create(steps));
}

// endOfTutorial removes this layer from its parent, which may release the last other reference;
// the local pointer keeps the object alive until the method returns.
void TutorialLayer::pageClosed() {
    // The stage takes this layer off while the call runs.
    kite::Ptr<TutorialLayer> keep(this);
    // A record whose tutorialStage is -1 belongs to the card pairing game. Such a page goes to the
    // callback and never touches the stage's queue.
    const bool pairing =
        index >= 0 && index < static_cast<int>(gameData->tutorialList.size()) &&
        gameData->tutorialList[static_cast<std::size_t>(index)]->tutorialStage == -1;
    if (pairing) {
        if (pairingEnded) {
            pairingEnded();
        } else {
            kite::log("card pairing tutorial page %d closed", index);
        }
        return;
    }
    if (stage != nullptr) {
        stage->endOfTutorial();
    }
}

// The balloon removes itself after the fade, but the member still points to it, so getBalloon does
// not turn null as getHand does.
void TutorialLayer::removeBalloon() {
    if (balloon) {
        balloon->runAction(
            kite::Sequence::create(kite::FadeOut::create(0.3), kite::RemoveSelf::create()));
    }
}

// Clearing the pointer is what lets tutorialPageDone see a page of kind 1 as finished.
void TutorialLayer::removeHand() {
    if (hand) {
        hand->removeFromParent();
        hand.reset();
    }
}

}  // namespace quibo
