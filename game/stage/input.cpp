// Presses and drags on the board, the swap itself and the line-of-three test around a cell.

#include <cmath>
#include <cstdlib>

#include "app/globals.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "stage/game_scene.hpp"
#include "stage/tutorial_layer.hpp"

namespace quibo {

namespace {

// Blocks the player may press and drag: colours, pieces and rainbows.
bool isMovable(int type) {
    return (type != BLOCK_HOLE && type < 20) || type == BLOCK_RAINBOW;
}

kite::Vec2 cellVec(int column, int row) {
    return {static_cast<float>(column), static_cast<float>(row)};
}

}  // namespace

// The first tap of a move or skill page puts its balloon and the shade away; the skill page
// waits until the gauge has finished filling, so the skill is ready when it is pointed at.
void GameScene::closeTutorialBalloon() {
    TutorialLayer* layer = tutorialLayer();
    const int type = layer != nullptr ? layer->getType() : -1;
    if (type != 0 && type != 1) {
        return;
    }
    if (type == 1) {
        if (skillBar && skillBar->getNumberOfRunningActions() > 0) {
            return;
        }
        if (skillButton != nullptr) {
            skillButton->setTouchEnabled(true);
        }
    }
    tutorialWaitTap = false;
    if (tutorialShade) {
        tutorialShade->runAction(kite::FadeTo::create(0.3, 0));
    }
    layer->removeBalloon();
}

bool GameScene::skillWaitsForBoard() const {
    return minusSelect || changeMode;
}

bool GameScene::pressesShownBlock(kite::Vec2 point) const {
    const TutorialLayer* layer = tutorialLayer();
    return layer != nullptr && layer->getType() == 0 &&
           isTouchedTutorialBlock(point, layer->getBlockFrom());
}

bool GameScene::onTouchBegan(kite::Touch& touch) {
    const kite::Vec2 point = touch.getLocation();
    if (tutorialPageDone() && tutorialLayer() != nullptr && !skillWaitsForBoard()) {
        // A skill page whose skill was used without a turn of its own (a skill that only
        // changes the score or the limits): the next touch ends it, so the board never stays
        // locked behind a finished page. A skill still waiting for its tap on the board (the
        // colour pick, the change marks) keeps the page until its own turn ends it.
        endTutorialPage();
        if (tutorialWaitTap) {
            return false;  // the next page is up; this touch was for the finished one
        }
    }
    if (tutorialWaitTap) {
        closeTutorialBalloon();
        // The press that puts a move page's balloon away may already be the start of the
        // shown move: it goes on as one, so the player's first drag is not lost.
        if (tutorialWaitTap || !pressesShownBlock(point)) {
            return false;
        }
    }
    if (paused || feverOn) {
        return false;
    }
    int column = 0;
    int row = 0;
    cellAt(point, column, row);
    if (!onVisibleBoard(column, row) || typeAt(column, row) == BLOCK_HOLE) {
        return false;
    }
    bool claimed = false;
    touchBoard(column, row, point, claimed);
    return claimed;
}

void GameScene::touchBoard(int column, int row, kite::Vec2 point, bool& claimed) {
    PuzzleBlock* block = blockAt(column, row);
    if (block->isColor() && minusSelect) {
        pickColor(block->type);
    }
    if (changeMode) {
        touchChangeMode(column, row);
        return;
    }
    const TutorialLayer* layer = tutorialLayer();
    if (layer != nullptr && layer->getType() == 0 &&
        !isTouchedTutorialBlock(point, layer->getBlockFrom()) &&
        !isTouchedTutorialBlock(point, layer->getBlockTo())) {
        claimed = true;  // a move page lets only its own two blocks be touched
        return;
    }
    if (block->isToggle) {
        toggleBlock = block;
        block->touchCol = column;
        block->touchRow = row;
        gameState = STATE_TOGGLE;
        return;
    }
    if (block->type == BLOCK_GLUE) {
        tapGlue(column, row);
        return;
    }
    if (!(block->type < 20 || block->type == BLOCK_RAINBOW)) {
        return;
    }
    if (!selecting) {
        claimed = true;
        if (layer != nullptr &&
            !(layer->getType() == 0 && isTouchedTutorialBlock(point, layer->getBlockFrom()))) {
            return;  // only the shown block may be picked up
        }
        touchStart = point;
        selecting = true;
        return;
    }
    if (layer != nullptr &&
        !(layer->getType() == 0 && isTouchedTutorialBlock(point, layer->getBlockTo()))) {
        return;
    }
    touchEnd = point;
    int startColumn = 0;
    int startRow = 0;
    cellAt(touchStart, startColumn, startRow);
    if (isNear(cellVec(startColumn, startRow), cellVec(column, row))) {
        gameState = STATE_SWAP;
    } else {
        selecting = false;
    }
}

void GameScene::onTouchMoved(kite::Touch& touch) {
    const kite::Vec2 point = touch.getLocation();
    const kite::Vec2 delta = point - touchStart;
    if (!selecting || std::hypot(delta.x, delta.y) <= kCellSize) {
        return;
    }
    const int dx = static_cast<int>(delta.x);
    const int dy = static_cast<int>(delta.y);
    int column = 0;
    int row = 0;
    cellAt(touchStart, column, row);
    if (std::abs(dx) >= 121 && std::abs(dx) > std::abs(dy)) {
        const int step = dx >= 1 ? 1 : -1;
        column += step;
        touchEnd = touchStart + kite::Vec2{kCellSize * static_cast<float>(step), 0.0F};
    } else {
        const int step = dy >= 1 ? 1 : -1;
        row += step;
        touchEnd = touchStart + kite::Vec2{0.0F, kCellSize * static_cast<float>(step)};
    }
    if (!onVisibleBoard(column, row) || typeAt(column, row) == BLOCK_HOLE) {
        kite::log("invalid position");
        return;
    }
    const PuzzleBlock* target = blockAt(column, row);
    if (!isMovable(target->type) || (target->isToggle && target->type != BLOCK_RAINBOW)) {
        return;
    }
    int startColumn = 0;
    int startRow = 0;
    cellAt(touchStart, startColumn, startRow);
    if (!tutorialAllows(blockAt(startColumn, startRow), target)) {
        return;
    }
    gameState = STATE_SWAP;
}

void GameScene::onTouchEnded(kite::Touch& /*touch*/) {
    selecting = false;
}

void GameScene::swapBlock(bool counted) {
    if (TutorialLayer* layer = tutorialLayer()) {
        layer->removeFromParent();
        for (const auto& hint : tutorialHints) {
            hint->removeFromParent();
        }
        tutorialHints.clear();
    }
    selecting = false;
    if (counted && !changeMode) {
        globals->playEffect("sound/move.wav");
        setInputEnabled(false);
        if (!movesFrozen && movesLeft != -1) {
            --movesLeft;
            if (movesLabel) {
                movesLabel->setString(formatText("%d", movesLeft));
            }
        }
    }
    if (changeMode) {
        for (int tag : {501, 502}) {
            if (kite::Node* mark = getChildByTag(tag)) {
                mark->runAction(
                    kite::Sequence::create(kite::FadeOut::create(0.3), kite::RemoveSelf::create()));
            }
        }
        globals->playEffect("sound/move.wav");
        setInputEnabled(false);
        skipGrow = true;
    }
    int ac = 0;
    int ar = 0;
    int bc = 0;
    int br = 0;
    cellAt(touchStart, ac, ar);
    cellAt(touchEnd, bc, br);
    PuzzleBlock* a = blockAt(ac, ar);
    PuzzleBlock* b = blockAt(bc, br);
    if (a == nullptr || b == nullptr) {
        kite::log("swap outside the board ignored");
        return;
    }
    a->lastFromCol = a->lastFromRow = -1;
    b->lastFromCol = b->lastFromRow = -1;
    const kite::Vec2 e{static_cast<float>(ac - bc) * kCellSize,
                       static_cast<float>(ar - br) * kCellSize};
    if (br == kHiddenRow) {
        b->fallActions.push_back(kite::Show::create());
    }
    std::swap(blocks[static_cast<std::size_t>(ac)][static_cast<std::size_t>(ar)],
              blocks[static_cast<std::size_t>(bc)][static_cast<std::size_t>(br)]);
    for (PuzzleBlock* block : {a, b}) {
        if (!block->sprite) {
            continue;
        }
        block->sprite->stopAllActions();
        if (!block->isToggle) {
            block->sprite->setScale(1.0F);
        }
    }
    if (b->sprite) {
        b->sprite->runAction(kite::MoveBy::create(0.05, e));
    }
    if (a->sprite) {
        a->sprite->runAction(kite::MoveBy::create(0.05, -e));
    }
}

bool GameScene::tutorialAllows(const PuzzleBlock* from, const PuzzleBlock* to) const {
    const TutorialLayer* layer = tutorialLayer();
    return layer == nullptr ||
           (layer->getType() == 0 && from == layer->getBlockFrom() && to == layer->getBlockTo());
}

bool GameScene::isNear(kite::Vec2 a, kite::Vec2 b) const {
    for (kite::Vec2 step : {kite::Vec2{-1.0F, 0.0F}, kite::Vec2{1.0F, 0.0F},
                            kite::Vec2{0.0F, -1.0F}, kite::Vec2{0.0F, 1.0F}}) {
        if (a + step == b) {
            return true;
        }
    }
    return false;
}

int GameScene::checkValidMove(kite::Vec2 cell) const {
    struct Pattern {
        kite::Vec2 first;
        kite::Vec2 second;
        const char* line;
    };
    static constexpr Pattern kPatterns[] = {
        {{-1.0F, 0.0F}, {-2.0F, 0.0F}, "왼쪽 2개 성공"},
        {{1.0F, 0.0F}, {2.0F, 0.0F}, "오른쪽 2개 성공"},
        {{0.0F, 1.0F}, {0.0F, 2.0F}, "위 2개 성공"},
        {{0.0F, -1.0F}, {0.0F, -2.0F}, "아래 2개 성공"},
        {{1.0F, 0.0F}, {-1.0F, 0.0F}, "오른쪽, 왼쪽 성공"},
        {{0.0F, 1.0F}, {0.0F, -1.0F}, "위, 아래 성공"},
    };
    for (int i = 0; i < 6; ++i) {
        const Pattern& p = kPatterns[i];
        if (checkTypeCombination(cell, cell + p.first, cell + p.second)) {
            kite::log("%s", p.line);
            return i;
        }
    }
    return -1;
}

bool GameScene::checkTypeCombination(kite::Vec2 a, kite::Vec2 b, kite::Vec2 c) const {
    int types[3] = {0, 0, 0};
    const kite::Vec2 cells[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        const int column = static_cast<int>(std::lround(cells[i].x));
        const int row = static_cast<int>(std::lround(cells[i].y));
        if (!onVisibleBoard(column, row) || typeAt(column, row) == BLOCK_HOLE) {
            return false;
        }
        types[i] = typeAt(column, row);
    }
    return checkSameType(types[0], types[1]) && checkSameType(types[1], types[2]) &&
           checkSameType(types[0], types[2]);
}

void GameScene::setEnableButtons(bool on) {
    if (pauseButton != nullptr) {
        pauseButton->setTouchEnabled(on);
    }
    if (skillButton != nullptr) {
        skillButton->setTouchEnabled(on && skillReady);
    }
    for (const auto& button : itemButtons) {
        button->setTouchEnabled(on);
    }
}

}  // namespace quibo
