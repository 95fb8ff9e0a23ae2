// Glue breaks under quick taps and spreads into a colour neighbour at the end of each turn,
// one block per turn at the newest end of its chain; too much glue loses the stage.

#include <algorithm>
#include <chrono>
#include <vector>

#include "kite/base/log.hpp"
#include "kite/base/random.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

namespace {

// Runs the life of glue blocks on the board: counting quick taps, ripening, choosing where to
// spread, showing the spread and weighing the glue total. A glue block whose countdown has reached
// 0 is ripe; the search pairs it with a neighbouring colour block and puts both cells in growList.
// That list carries the result to the growth step, which empties it. The search and the glue count
// finish by setting gameState, which decides the sequencer's next step. The board scans
// dereference blocks without a null check, so the visible cells must be filled when they run.
bool inList(const std::vector<kite::Vec2>& list, kite::Vec2 cell) {
    return std::find(list.begin(), list.end(), cell) != list.end();
}

kite::Vec2 cellOf(int column, int row) {
    return {static_cast<float>(column), static_cast<float>(row)};
}

}  // namespace

void GameScene::tapGlue(int column, int row) {
    const auto now = std::chrono::steady_clock::now();
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now - lastGlueTap).count();
    const double interval = static_cast<double>(micros) / 1000000.0;
    // A count already used up starts afresh: a quick first tap must not run it below zero.
    if (interval > static_cast<double>(glueTapWindow) || glueTapsLeft <= 0) {
        kite::log("실패");
        glueTapsLeft = glueTapsNeeded - 1;
    } else {
        kite::log("성공");
        glueTapsLeft -= 1;
    }
    lastGlueTap = now;
    glueCell = cellOf(column, row);
    drawSpecial(BLOCK_GLUE, "hit", column, row);
}

void GameScene::checkGrowCount() {
    // Countdowns stand still during change mode and fever.
    if (changeMode || feverOn) {
        return;
    }
    for (int column = 0; column < kBoardColumns; ++column) {
        for (int row = 0; row < kVisibleRows; ++row) {
            PuzzleBlock& block = *blockAt(column, row);
            if (block.type != BLOCK_GLUE) {
                continue;
            }
            // The countdown stops at 0, so a ripe block that finds no room stays ripe for a later
            // search.
            if (block.growCountdown > 0) {
                --block.growCountdown;
            }
            if (block.growCountdown == 0) {
                kite::log("곧 증식!");
            }
        }
    }
}

std::vector<kite::Vec2> GameScene::findNearGrow(int column, int row) const {
    const int near[4][2] = {
        {column - 1, row}, {column + 1, row}, {column, row + 1}, {column, row - 1}};
    // These bounds are tested before blockAt is called, so cells off the board are never looked
    // up. Row 6 is the last that may look to row + 1, which keeps growth out of the hidden row 8.
    const bool inside[4] = {column >= 1, column <= 6, row <= 6, row >= 1};
    std::vector<kite::Vec2> found;
    for (int i = 0; i < 4; ++i) {
        const kite::Vec2 cell = cellOf(near[i][0], near[i][1]);
        if (inside[i] && blockAt(near[i][0], near[i][1])->isColor() && !inList(growList, cell)) {
            found.push_back(cell);
        }
    }
    return found;
}

void GameScene::findGrow() {
    growList.clear();
    for (int column = 0; column < kBoardColumns; ++column) {
        for (int row = 0; row < kVisibleRows; ++row) {
            PuzzleBlock& glue = *blockAt(column, row);
            if (glue.type != BLOCK_GLUE || glue.growCountdown != 0) {
                continue;
            }
            // The source goes in before its target; it is taken out again when no neighbour is
            // free. Targets already listed are skipped by findNearGrow, so two glue blocks cannot
            // claim the same cell.
            growList.push_back(cellOf(column, row));
            const std::vector<kite::Vec2> near = findNearGrow(column, row);
            if (near.empty()) {
                kite::log("증식할 곳이 없다.");
                growList.pop_back();
                continue;
            }
            // The modulo needs a non-empty list, which the check above ensures.
            const kite::Vec2 chosen = near[kite::randomU32() % near.size()];
            growList.push_back(chosen);
            kite::log("찾은 증식 x, y = %d, %d", column, row);
            kite::log("새로운 증식 x, y = %d, %d", static_cast<int>(chosen.x),
                      static_cast<int>(chosen.y));
            PuzzleBlock* target = blockAt(static_cast<int>(chosen.x), static_cast<int>(chosen.y));
            glue.growTarget = target;
            target->growSource = &glue;
        }
    }
    gameState = growList.empty() ? STATE_CHECK_END : STATE_GROW;
}

void GameScene::runGrow() {
    // Working on a copy lets growList be emptied first, so the early return leaves no old cells
    // behind either.
    const std::vector<kite::Vec2> cells = growList;
    growList.clear();
    if (changeMode || feverOn) {
        gameState = STATE_CHECK_END;
        return;
    }
    for (const kite::Vec2& cell : cells) {
        const int column = static_cast<int>(cell.x);
        const int row = static_cast<int>(cell.y);
        const PuzzleBlock& block = *blockAt(column, row);
        // Ripe glue is a source and animates at once; the other listed cells are targets and
        // follow half a second later.
        if (block.type == BLOCK_GLUE && block.growCountdown == 0) {
            drawSpecial(BLOCK_GLUE, "grow_0", column, row);
        } else {
            runAction(kite::Sequence::create(kite::DelayTime::create(0.5),
                                             kite::CallFunc::create([this, column, row]() {
                                                 drawSpecial(BLOCK_GLUE, "grow_1", column, row);
                                             })));
        }
    }
}

void GameScene::checkGlueCount() {
    int glue = 0;
    for (int column = 0; column < kBoardColumns; ++column) {
        for (int row = 0; row < kVisibleRows; ++row) {
            glue += typeAt(column, row) == BLOCK_GLUE ? 1 : 0;
        }
    }
    // Exactly glueLimit blocks are still allowed: with 50, the 51st loses the stage.
    if (glue > glueLimit) {
        drawGameEnd(false);
        gameState = STATE_LEAVE;
        setNeedDelayTime(10000000000.0F);
        return;
    }
    // The growth step's long wait ends here.
    gameState = glue == 0 ? STATE_CHECK_MOVES : STATE_CHECK_END;
    setNeedDelayTime(0.0F);
}

}  // namespace quibo
