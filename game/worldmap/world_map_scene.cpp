// Building the map from its scene file and the player's progress, its entrance and its leaving.

#include "worldmap/world_map_scene.hpp"

#include <algorithm>
#include <cstdio>

#include "app/back_key_exit.hpp"
#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "app/scene_flow.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/core/director.hpp"
#include "kite/gfx/texture_cache.hpp"
#include "kite/scenes/scene_reader.hpp"

namespace quibo {

namespace {

// Builds the map layer once in init() and wakes it when the scene transition ends. The scene file
// supplies the stage nodes, dots, locks and clouds; these are gathered into lists, then trimmed
// and lit from the progress held in GameData. A list position stands for a stage or a land, so the
// order of children in the scene file matters. Positions taken from stage nodes are converted into
// the scroll view's inner container, where the buttons and marks are placed. Once the transition
// is over, a waiting end story or result popup is opened.
constexpr const char* kStageButtonPicture = "images/worldmap/stage_img/stage_nor.png";
constexpr const char* kCurrentMarkPicture = "images/worldmap/mark_quibo.png";
constexpr const char* kPantryolMarkPicture = "images/worldmap/mark_pantryol.png";
constexpr const char* kNewMarkPicture = "images/ui/mark_new.png";
constexpr const char* kNumberPicture = "images/game/default_num.png";
constexpr float kStageButtonDrop = 14.2F;
constexpr int kNumberWidth = 31;
constexpr int kNumberHeight = 42;
constexpr kite::Color3B kClosedNumberColor{255, 235, 194};
constexpr kite::Color3B kOpenNumberColor{255, 255, 255};
constexpr float kMarkBob = 30.0F;
// Counted from zero like nowStage: 97 + 2 = 99, the last of the hundred stages.
constexpr int kLastStageWithPantryol = 97;
constexpr int kCloudZ = 2;
constexpr int kLockZ = 3;
constexpr int kStageZ = 1;
constexpr int kMarkZ = 2;
constexpr int kCloudCoverZ = 50;
constexpr float kCloudEntrySpeed = 0.4F;
constexpr std::size_t kDotsPerPath = 2;

std::string landName(int land) {
    // Room for the largest int: "land_2147483647" is 15 characters, and the terminator makes 16.
    char name[16];
    std::snprintf(name, sizeof name, "land_%d", land);
    return name;
}

// Returns a copy of the list, so callers may remove nodes from the tree while they walk it. A
// missing root gives an empty list, which lets optional parts of the map be skipped without a
// check.
std::vector<kite::Ptr<kite::Node>> childrenOf(kite::Node* node) {
    if (node == nullptr) {
        return {};
    }
    return node->getChildren();
}

// Up, back, then a pause; `pauseFirst` puts the pause in front so two marks bob in turn.
kite::Ptr<kite::Action> bobbing(bool pauseFirst) {
    // One round lasts four seconds. The mark without the leading pause moves in seconds 0 to 2 and
    // the other in seconds 2 to 4, so they keep alternating when started together.
    auto up = kite::MoveBy::create(1.0, {0.0F, kMarkBob});
    auto down = kite::MoveBy::create(1.0, {0.0F, -kMarkBob});
    auto wait = kite::DelayTime::create(2.0);
    if (pauseFirst) {
        return kite::RepeatForever::create(kite::Sequence::create(wait, up, down));
    }
    return kite::RepeatForever::create(kite::Sequence::create(up, down, wait));
}

// Gives each node its own copy of a loaded timeline, so the file is read once and every copy keeps
// its own frame. Null comes back for a null model or a clone that is not a Timeline.
kite::Ptr<kite::Timeline> freshTimeline(const kite::Ptr<kite::Timeline>& model) {
    if (!model) {
        return nullptr;
    }
    kite::Ptr<kite::Action> copy = model->clone();
    return kite::Ptr<kite::Timeline>(dynamic_cast<kite::Timeline*>(copy.get()));
}

}  // namespace

WorldMapScene::WorldMapScene()
    : globals_(Globals::getInstance()), gameData_(GameData::getInstance()) {}

WorldMapScene::~WorldMapScene() {
    // After the ending or a log-out nothing of the map comes back soon: its pictures go at once.
    if (endingRequested || loggingOut) {
        removeAllChildren();
        if (kite::TextureCache* cache = kite::TextureCache::getInstance()) {
            cache->removeUnusedTextures();
        }
    }
}

kite::Ptr<kite::Scene> WorldMapScene::createScene() {
    kite::Ptr<WorldMapScene> layer = create();
    if (!layer) {
        kite::log("world map could not be built");
    }
    return sceneWithLayer(layer);
}

kite::Ptr<WorldMapScene> WorldMapScene::create() {
    auto layer = kite::make<WorldMapScene>();
    return layer->init() ? layer : nullptr;
}

// Returns true on every path: an unusable map file costs the lands and stages but not the layer.
bool WorldMapScene::init() {
    inventionGotThisStage = false;
    bonusShowing = false;
    endingRequested = false;
    gameData_->loadArrayData();
    // Has to precede the drawing below, which reads the stage flags.
    rebuildProgress();
    if (loadMapFile()) {
        // The order counts. openCompletedLands() takes entries out of the lists that
        // collectLocksAndClouds() fills, and drawStageButtons() lights dots that collectDots() has
        // just hidden. The marks and the scrolling need the stage nodes that drawStageButtons()
        // stores, and drawNewInvention() further down searches the buttons gathered last.
        collectLocksAndClouds();
        collectDots();
        openCompletedLands();
        drawStageButtons();
        drawMarks();
        scrollToCurrentStage();
        collectMainButtons();
    } else {
        // The counter, the back key and the replies still work; only the map is missing.
        kite::log("world map: %s is unusable; the map opens without its lands", kWorldMapSceneFile);
        // loadMapFile() can fail after it has found the scroll view, so the pointer is reset here.
        // Later steps take an empty stage list or a null scroll view as the sign that there is no
        // map.
        stageNodes_.clear();
        scrollView_ = nullptr;
    }
    drawCloudCover();
    if (gameData_->newInventionMark) {
        drawNewInvention();
    }
    drawBulbCounter();
    schedule([this](float elapsed) { bulbTimer(elapsed); }, 1.0F, "bulbTimer");
    setLocalization();
    globals_->playBG(kWorldMapMusic);
    addBackKeyExit(*this);
    return true;
}

// Fails without the file, its scroll view or "node_Stage". The other roots may stay null, and the
// code that uses them allows for that. When only the scroll view or "node_Stage" is missing, the
// loaded root has already been added and stays on the layer.
bool WorldMapScene::loadMapFile() {
    mapRoot_ = kite::SceneReader::load(kWorldMapSceneFile);
    if (!mapRoot_) {
        return false;
    }
    mapRoot_->setPosition(globals_->winSize.width / 2.0F, globals_->originSize.y);
    addChild(mapRoot_);
    kite::Node* background = findNode(mapRoot_.get(), "spriteBG");
    scrollView_ = dynamic_cast<kite::ScrollView*>(findNode(background, "scrollView"));
    buttonsNode_ = findNode(background, "node_Buttons");
    if (scrollView_ == nullptr) {
        return false;
    }
    stageRoot_ = findNode(scrollView_, "node_Stage");
    dotsRoot_ = findNode(scrollView_, "node_Dots");
    landNode_ = findNode(scrollView_, "node_Land");
    cloudsRoot_ = findNode(scrollView_, "node_Hidden_Cloud");
    lockRoot_ = findNode(scrollView_, "node_Lock");
    lockOpenRoot_ = findNode(scrollView_, "node_Lock_Open");
    return stageRoot_ != nullptr;
}

void WorldMapScene::collectLocksAndClouds() {
    hiddenClouds_ = childrenOf(cloudsRoot_);
    for (kite::Node* root : {cloudsRoot_, lockRoot_, lockOpenRoot_}) {
        if (root != nullptr) {
            // Clouds lie at 2 and both kinds of lock at 3, so locks stay visible above the clouds.
            root->setLocalZOrder(root == cloudsRoot_ ? kCloudZ : kLockZ);
        }
    }
    const kite::Ptr<kite::Timeline> lockLoop = kite::SceneReader::loadTimeline(kLockAnimation);
    const std::vector<kite::Ptr<kite::Node>> opens = childrenOf(lockOpenRoot_);
    int index = 0;
    for (const kite::Ptr<kite::Node>& lock : childrenOf(lockRoot_)) {
        if (kite::Ptr<kite::Timeline> loop = freshTimeline(lockLoop)) {
            lock->runAction(loop);
            loop->play(0, true);
        }
        lockNodes_.push_back(lock);
        if (auto* button = dynamic_cast<kite::Widget*>(lock->getChildByName("button"))) {
            // The tag is the lock's place in the scene file and does not change.
            // openCompletedLands() erases from the front of lockNodes_, so with one land completed
            // the lock tagged 1 stands at position 0.
            button->setTag(index);
            button->addTouchEventListener([this](kite::Widget* sender, kite::TouchEventType type) {
                selectLock(sender, type);
            });
        }
        // Keeps the opening locks at the same positions as the locks; a scene file with fewer of
        // them simply yields a shorter list.
        if (static_cast<std::size_t>(index) < opens.size()) {
            lockOpenNodes_.push_back(opens[static_cast<std::size_t>(index)]);
        }
        ++index;
    }
}

// Hides every dot first; drawStageButton() shows those that lead to open stages.
void WorldMapScene::collectDots() {
    dots_ = childrenOf(dotsRoot_);
    for (const kite::Ptr<kite::Node>& dot : dots_) {
        dot->setOpacity(0);
    }
    stageRoot_->setLocalZOrder(kStageZ);
}

// Only cleared stages are progress the server keeps. A start story seen this run on the stage
// still to clear stays seen, though, or every retry of that stage would tell it again.
void WorldMapScene::rebuildProgress() {
    // The count of cleared stages is also the zero-based index of the next one: after 12 clears,
    // index 12 is the thirteenth stage. With everything cleared the index is out of range, so
    // position 0 stands in as a valid subscript and inRange keeps the flag from being restored.
    const int next = gameData_->clearedStages;
    const bool inRange = next >= 0 && next < kStageCount;
    const auto at = static_cast<std::size_t>(inRange ? next : 0);
    // Read before rebuildStageFlags() runs, since the rebuild may overwrite the flag.
    const bool keepIntro = inRange && gameData_->introSeen[at] && !gameData_->outroSeen[at];
    gameData_->rebuildStageFlags();
    if (keepIntro) {
        gameData_->introSeen[at] = true;
    }
}

// Ten clears complete a land: 23 / 10 = 2, so lands 1 and 2 are opened, land 0 being the first and
// not handled here. After all hundred clears the count reaches 10, which is why the flag write is
// bounded by kLandCount and the loop also ends when the locks run out.
void WorldMapScene::openCompletedLands() {
    const int openLands = gameData_->clearedStages / 10;
    for (int land = 1; land <= openLands && !lockNodes_.empty(); ++land) {
        // Open for the map's own steps too, so a replayed last stage asks for no jigsaw again.
        if (land < kLandCount) {
            gameData_->landFlags[static_cast<std::size_t>(land)] = true;
        }
        // Locks stand in land order, so the front one belongs to this land, and erasing it brings
        // the next land's lock to the front.
        lockNodes_.front()->removeFromParent();
        lockNodes_.erase(lockNodes_.begin());
        if (!lockOpenNodes_.empty()) {
            lockOpenNodes_.front()->removeFromParent();
            lockOpenNodes_.erase(lockOpenNodes_.begin());
        }
        const std::string name = landName(land);
        // A land may have several clouds. They are taken from the front while the name matches, so
        // the scene file must keep each land's clouds together and in land order.
        while (!hiddenClouds_.empty() && hiddenClouds_.front()->getName() == name) {
            hiddenClouds_.front()->removeFromParent();
            hiddenClouds_.erase(hiddenClouds_.begin());
        }
    }
}

// The stage number comes only from the child's position under "node_Stage"; reordering those nodes
// would renumber the stages.
void WorldMapScene::drawStageButtons() {
    const kite::Ptr<kite::Timeline> openLook = kite::SceneReader::loadTimeline(kStageNodeAnimation);
    int stage = 0;
    for (const kite::Ptr<kite::Node>& node : childrenOf(stageRoot_)) {
        drawStageButton(stage, node.get(), openLook);
        ++stage;
    }
}

// Places a touch button beneath the stage's picture, stores both, adds the number, and then
// applies the open look and the stars.
void WorldMapScene::drawStageButton(int stage, kite::Node* node,
                                    const kite::Ptr<kite::Timeline>& openLook) {
    auto button = kite::Button::create(kStageButtonPicture, kStageButtonPicture);
    button->setPosition(mapPosition(node) - kite::Vec2{0.0F, kStageButtonDrop});
    // The zero-based stage travels as the button's tag, so one handler can serve all the stage
    // buttons.
    scrollView_->addChild(button, 0, stage);
    button->addTouchEventListener(
        [this](kite::Widget* sender, kite::TouchEventType type) { selectStage(sender, type); });
    node->stopAllActions();
    // Both lists grow together, so one index fits the two of them; drawBonus() depends on that.
    stageButtons_.push_back(button);
    stageNodes_.emplace_back(node);

    auto number = kite::LabelAtlas::create(std::to_string(stage + 1), kNumberPicture, kNumberWidth,
                                           kNumberHeight, ',');
    if (number) {
        number->setName("stageNumber");
        number->setAnchorPoint({0.5F, 0.5F});
        number->setPosition(node->getContentSize().width / 2.0F,
                            node->getContentSize().height / 2.0F);
        number->setColor(kClosedNumberColor);
        node->addChild(number);
    }
    const auto at = static_cast<std::size_t>(stage);
    // The scene file could hold more nodes than there are stages; the bound keeps the extra ones
    // from reading past the progress arrays, and they keep the closed look.
    if (stage < kStageCount && gameData_->stageOpen[at]) {
        if (kite::Ptr<kite::Timeline> look = freshTimeline(openLook)) {
            node->runAction(look);
            // Jumps to the end of the opening animation, so a stage that is already open appears
            // finished and does not play it again.
            look->gotoFrameAndPause(look->getDurationInFrames());
        }
        if (number) {
            number->setColor(kOpenNumberColor);
        }
        if (stage > 0) {
            // The two dots before a stage form its path: stage 1 shows dots 0 and 1, stage 3 shows
            // dots 4 and 5. Stage 0 has no path leading to it.
            for (std::size_t d = kDotsPerPath * (at - 1); d < kDotsPerPath * at; ++d) {
                if (d < dots_.size()) {
                    dots_[d]->setOpacity(255);
                }
            }
        }
    }
    const int stars = stage < kStageCount ? gameData_->stageStars[at] : 0;
    if (kite::Node* starNode = node->getChildByName("nodeStar"); starNode != nullptr) {
        const auto& starsShown = starNode->getChildren();
        // Turns on the first children up to the star count; the others stay as the scene file has
        // them.
        for (std::size_t s = 0; s < starsShown.size() && static_cast<int>(s) < stars; ++s) {
            starsShown[s]->setVisible(true);
            starsShown[s]->setScale(1.0F);
        }
    }
}

// Goes through world space because the stage nodes sit under their own root, while buttons and
// marks are children of the scroll view. Both conversions see the same scroll offset, so it
// cancels out. Callers must have a scroll view unless the node has no parent.
kite::Vec2 WorldMapScene::mapPosition(const kite::Node* node) const {
    const kite::Node* parent = node->getParent();
    if (parent == nullptr) {
        return node->getPosition();
    }
    return scrollView_->getInnerContainer()->convertToNodeSpace(
        parent->convertToWorldSpace(node->getPosition()));
}

void WorldMapScene::drawMarks() {
    const int now = gameData_->nowStage;
    const auto count = static_cast<int>(stageNodes_.size());
    if (now >= 0 && now < count) {
        currentMark_ = kite::Sprite::create(kCurrentMarkPicture);
        currentMark_->setAnchorPoint({0.5F, 0.0F});
        currentMark_->setPosition(mapPosition(stageNodes_[static_cast<std::size_t>(now)].get()));
        scrollView_->addChild(currentMark_, kMarkZ);
        currentMark_->runAction(bobbing(false));
    }
    // Stands two stages ahead of the player: at stage 0 it is on stage 2, at 97 on 99, and at 98
    // it is not drawn. The comparison with the node count covers a scene file with fewer stages.
    if (now >= 0 && now <= kLastStageWithPantryol && now + 2 < count) {
        pantryolMark_ = kite::Sprite::create(kPantryolMarkPicture);
        pantryolMark_->setAnchorPoint({0.5F, 0.0F});
        pantryolMark_->setPosition(
            mapPosition(stageNodes_[static_cast<std::size_t>(now + 2)].get()));
        scrollView_->addChild(pantryolMark_, kMarkZ);
        pantryolMark_->runAction(bobbing(true));
    }
}

// Checks only the scene's direct children. The pointer it returns owns nothing, so the map may be
// gone once the scene changes.
WorldMapScene* WorldMapScene::running() {
    kite::Director* director = kite::Director::getInstance();
    kite::Scene* scene = director != nullptr ? director->getRunningScene() : nullptr;
    if (scene == nullptr) {
        return nullptr;
    }
    for (const kite::Ptr<kite::Node>& child : scene->getChildren()) {
        if (auto* map = dynamic_cast<WorldMapScene*>(child.get())) {
            return map;
        }
    }
    return nullptr;
}

// Does nothing on a map without stages, and leaves the other mark where it is.
void WorldMapScene::moveCurrentMark() {
    const int now = gameData_->nowStage;
    if (!currentMark_ || now < 0 || now >= static_cast<int>(stageNodes_.size())) {
        return;
    }
    currentMark_->setPosition(mapPosition(stageNodes_[static_cast<std::size_t>(now)].get()));
}

void WorldMapScene::scrollToCurrentStage() {
    const int now = gameData_->nowStage;
    if (now < 0 || now >= static_cast<int>(stageNodes_.size())) {
        return;
    }
    const float y = mapPosition(stageNodes_[static_cast<std::size_t>(now)].get()).y;
    const float inner = scrollView_->getInnerContainerSize().height;
    const float visible = scrollView_->getContentSize().height;
    // Content no taller than the view has nothing to scroll, and equal heights would divide by
    // zero below.
    if (inner <= visible) {
        return;
    }
    const float half = globals_->winSize.height / 2.0F;
    // Puts the stage at half the window's height; y grows upward while the percentage grows
    // downward. With an inner height of 5000, a visible one of 1000 and a half of 500, y = 2500
    // gives 100 - 50 = 50. A stage at y = 300 gives 105 and is clamped to 100, the bottom.
    const float percent = 100.0F - ((y - half) / (inner - visible)) * 100.0F;
    scrollView_->jumpToPercentVertical(std::clamp(percent, 0.0F, 100.0F));
}

// Keeps only the children that are widgets; they share one handler, which tells them apart by tag.
void WorldMapScene::collectMainButtons() {
    for (const kite::Ptr<kite::Node>& child : childrenOf(buttonsNode_)) {
        if (auto* button = dynamic_cast<kite::Widget*>(child.get())) {
            mainButtons_.emplace_back(button);
            button->addTouchEventListener([this](kite::Widget* sender, kite::TouchEventType type) {
                selectInPopup(sender, type);
            });
        }
    }
}

void WorldMapScene::drawCloudCover() {
    kite::SceneReader::Loaded cover = kite::SceneReader::loadWithTimeline(kCloudCoverFile);
    cloudCover_ = cover.root ? cover.root : kite::Node::create();
    cloudTimeline_ = cover.timeline;
    cloudCover_->setAnchorPoint({0.5F, 0.5F});
    cloudCover_->setPosition(globals_->originSize.x + globals_->winSize.width / 2.0F,
                             globals_->originSize.y + globals_->winSize.height / 2.0F);
    if (cloudTimeline_) {
        // On the first entry the cover waits at frame 0 until the transition ends; on later ones
        // it is set straight to its last frame.
        cloudTimeline_->gotoFrameAndPause(
            gameData_->firstMapEntry ? 0 : cloudTimeline_->getDurationInFrames());
    }
    addChild(cloudCover_, kCloudCoverZ);
}

void WorldMapScene::setLocalization() {
    for (const kite::Ptr<kite::Node>& land : childrenOf(landNode_)) {
        if (kite::Node* text = land->getChildByName("text")) {
            // Each land node's name doubles as the key of its text.
            setNodeText(text, gameData_->text(land->getName()));
        }
    }
}

// Can be called repeatedly: a mark already under the button's parent is found by its tag and no
// second one is added. Without main buttons it draws nothing.
void WorldMapScene::drawNewInvention() {
    for (const kite::Ptr<kite::Widget>& button : mainButtons_) {
        if (button->getTag() != TAG_INVENTION) {
            continue;
        }
        kite::Node* parent = button->getParent();
        if (parent == nullptr || parent->getChildByTag(kNewMarkTag) != nullptr) {
            return;
        }
        auto mark = kite::Sprite::create(kNewMarkPicture);
        mark->setTag(kNewMarkTag);
        // The mark is the button's sibling, so it uses the same coordinates; half the height lifts
        // it above the button's position.
        mark->setPosition(button->getPositionX(),
                          button->getPositionY() + button->getContentSize().height / 2.0F);
        mark->runAction(kite::RepeatForever::create(
            kite::Sequence::create(kite::FadeOut::create(0.5), kite::FadeIn::create(0.5))));
        parent->addChild(mark);
        return;
    }
}

void WorldMapScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    kite::Director* director = kite::Director::getInstance();
    if (gameData_ == nullptr) {
        return;
    }
    if (gameData_->firstMapEntry) {
        // Cleared at once, so the slow cloud opening plays for one entry only.
        gameData_->firstMapEntry = false;
        if (cloudTimeline_) {
            cloudTimeline_->setSpeed(kCloudEntrySpeed);
            cloudTimeline_->play(0, false);
        }
    }
    // Clamped because nowStage is used as a subscript: -1 becomes 0, and a value past the end
    // becomes the last stage.
    const auto now = static_cast<std::size_t>(std::clamp(gameData_->nowStage, 0, kStageCount - 1));
    // An unseen end story goes first. The result popup's flag is left set in that case, so the
    // popup is still due.
    if (gameData_->outroPending && !gameData_->outroSeen[now]) {
        enableButton(false);
        openStory(false);
    } else if (gameData_->resultPopupPending) {
        gameData_->resultPopupPending = false;
        drawMissionResultPopup(gameData_->lastResultSuccess);
    }
    if (director != nullptr) {
        director->getEventDispatcher().setEnabled(true);
    }
}

void WorldMapScene::onExit() {
    // Uses the same key as the schedule call in init(); the callback holds this layer's pointer,
    // so it is taken out as the layer leaves.
    unschedule("bulbTimer");
    Layer::onExit();
}

}  // namespace quibo
