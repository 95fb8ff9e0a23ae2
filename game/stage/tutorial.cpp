// The stage's side of the in-stage tutorial: the queue of pages, the move each move page
// shows, and the end of the tutorial time (buttons, shade and time limit back).

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "kite/base/log.hpp"
#include "kite/base/random.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/gfx/layer_color.hpp"
#include "stage/game_scene.hpp"
#include "stage/tutorial_layer.hpp"

namespace quibo {

namespace {

// Above, below, left, right: the order in which a drawn cell's neighbours are tried.
constexpr std::array<std::array<int, 2>, 4> kDirections{{{0, 1}, {0, -1}, {-1, 0}, {1, 0}}};
// Random draws before the search takes the first move in board order instead; a board with a
// move is found long before this.
constexpr int kMaxDraws = 4096;

// nc and nr are written even when the result is false, so callers must test the result before
// reading a block there. From column 0, direction 2 gives nc = -1 and false.
bool neighbourOf(int column, int row, int direction, int& nc, int& nr) {
    nc = column + kDirections[static_cast<std::size_t>(direction)][0];
    nr = row + kDirections[static_cast<std::size_t>(direction)][1];
    return nc >= 0 && nc < kBoardColumns && nr >= 0 && nr < kVisibleRows;
}

// Copies the look, anchor and position, but not scale, opacity or running actions. A sprite
// without a frame is copied through its texture and rectangle instead; one with neither gives an
// empty sprite at the same place.
kite::Ptr<kite::Sprite> copyOf(const kite::Sprite& sprite) {
    kite::Ptr<kite::Sprite> copy;
    if (kite::Ptr<kite::SpriteFrame> frame = sprite.getSpriteFrame()) {
        copy = kite::Sprite::createWithSpriteFrame(frame);
    } else {
        copy = kite::Sprite::create();
        if (sprite.getTexture()) {
            copy->setTexture(sprite.getTexture());
            copy->setTextureRect(sprite.getTextureRect(), sprite.isTextureRectRotated());
        }
    }
    copy->setAnchorPoint(sprite.getAnchorPoint());
    copy->setPosition(sprite.getPosition());
    return copy;
}

}  // namespace

// Looks under the parent first and then under the stage itself, matching drawTutorial, which hangs
// the layer on the parent when there is one. Null means that no page is up.
TutorialLayer* GameScene::tutorialLayer() const {
    for (const kite::Node* host :
         {static_cast<const kite::Node*>(getParent()), static_cast<const kite::Node*>(this)}) {
        if (host != nullptr) {
            if (auto* layer =
                    dynamic_cast<TutorialLayer*>(host->getChildByTag(kTutorialLayerTag))) {
                return layer;
            }
        }
    }
    return nullptr;
}

// A missing layer counts as done while the tutorial runs. Otherwise a page of kind 1 is done once
// removeHand has cleared its hand; a page of another kind is never reported done here.
bool GameScene::tutorialPageDone() const {
    if (!tutorialRunning) {
        return false;
    }
    const TutorialLayer* layer = tutorialLayer();
    return layer == nullptr || (layer->getType() == 1 && layer->getHand() == nullptr);
}

void GameScene::endTutorialPage() {
    if (!tutorialIndices.empty()) {
        // Full, so that a skill page that follows can be done at once.
        skillGauge = 100;
        drawSkillGauge();
        endOfTutorial();
        // Tested after endOfTutorial on purpose: if none of the queued pages can be drawn, that
        // call runs through to the end of the tutorial and has already let go of the shade.
        if (tutorialShade) {
            tutorialShade->runAction(kite::FadeTo::create(0.3, 160));
        }
        return;
    }
    // The last page: the buttons, the shade and the time come back.
    endOfTutorial();
}

// Fades from clear to an opacity of 160 out of 255. The pointer is kept so that endOfTutorial can
// fade the same layer out again.
void GameScene::drawTutorialShade() {
    auto shade = kite::LayerColor::create({0, 0, 0, 0});
    addChild(shade, 30);
    shade->runAction(kite::FadeTo::create(0.3, 160));
    tutorialShade = shade;
}

// Shows the next page of the queue. It and endOfTutorial call each other when pages fail, and this
// ends because each round takes one index off the queue.
void GameScene::drawTutorial() {
    if (tutorialIndices.empty()) {
        return;
    }
    tutorialWaitTap = true;
    tutorialRunning = true;
    setEnableButtons(false);
    // A timeLimit of -1 means the stage has no limit. Stopping the gauge's actions holds the time
    // while pages are up; endOfTutorial starts it afresh.
    if (timeLimit != -1 && timeGauge) {
        timeGauge->stopAllActions();
    }
    // Over the whole stage, so the board listener sits under the page's own touches.
    kite::Node* host = getParent() != nullptr ? getParent() : this;
    kite::Ptr<TutorialLayer> layer = TutorialLayer::create(this);
    host->addChild(layer, kTutorialLayerZ, kTutorialLayerTag);
    const int index = tutorialIndices.front();
    // Taken off before drawing, so that a page that fails is not tried again by the endOfTutorial
    // call below.
    tutorialIndices.erase(tutorialIndices.begin());
    if (!layer->drawTutorial(index)) {
        endOfTutorial();
    }
}

// Clears the current page and its hint sprites, then either draws the next queued page or gives
// the stage back to the player. The layer goes first, because drawTutorial adds a new one under
// the same tag.
void GameScene::endOfTutorial() {
    if (TutorialLayer* layer = tutorialLayer()) {
        layer->removeFromParent();
    }
    for (const auto& hint : tutorialHints) {
        hint->removeFromParent();
    }
    tutorialHints.clear();
    if (!tutorialIndices.empty()) {
        drawTutorial();
        return;
    }
    // With no tutorial running there is nothing to restore; without this check a further call
    // would refill the gauge and restart the time limit.
    if (!tutorialRunning) {
        return;
    }
    tutorialRunning = false;
    setEnableButtons(true);
    tutorialWaitTap = false;
    if (tutorialShade) {
        // Stops a fade-in still under way, which would otherwise work against the fade-out.
        tutorialShade->stopAllActions();
        tutorialShade->runAction(
            kite::Sequence::create(kite::FadeTo::create(0.3, 0), kite::RemoveSelf::create()));
        // Drops the stage's own pointer at once; the node stays in the scene until RemoveSelf
        // takes it off after 0.3 seconds.
        tutorialShade.reset();
    }
    if (timeLimit != -1 && timeGauge) {
        timeGauge->setPercentage(100.0F);
        startTimeLimit(static_cast<float>(timeLimit));
    }
}

// Tests a swap without showing anything: the two types change places, findConnectedBlocks fills
// matchList, and the types are put back. Sprites do not move. Both lists are emptied before and
// after, so no trace of the test reaches later matching code.
bool GameScene::tutorialLineAfter(int column, int row, int direction) {
    int nc = 0;
    int nr = 0;
    if (!neighbourOf(column, row, direction, nc, nr)) {
        return false;
    }
    PuzzleBlock* cell = blockAt(column, row);
    PuzzleBlock* other = blockAt(nc, nr);
    if (!cell->isColor() || !other->isColor()) {
        return false;
    }
    matchList.clear();
    rainbowList.clear();
    std::swap(cell->type, other->type);
    findConnectedBlocks();
    std::swap(cell->type, other->type);
    const bool line = !matchList.empty();
    matchList.clear();
    rainbowList.clear();
    return line;
}

// Does the same trial swap as tutorialLineAfter, but also builds the move and its hints when a
// line results.
std::optional<GameScene::TutorialMove> GameScene::tryTutorialMove(int column, int row,
                                                                  int direction) {
    int nc = 0;
    int nr = 0;
    if (!neighbourOf(column, row, direction, nc, nr)) {
        return std::nullopt;
    }
    PuzzleBlock* cell = blockAt(column, row);
    PuzzleBlock* other = blockAt(nc, nr);
    if (!cell->isColor() || !other->isColor()) {
        return std::nullopt;
    }
    // Read before the swap, since afterwards this cell holds its neighbour's type.
    const int type = cell->type;
    matchList.clear();
    rainbowList.clear();
    std::swap(cell->type, other->type);
    findConnectedBlocks();
    // Must run between the two swaps: it reads typeAt to learn which colour made the line, and
    // that holds only while the types are exchanged. It also empties both lists on each of its
    // paths.
    std::optional<TutorialMove> move = makeTutorialMoveArray(type, column, row, direction);
    std::swap(cell->type, other->type);
    return move;
}

// Scans the board in order first, which proves that a move exists and keeps one as a fallback.
// Random draws then vary the move that is shown. An empty result makes drawMovePage fail, so the
// page is skipped.
std::optional<GameScene::TutorialMove> GameScene::findTutorialMove() {
    std::optional<std::array<int, 3>> first;
    for (int column = 0; column < kBoardColumns && !first; ++column) {
        for (int row = 0; row < kVisibleRows && !first; ++row) {
            for (int direction = 0; direction < 4 && !first; ++direction) {
                if (tutorialLineAfter(column, row, direction)) {
                    first = std::array<int, 3>{column, row, direction};
                }
            }
        }
    }
    if (!first) {
        kite::log("no move on the board to show; the tutorial ends");
        return std::nullopt;
    }
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        const int column = static_cast<int>(kite::randomU32() % 8);
        const int row = static_cast<int>(kite::randomU32() % 8);
        if (!blockAt(column, row)->isColor()) {
            continue;
        }
        for (int direction = 0; direction < 4; ++direction) {
            if (std::optional<TutorialMove> move = tryTutorialMove(column, row, direction)) {
                return move;
            }
        }
    }
    return tryTutorialMove((*first)[0], (*first)[1], (*first)[2]);
}

// Expects the trial swap still in place and matchList filled; `type` is the colour the cell had
// before it. Adds the hint sprites to the stage and leaves them in tutorialHints for endOfTutorial
// to remove.
std::optional<GameScene::TutorialMove> GameScene::makeTutorialMoveArray(int type, int column,
                                                                        int row, int direction) {
    int nc = 0;
    int nr = 0;
    if (matchList.empty() || !neighbourOf(column, row, direction, nc, nr)) {
        matchList.clear();
        rainbowList.clear();
        return std::nullopt;
    }
    PuzzleBlock* cell = blockAt(column, row);
    PuzzleBlock* other = blockAt(nc, nr);
    // Entries are row * 8 + column. Say red at (2, 3) swaps with blue above it and a red line
    // forms at 32, 33, 34: entry 32 is (0, 4) and red, so the cell is `from` and (2, 4) is `to`.
    // The hints then copy (0, 4), (1, 4) and (2, 3).
    const int firstCell = matchList.front();
    // The line is made by whichever of the two ends up in it with its own colour.
    const bool cellMoves = typeAt(firstCell % 8, firstCell / 8) == type;
    TutorialMove move{cellMoves ? cell : other, cellMoves ? other : cell, -1.0F};
    std::vector<PuzzleBlock*> lit;
    for (int index : matchList) {
        PuzzleBlock* block = blockAt(index % 8, index / 8);
        // The target cell still shows its old sprite, as only types were swapped, so it is left
        // out and the block that has to move is lit instead.
        if (block != move.to) {
            lit.push_back(block);
        }
    }
    lit.push_back(move.from);
    for (PuzzleBlock* block : lit) {
        if (!block->sprite) {
            continue;
        }
        kite::Ptr<kite::Sprite> hint = copyOf(*block->sprite);
        addChild(hint, 30);
        tutorialHints.push_back(hint);
        move.topY = std::max(move.topY, hint->getPositionY());
    }
    matchList.clear();
    rainbowList.clear();
    return move;
}

// The board check comes before blockAt, so a point off the visible board never reaches the lookup.
// A null block gives false.
bool GameScene::isTouchedTutorialBlock(kite::Vec2 point, const PuzzleBlock* block) const {
    int column = 0;
    int row = 0;
    cellAt(point, column, row);
    return block != nullptr && onVisibleBoard(column, row) && blockAt(column, row) == block;
}

}  // namespace quibo
