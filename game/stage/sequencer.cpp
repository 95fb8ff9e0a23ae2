// The per-frame turn sequencer: each state does one step and names the next, optionally with
// a pause; states that must wait for falling blocks poll until they have landed.

#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "kite/base/random.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

// Once the pause is over, stateElapsed stays past stateDelay, so a state runs on every frame until
// setNeedDelayTime starts a new pause. The polling states depend on this.
void GameScene::update(float dt) {
    stateElapsed += dt;
    if (stateDelay > stateElapsed) {
        return;
    }
    runState();
}

// Holds back the next runState, not the current one, so a state may call this before or after it
// names its successor.
void GameScene::setNeedDelayTime(float d) {
    stateElapsed = 0.0F;
    stateDelay = d;
}

// Only actions tagged kFallTag count; a block that is fading or changing its picture does not hold
// up the turn.
bool GameScene::checkBlockIsMoving() const {
    for (int row = 0; row < kBoardRows; ++row) {
        for (int column = 0; column < kBoardColumns; ++column) {
            const PuzzleBlock* block = blockAt(column, row);
            if (block->type != BLOCK_HOLE && block->sprite &&
                block->sprite->getNumberOfRunningActionsByTag(kFallTag) > 0) {
                return true;
            }
        }
    }
    return false;
}

// The bolts count as flying for as long as the scene has a child with this tag.
bool GameScene::checkLightningIsMoving() const {
    return getChildByTag(kLightningTag) != nullptr;
}

void GameScene::runState() {
    switch (gameState) {
        case STATE_IDLE:
            break;
        case STATE_CHECK_MOVES:
            // True lets the turn go on; false means the board has to be mixed first.
            if (findNoneConnectedBlocks()) {
                gameState = skipGrow ? STATE_CHECK_END : STATE_FIND_GROWTH;
            } else {
                // Tells this reshuffle apart from the one the skill asks for, which sets the flag
                // to false before it enters the same state.
                noMoveReset = true;
                gameState = STATE_RESHUFFLE;
            }
            break;
        case STATE_RESHUFFLE:
            resetBlock();
            gameState = STATE_FALL;
            setNeedDelayTime(0.5F);
            break;
        case STATE_SWAP:
            skipGrow = false;
            // -1 means no double score is running. The count passes through 0 down to -1 and then
            // stays there.
            if (doubleScoreMoves != -1) {
                --doubleScoreMoves;
            }
            checkGrowCount();
            swapBlock(true);
            gameState = STATE_FIND_MATCHES;
            setNeedDelayTime(0.2F);
            break;
        case STATE_FIND_MATCHES:
            runFindMatches();
            break;
        case STATE_SWAP_BACK:
            swapBlock(false);
            setNeedDelayTime(0.2F);
            // A swap that matched nothing still leads to the growth step, unless skipGrow is set.
            gameState = skipGrow ? STATE_CHECK_END : STATE_FIND_GROWTH;
            break;
        case STATE_REMOVE:
            runRemove();
            break;
        case STATE_FALL:
            // Falling takes two passes: fallBlock(true) now, then fallBlock(false) in STATE_SLIDE
            // once the blocks of the first pass have landed.
            fallBlock(true);
            gameState = STATE_SLIDE;
            break;
        case STATE_SLIDE:
            if (!checkBlockIsMoving()) {
                fallBlock(false);
                gameState = STATE_COLLECT_PIECES;
            }
            break;
        case STATE_COLLECT_PIECES:
            if (!checkBlockIsMoving()) {
                removePiece();
                if (needRefall) {
                    // Cleared before the board falls again; left set, it would send every later
                    // visit to this state back to STATE_FALL.
                    needRefall = false;
                    gameState = STATE_FALL;
                    setNeedDelayTime(0.1F);
                } else {
                    gameState = STATE_CASCADE;
                }
            }
            break;
        case STATE_CASCADE:
            // From here on matches come from falling blocks and not from the player, which is how
            // runRemove knows to count them as combos.
            cascading = true;
            gameState = STATE_FIND_MATCHES;
            break;
        case STATE_CHECK_END:
            checkGameClear();
            break;
        case STATE_LEAVE:
            // Idle is set before leaving, so a further frame cannot start the leaving again.
            gameState = STATE_IDLE;
            leaveToWorldMap();
            break;
        case STATE_GLUE_POP:
            // Keeps removeAddedBlocks from playing the plain matching sound for this removal.
            gluePopping = true;
            drawSpecial(BLOCK_GLUE, "pop", static_cast<int>(glueCell.x),
                        static_cast<int>(glueCell.y));
            gameState = STATE_REMOVE;
            break;
        case STATE_FIND_GROWTH:
            findGrow();
            break;
        case STATE_GROW:
            runGrow();
            // The grown glue moves the turn on when it settles; a turn without growth goes on.
            if (gameState == STATE_GROW) {
                // Practically endless, so whatever ends the growth must reset the delay as well as
                // the state, or update would never run the next step.
                setNeedDelayTime(1000000000.0F);
            }
            break;
        case STATE_LIGHTNING:
            makeMovingLightning();
            gameState = STATE_LIGHTNING_FLYING;
            break;
        case STATE_LIGHTNING_FLYING:
            if (!checkLightningIsMoving()) {
                gameState = STATE_FALL;
            }
            break;
        case STATE_FEVER_CHECK:
            checkFever();
            break;
        case STATE_FEVER_STEP:
            drawFever();
            setNeedDelayTime(0.5F);
            break;
        case STATE_FEVER_FIRE:
            drawFeverRemoveLightning();
            break;
        case STATE_RAINBOW:
            changeRainbow();
            gameState = STATE_REMOVE;
            setNeedDelayTime(1.0F);
            break;
        case STATE_TOGGLE:
            changeSwitch();
            gameState = STATE_FIND_MATCHES;
            // The toggle block changes its type after a fade of 0.15, so the pause must be longer
            // than that or the search would still see the old colour.
            setNeedDelayTime(0.5F);
            break;
        case STATE_SKILL_LIGHTNING_FIND:
            findSkillLightning();
            gameState = STATE_SKILL_LIGHTNING_SHOW;
            setNeedDelayTime(1.0F);
            break;
        case STATE_SKILL_LIGHTNING_SHOW:
            globals->playEffect("sound/fx_result_star.mp3");
            drawSkillLightning();
            // The skill leaves its cells in lightningList and not in matchList; runRemove finds
            // them there and calls removeLightning.
            gameState = STATE_REMOVE;
            setNeedDelayTime(1.0F);
            break;
        case STATE_SKILL_RECYCLE_FIND:
            findSkillRecycle();
            gameState = STATE_SKILL_RECYCLE_SHOW;
            setNeedDelayTime(1.0F);
            break;
        case STATE_SKILL_RECYCLE_SHOW:
            // With this set, new colours that form no line end in STATE_CHECK_END; without it the
            // search would try to swap back a move that never happened.
            recycleTurn = true;
            drawSkillRecycle();
            gameState = STATE_FIND_MATCHES;
            setNeedDelayTime(1.0F);
            break;
        case STATE_REMOVE_COLOR: {
            const int colour = static_cast<int>(kite::randomU32() % 5);
            bool anyColor = false;
            for (int column = 0; column < kBoardColumns; ++column) {
                for (int row = 0; row < kVisibleRows; ++row) {
                    PuzzleBlock* block = blockAt(column, row);
                    if (!block->isColor()) {
                        continue;
                    }
                    anyColor = true;
                    if (block->matchSprite) {
                        block->matchSprite->setOpacity(0);
                    }
                    if (block->type == colour) {
                        matchList.push_back(column + 8 * row);
                    }
                }
            }
            // If the drawn colour is not on the board but others are, the state stays as it is and
            // the next frame draws again.
            if (!matchList.empty()) {
                gameState = STATE_REMOVE;
            } else if (!anyColor) {
                // No colour left to draw: drawing again would never end the turn.
                gameState = STATE_CHECK_END;
            }
            break;
        }
        default:
            break;
    }
}

// Chooses the next state from the search result and from what led to it. The cascade case comes
// first because it ends differently: with no new line the board is at rest and the turn moves on.
void GameScene::runFindMatches() {
    findConnectedBlocks();
    checkSKillPercent();
    const bool found = !matchList.empty();
    if (cascading) {
        if (found) {
            gluePopping = false;
            gameState = rainbowList.empty() ? STATE_REMOVE : STATE_RAINBOW;
            return;
        }
        cascading = false;
        // A chain that breaks off before the goal starts again from comboGoal; a count of 0 is a
        // goal already reached and is kept.
        if (comboLeft != 0) {
            comboLeft = comboGoal;
            if (missionLabel) {
                missionLabel->setString(formatText("%d", comboLeft));
            }
        }
        gameState = feverOn ? STATE_FEVER_FIRE : STATE_CHECK_MOVES;
        return;
    }
    if (found) {
        gluePopping = false;
        toggleTurn = false;
        recycleTurn = false;
        gameState = rainbowList.empty() ? STATE_REMOVE : STATE_RAINBOW;
        return;
    }
    // This test comes before the swap back because neither case has a swap to undo.
    if (changeMode || recycleTurn) {
        recycleTurn = false;
        gameState = STATE_CHECK_END;
    } else if (toggleTurn) {
        toggleTurn = false;
        // A tapped toggle that makes no line goes straight back to idle, skipping the growth and
        // end checks.
        gameState = STATE_IDLE;
        setInputEnabled(true);
    } else {
        gameState = STATE_SWAP_BACK;
    }
}

void GameScene::runRemove() {
    // The line of the move itself is level 0. The first cascade gives level 1 and count 1; the
    // fifth gives count 5 while the level stays at 4.
    if (cascading && !feverOn) {
        ++comboLevel;
        ++chainCount;
        if (comboLevel > 4) {
            comboLevel = 4;
        }
        drawBigCombo();
    } else {
        comboLevel = 0;
        chainCount = 0;
    }
    // The scores must be drawn first, since the removal clears the list and the types they are
    // worked out from.
    drawBlockScore();
    removeAddedBlocks();
    // Remembered to see whether removeLightning or removePantryol has named a next state; only if
    // neither did does the board fall from here.
    const int before = gameState;
    if (!lightningList.empty() || !pantryolList.empty()) {
        removeLightning();
        removePantryol();
    }
    // A lightning sets its own next state (its bolts). A pantryol that went off alone is part
    // of this removal and the board falls like after any other: running the removal once more
    // would count a combo, with its banner and level, that no line made.
    if (gameState == before) {
        gameState = STATE_FALL;
        setNeedDelayTime(0.5F);
    }
}

}  // namespace quibo
