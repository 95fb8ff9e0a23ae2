// The invention jigsaw: its scene file, the land's title and invention, the four pieces
// shuffled onto their starting places with a touch listener each, and the button that first
// reveals the invention and then hands control back to the map.

#include "minigames/puzzle_game_scene.hpp"

#include <cstdio>

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/base/random.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/core/director.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "minigames/puzzle_map_link.hpp"

namespace quibo {

namespace {

// Indexed by piece number, the sprite's tag. The positions are in root's coordinates, because the
// pieces are root's children.
constexpr std::array<kite::Vec2, kPuzzlePieces> kPieceTargets{
    {{387.5F, 719.5F}, {637.0F, 803.5F}, {723.0F, 559.5F}, {480.0F, 471.5F}}};
// Indexed by place in the shuffled list, not by piece number. The y values lie below 0, outside
// the bounds keepInsideRoot enforces, which is no conflict because that check runs only while a
// piece is dragged.
constexpr std::array<kite::Vec2, kPuzzlePieces> kStartSlots{
    {{135.0F, -2.0F}, {1063.0F, -10.0F}, {747.0F, -30.0F}, {426.0F, -16.0F}}};
// The way each piece (by its place in the list) flies off when the invention is revealed.
constexpr std::array<kite::Vec2, kPuzzlePieces> kScatter{
    {{-100.0F, 0.0F}, {0.0F, 100.0F}, {100.0F, 0.0F}, {0.0F, -100.0F}}};
constexpr float kScatterSeconds = 0.5F;

}  // namespace

PuzzleGameScene::PuzzleGameScene(const std::array<kite::Vec2, kPuzzlePieces>& targets,
                                 const std::array<kite::Vec2, kPuzzlePieces>& slots)
    : pieceTargets(targets), startSlots(slots) {}

// The listeners' callbacks hold bare pointers to this layer and its pieces, so they leave the
// dispatcher before either is destroyed.
PuzzleGameScene::~PuzzleGameScene() {
    if (kite::Director* director = kite::Director::getInstance()) {
        for (const auto& listener : listeners) {
            director->getEventDispatcher().removeEventListener(listener.get());
        }
    }
}

kite::Ptr<PuzzleGameScene> PuzzleGameScene::create() {
    auto layer = kite::make<PuzzleGameScene>(kPieceTargets, kStartSlots);
    if (!layer->init()) {
        return nullptr;
    }
    return layer;
}

// initGame returns nothing, so root carries the outcome: it stays null when the scene file fails
// to load or has no spriteBG, and create() then gives null.
bool PuzzleGameScene::init() {
    globals = Globals::getInstance();
    gameData = GameData::getInstance();
    initGame();
    return root != nullptr;
}

// For n above 0 the result runs from 0 to n - 1. Zero is handled apart because a remainder by zero
// is undefined.
std::uint32_t PuzzleGameScene::shuffleArray(std::uint32_t n) {
    const std::uint32_t r = kite::randomU32();
    return n == 0 ? r : r % n;
}

std::string PuzzleGameScene::piecePicture(int land, int piece) {
    // The format's fixed text is 35 characters and two ints add at most 22, so 96 holds the name
    // and its closing zero. Land 3, piece 0 ends in p_land3_0.png.
    char name[96];
    std::snprintf(name, sizeof name, kPuzzlePieceFormat, land, piece);
    return name;
}

void PuzzleGameScene::initGame() {
    // The later steps all work on root, so nothing else may run without it.
    if (!findNodes()) {
        return;
    }
    setNodeText(findNode(root, "text_Title"),
                gameData->text("LAND_" + std::to_string(gameData->nowLand)));
    drawInvention();
    if (button != nullptr) {
        setNodeText(button, gameData->text("CLEAR"));
        button->addTouchEventListener([this](kite::Widget* sender, kite::TouchEventType type) {
            selectButton(sender, type);
        });
    }
    // The order matters: shufflePieces rearranges the list that drawPieces fills.
    drawPieces();
    shufflePieces();
}

// Only the scene file and spriteBG are required. inventionFrame and button may stay null, so
// initGame, drawInvention and checkPiece test them before use.
bool PuzzleGameScene::findNodes() {
    sceneNode = kite::SceneReader::load(kPuzzleSceneFile);
    if (!sceneNode) {
        kite::log("invention jigsaw: %s cannot be used; no jigsaw", kPuzzleSceneFile);
        return false;
    }
    sceneNode->setPosition(globals->winSize.width * 0.5F, globals->winSize.height * 0.5F);
    addChild(sceneNode);
    root = findNode(sceneNode.get(), "spriteBG");
    if (root == nullptr) {
        return false;
    }
    inventionFrame = findNode(root, "spriteInventionBG");
    button = dynamic_cast<kite::Button*>(findWidget(root, "button"));
    return true;
}

void PuzzleGameScene::drawInvention() {
    // A negative land turns into a huge number here, so the single upper-bound check below rejects
    // it as well.
    const auto land = static_cast<std::size_t>(gameData->nowLand);
    if (inventionFrame == nullptr) {
        return;
    }
    if (land >= gameData->puzzleInventionNames.size()) {
        kite::log("invention jigsaw: land %zu has no invention picture", land);
        return;
    }
    auto picture = kite::Sprite::create("images/resource/" + gameData->puzzleInventionNames[land]);
    const kite::Size frame = inventionFrame->getContentSize();
    picture->setPosition(frame.width * 0.5F, frame.height * 0.5F);
    inventionFrame->addChild(picture);
}

void PuzzleGameScene::drawPieces() {
    kite::Director* director = kite::Director::getInstance();
    for (int t = 0; t < kPuzzlePieces; ++t) {
        auto piece = kite::Sprite::create(piecePicture(gameData->nowLand, t));
        // The tag is the piece's lasting number. It picks the target, home and listener, and still
        // holds after the shuffle has changed the piece's index in the list.
        piece->setTag(t);
        root->addChild(piece, 1);
        pieces.push_back(piece);
        auto listener = kite::EventListenerTouchOneByOne::create();
        // Where pieces overlap, the one that takes the touch keeps it, so a single finger never
        // drags two.
        listener->setSwallowTouches(true);
        kite::Sprite* raw = piece.get();
        listener->onTouchBegan = [this, raw](kite::Touch& touch) {
            return onPieceBegan(raw, touch);
        };
        listener->onTouchMoved = [this, raw](kite::Touch& touch) { onPieceMoved(raw, touch); };
        listener->onTouchEnded = [this, raw](kite::Touch& /*touch*/) { onPieceEnded(raw); };
        // An interrupted drag ends like a release, so the piece goes home instead of staying where
        // it was.
        listener->onTouchCancelled = [this, raw](kite::Touch& /*touch*/) { onPieceEnded(raw); };
        // This list is never shuffled, so listeners[tag] remains the listener of that piece.
        listeners.push_back(listener);
        if (director != nullptr) {
            director->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, raw);
        }
    }
}

void PuzzleGameScene::shufflePieces() {
    const std::size_t count = pieces.size();
    // Each place swaps with itself or a later one. For four pieces r is drawn from 0 to 3, then 0
    // to 2, then 0 to 1, and the last place takes what is left.
    for (std::size_t p = 0; p + 1 < count; ++p) {
        const auto r =
            static_cast<std::size_t>(shuffleArray(static_cast<std::uint32_t>(count - p)));
        if (r != 0) {
            std::swap(pieces[p], pieces[p + r]);
        }
    }
    // The slot follows the list index and the home follows the tag: if piece 2 lands in place 0,
    // pieceHomes[2] becomes (135, -2), where a failed drag returns it.
    for (std::size_t i = 0; i < count; ++i) {
        pieces[i]->setPosition(startSlots[i]);
        pieceHomes[static_cast<std::size_t>(pieces[i]->getTag())] = startSlots[i];
    }
}

// Two presses are expected: the first reveals the invention, the second ends the jigsaw. Only the
// release counts, and nothing does once finished is set.
void PuzzleGameScene::selectButton(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || finished) {
        return;
    }
    globals->playEffect("sound/fx_select.mp3");
    if (!revealed) {
        revealInvention();
        return;
    }
    if (sender != nullptr) {
        sender->setEnabled(false);
    }
    finish();
}

void PuzzleGameScene::revealInvention() {
    revealed = true;
    setNodeText(button, gameData->text("OK"));
    // The direction goes by place in the shuffled list, so which picture flies left differs from
    // game to game. Moving and fading run together for half a second.
    for (std::size_t i = 0; i < pieces.size() && i < kScatter.size(); ++i) {
        pieces[i]->runAction(kite::Spawn::create(kite::MoveBy::create(kScatterSeconds, kScatter[i]),
                                                 kite::FadeOut::create(kScatterSeconds)));
    }
}

void PuzzleGameScene::finish() {
    finished = true;
    // Removal may drop the last reference to this layer, so one is held until the function
    // returns. The map is told first, while getParent() still gives the parent.
    kite::Ptr<PuzzleGameScene> keep(this);
    tellMapPuzzleEnded(getParent());
    removeFromParent();
}

}  // namespace quibo
