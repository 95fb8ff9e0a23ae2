/*
 * Builds the stage scene and holds the cell arithmetic the other board code stands on. createScene
 * makes the layer and adds it only if init succeeds; init draws the backdrop and panels, loads the
 * block pictures and the stage, fills the board, and then starts touches, timers and the update.
 * The clock and the tutorial wait until the scene transition has ended. Widgets from the layout
 * may be absent, so the pointers to them can be null and are tested before use. The grid owns the
 * block records, and other code reaches them through blockAt and typeAt.
 */
#include "stage/game_scene.hpp"

#include <cmath>
#include <cstdio>

#include "app/back_key_exit.hpp"
#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "app/scene_flow.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/director.hpp"
#include "kite/gfx/sprite_frame_cache.hpp"
#include "kite/gfx/sprite_sheet.hpp"
#include "kite/gfx/texture_cache.hpp"
#include "kite/scenes/scene_reader.hpp"

namespace quibo {

namespace {

constexpr int kGameLayerTag = 77;
constexpr const char* kGameLayerFile = "images/game/gameLayer.csb";

}  // namespace

kite::Ptr<kite::Sprite> frameSprite(const std::string& frameName) {
    if (kite::SpriteFrameCache::instance().hasSpriteFrame(frameName)) {
        return kite::Sprite::createWithSpriteFrameName(frameName);
    }
    kite::log("no sprite frame named %s; drawing the placeholder", frameName.c_str());
    auto sprite = kite::Sprite::create();
    if (kite::TextureCache* cache = kite::TextureCache::getInstance()) {
        sprite->setTexture(cache->placeholder());
    }
    return sprite;
}

// The formats are the game's own fixed texts, passed through one helper.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string formatText(const char* format, int value) {
    // Longer text is cut at 63 characters, the last place being kept for the closing zero; the
    // version with two values has room for 95.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string formatText(const char* format, int a, int b) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}
#pragma GCC diagnostic pop

GameScene::GameScene() : lastGlueTap(std::chrono::steady_clock::now()) {}

GameScene::~GameScene() {
    // Records hold sprites that hold actions: drop the grid before the textures go.
    for (auto& column : blocks) {
        for (auto& block : column) {
            block.reset();
        }
    }
    // Members are destroyed only after this body has run. Without clearing them here, their nodes
    // would still hold textures when removeUnusedTextures looks for unused ones.
    itemButtons.clear();
    missionIcons.clear();
    missionLabels.clear();
    missionSigns.clear();
    pieceSlots.clear();
    movePlusSprites.clear();
    changeSprites.clear();
    tutorialHints.clear();
    if (kite::TextureCache* cache = kite::TextureCache::getInstance()) {
        cache->removeUnusedTextures();
    }
}

// Always returns a scene, even when the set-up fails; the layer is then dropped and the scene has
// no child.
kite::Ptr<kite::Scene> GameScene::createScene() {
    auto scene = kite::Scene::create();
    auto layer = kite::make<GameScene>();
    if (layer->init()) {
        scene->addChild(layer, 0, kGameLayerTag);
    } else {
        kite::log("stage set-up failed; the scene stays empty");
    }
    return scene;
}

GameScene* GameScene::fromScene(kite::Scene* scene) {
    return screenLayerOf<GameScene>(scene);
}

// The order counts: globals, gameData and land are needed by all the drawing, the layout must be
// loaded before its buttons are attached, and the block sheet before the first blocks are made.
bool GameScene::init() {
    globals = Globals::getInstance();
    gameData = GameData::getInstance();
    gameData->stageScore = 0;
    shownScore = 0;
    lastGlueTap = std::chrono::steady_clock::now();
    glueTapsLeft = 0;
    skillGauge = 0;
    scoreMultiplier = 1;
    doubleScoreMoves = -1;
    changeMode = false;
    land = gameData->nowLand;

    drawBackground();
    if (!drawGameLayer()) {
        return false;
    }
    attachButtons();
    drawSkillButton();
    drawItemLabels();
    kite::loadSpriteSheet(formatText("images/game/block_%d.plist", land));
    initGame();
    // No blocks can be made without stage data, so the set-up gives up here and createScene leaves
    // the scene empty.
    if (!stage) {
        return false;
    }
    loadPuzzleType();
    makeFirstBlocks();
    checkFirstBlock();
    registerTouches();
    schedule([this](float dt) { drawBlockNormalAniamation(dt); }, 2.0F, "idleBounce");
    schedule([this](float dt) { scoreRollSchedule(dt); }, 0.02F, "scoreRoll");
    // Set before scheduleUpdate, so the first update already finds a valid state.
    gameState = STATE_CHECK_MOVES;
    scheduleUpdate();
    globals->playBG("sound/bgm_stage_normal.mp3");
    addBackKeyExit(*this);
    return true;
}

// Goes through all lands, not just the present one, to drop the pictures of the others from the
// cache. A land number outside the range draws nothing.
void GameScene::drawBackground() {
    kite::TextureCache* cache = kite::TextureCache::getInstance();
    const kite::Size win = globals->winSize;
    for (int u = 0; u < kLandCount; ++u) {
        if (u != land) {
            if (cache != nullptr) {
                cache->removeTexture(formatText("images/game/play_bg_%d.png", u));
                cache->removeTexture(formatText("images/game/play_object_%d.png", u));
            }
            continue;
        }
        // The biggest picture of the stage has no transparency: half the memory.
        kite::Ptr<kite::Sprite> background;
        if (cache != nullptr) {
            background = kite::Sprite::create(cache->addImage(
                formatText("images/game/play_bg_%d.png", u), kite::PixelFormat::RGB565));
        } else {
            background = kite::Sprite::create();
        }
        background->setAnchorPoint({0.5F, 0.5F});
        background->setPosition(win.width * 0.5F, win.height * 0.5F);
        addChild(background);
        auto object = kite::Sprite::create(formatText("images/game/play_object_%d.png", u));
        object->setAnchorPoint({0.5F, 0.0F});
        object->setPosition(win.width * 0.5F, 0.0F);
        addChild(object);
        auto cloud = kite::Sprite::create("images/game/top_cloud.png");
        cloud->setAnchorPoint({0.5F, 1.0F});
        cloud->setPosition(win.width * 0.5F, win.height - globals->originSize.y);
        addChild(cloud);
    }
}

// Looks up every widget once and keeps the pointers. Names missing from the layout leave null
// pointers or shorter lists.
bool GameScene::drawGameLayer() {
    rootNode = kite::SceneReader::load(kGameLayerFile);
    if (!rootNode) {
        // Play goes on without the panels: only their pictures and counters are missing.
        kite::log("stage layout %s is missing; playing without its panels", kGameLayerFile);
        rootNode = kite::Node::create();
    }
    rootNode->setAnchorPoint({0.5F, 0.5F});
    rootNode->setPosition(globals->winSize.width * 0.5F, globals->winSize.height * 0.5F);
    addChild(rootNode);
    if (kite::Node* caption = findNode(rootNode.get(), "textScore")) {
        setNodeText(caption, gameData->text("SCORE"));
    }
    spriteTop = findNode(rootNode.get(), "spriteTop");
    // findNode needs a node to start from, so the double-score sprite is searched only when its
    // parent was found.
    if (spriteTop != nullptr) {
        spriteDouble = findNode(spriteTop, "spriteDouble");
    }
    pauseButton = dynamic_cast<kite::Button*>(findNode(rootNode.get(), "button_Pause"));
    skillButton = dynamic_cast<kite::Button*>(findNode(rootNode.get(), "button_Skill"));
    for (int i = 0; i < kItemKinds; ++i) {
        auto* button =
            dynamic_cast<kite::Button*>(findNode(rootNode.get(), formatText("button_Item_%d", i)));
        if (button != nullptr) {
            itemButtons.emplace_back(button);
        }
    }
    if (kite::Node* movePlus = findNode(rootNode.get(), "nodeMovePlus")) {
        for (const auto& child : movePlus->getChildren()) {
            movePlusSprites.push_back(child);
        }
    }
    if (kite::Node* change = findNode(rootNode.get(), "nodeChange")) {
        for (const auto& child : change->getChildren()) {
            changeSprites.push_back(child);
        }
    }
    return true;
}

void GameScene::attachButtons() {
    if (pauseButton != nullptr) {
        pauseButton->addTouchEventListener(
            [this](kite::Widget* sender, kite::TouchEventType type) { selectPause(sender, type); });
    }
    if (skillButton != nullptr) {
        skillButton->addTouchEventListener(
            [this](kite::Widget* sender, kite::TouchEventType type) { selectSkill(sender, type); });
    }
    for (const auto& button : itemButtons) {
        button->addTouchEventListener(
            [this](kite::Widget* sender, kite::TouchEventType type) { selectItem(sender, type); });
    }
}

// The bar and the glow are children of the button, so their places count from its lower left
// corner and they move along with it.
void GameScene::drawSkillButton() {
    if (skillButton == nullptr) {
        return;
    }
    const kite::Size size = skillButton->getContentSize();
    skillBar = kite::ProgressTimer::create(frameSprite("btn_skill_on.png"));
    skillBar->setMidpoint({0.0F, 0.0F});
    skillBar->setBarChangeRate({0.0F, 1.0F});
    skillBar->setPosition(size.width * 0.5F, size.height * 0.5F - 8.0F);
    skillButton->addChild(skillBar);
    skillGlow = frameSprite("btn_skill_on_glow.png");
    skillGlow->setPosition(size.width * 0.5F, size.height * 0.5F);
    skillGlow->setVisible(false);
    skillButton->addChild(skillGlow);
    // The gauge starts at 0 in init, so the button begins switched off with its glow hidden.
    skillButton->setTouchEnabled(false);
}

// Gives each item button a counter centred on its count background. A button without that
// background gets no label but still has its count set to 0.
void GameScene::drawItemLabels() {
    for (std::size_t i = 0; i < itemButtons.size(); ++i) {
        if (kite::Node* back = findNode(itemButtons[i].get(), "spriteCountBack")) {
            auto label = kite::LabelAtlas::create("0", "images/game/default_num.png", 31, 42, ',');
            label->setName("label");
            label->setAnchorPoint({0.5F, 0.5F});
            const kite::Size size = back->getContentSize();
            label->setPosition(size.width * 0.5F, size.height * 0.5F);
            back->addChild(label);
        }
        setItemCount(static_cast<int>(i), 0);
    }
}

// Ties the listener to this layer's place in the scene graph. Without a director there is nothing
// to register with, and the stage runs without board touches.
void GameScene::registerTouches() {
    kite::Director* director = kite::Director::getInstance();
    if (director == nullptr) {
        return;
    }
    auto listener = kite::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](kite::Touch& touch) { return onTouchBegan(touch); };
    listener->onTouchMoved = [this](kite::Touch& touch) { onTouchMoved(touch); };
    listener->onTouchEnded = [this](kite::Touch& touch) { onTouchEnded(touch); };
    // A cancelled touch is handled like a lifted finger, so a drag broken off by the system does
    // not stay open.
    listener->onTouchCancelled = [this](kite::Touch& touch) { onTouchEnded(touch); };
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
}

// Switches the dispatcher of the whole program, not just this layer: buttons and popups go dead
// too, and it stays off until someone switches it on.
void GameScene::setInputEnabled(bool on) {
    if (kite::Director* director = kite::Director::getInstance()) {
        director->getEventDispatcher().setEnabled(on);
    }
}

// Starting the clock here rather than in init keeps the fade between scenes from using up the
// player's time.
void GameScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    checkTutorial();
    if (!tutorialIndices.empty()) {
        // The time limit waits for the end of the tutorial.
        drawTutorialShade();
        drawTutorial();
        return;
    }
    // A limit of -1 means the stage is not played against time.
    if (timeLimit != -1) {
        startTimeLimit(static_cast<float>(timeLimit));
    }
}

void GameScene::checkTutorial() {
    tutorialIndices.clear();
    // Stages already cleared show no tutorial again: with clearedStages at 5, stages 0 to 4 return
    // here and stage 5 goes on.
    if (gameData->nowStage < gameData->clearedStages) {
        return;
    }
    for (std::size_t i = 0; i < gameData->tutorialList.size(); ++i) {
        if (gameData->tutorialList[i]->tutorialStage == gameData->nowStage) {
            // Keeps positions in the tutorial list, in list order; one stage may have several.
            tutorialIndices.push_back(static_cast<int>(i));
        }
    }
}

// Gives the foot of the cell, shifted 60 to the right, to match the lower middle anchor makeBlock
// sets on its sprites. For the middle of the cell use cellCentre.
kite::Vec2 GameScene::cellPosition(int column, int row) const {
    return {static_cast<float>(boardOriginX) + kCellSize * static_cast<float>(column) + 60.0F,
            static_cast<float>(boardOriginY) + kCellSize * static_cast<float>(row)};
}

kite::Vec2 GameScene::cellCentre(int column, int row) const {
    return cellPosition(column, row) + kite::Vec2{0.0F, 60.0F};
}

// The inverse of cellPosition for a touch. The result is not limited to the board: a point just
// left of it gives column -1, so test it with onVisibleBoard before use.
void GameScene::cellAt(kite::Vec2 point, int& column, int& row) const {
    // Rounded down, not towards zero: a point just left of or below the board must not count
    // as the first column or row.
    column = static_cast<int>(std::floor((point.x - static_cast<float>(boardOriginX)) / kCellSize));
    row = static_cast<int>(std::floor((point.y - static_cast<float>(boardOriginY)) / kCellSize));
}

// Leaves out the hidden row, which blockAt accepts.
bool GameScene::onVisibleBoard(int column, int row) {
    return column >= 0 && column < kBoardColumns && row >= 0 && row < kVisibleRows;
}

// Null off the board, so callers with unchecked cells must test the result. The grid keeps
// ownership, and since a fall swaps the owners, a kept pointer follows the block and not the cell.
PuzzleBlock* GameScene::blockAt(int column, int row) const {
    if (column < 0 || column >= kBoardColumns || row < 0 || row >= kBoardRows) {
        return nullptr;
    }
    return blocks[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)].get();
}

// Off the board and for a cell without a record the answer is BLOCK_HOLE. That is why
// fallStepAllowed checks the top row itself before asking for the cell above; otherwise the open
// sky would shade like a hole.
int GameScene::typeAt(int column, int row) const {
    const PuzzleBlock* block = blockAt(column, row);
    return block != nullptr ? block->type : BLOCK_HOLE;
}

}  // namespace quibo
