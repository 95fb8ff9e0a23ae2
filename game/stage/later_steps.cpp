// Steps of the turn that belong to the special blocks, the land skills and the tutorial. Each one
// here is a stand-in that keeps the sequencer's transitions whole; the real step replaces it in its
// own file.

#include "kite/base/log.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

// --- special blocks: stand-in ------------------------------------------------------------

void GameScene::makeSpecialBlock(PuzzleBlock& block, int /*column*/, int /*row*/, int kind) {
    // Until the special blocks have their own pictures and scene files, a toggle keeps its
    // colour with the overlay flag, a rainbow is stored as 110, and the rest take their kind.
    block.growSource = &block;
    block.growCountdown = kind == BLOCK_GLUE ? 1 : -1;
    if (kind == BLOCK_TOGGLE) {
        block.isToggle = true;
        block.sprite = frameSprite(block.frameName);
        block.sprite->setScale(0.8F);
        return;
    }
    block.type = kind == BLOCK_RAINBOW_KIND ? BLOCK_RAINBOW : kind;
    block.frameName = specialKindNames[static_cast<std::size_t>(kind - BLOCK_TOGGLE)] + ".png";
    block.sprite = frameSprite(block.frameName);
}

void GameScene::drawSpecial(int /*kind*/, const std::string& /*animation*/, int /*column*/,
                            int /*row*/) {}
void GameScene::checkGrowCount() {}
void GameScene::findNearLightning(int /*column*/, int /*row*/) {}
void GameScene::findNearPantryol(int /*column*/, int /*row*/) {}
void GameScene::removeLightning() {
    lightningList.clear();
}
void GameScene::removePantryol() {
    pantryolList.clear();
}
void GameScene::findGrow() {
    gameState = STATE_CHECK_END;
}
void GameScene::runGrow() {
    gameState = STATE_CHECK_END;
}
void GameScene::makeMovingLightning() {}
void GameScene::changeRainbow() {}
void GameScene::changeSwitch() {
    toggleTurn = true;
}

// --- land skills: stand-in, the skill button does nothing yet ---------------------------

void GameScene::findSkillLightning() {}
void GameScene::drawSkillLightning() {}
void GameScene::findSkillRecycle() {}
void GameScene::drawSkillRecycle() {}
void GameScene::selectSkill(kite::Widget* /*sender*/, kite::TouchEventType /*type*/) {}

// --- tutorial: stand-in ---------------------------------------------------------------------

void GameScene::drawTutorial() {}
void GameScene::endOfTutorial() {}

}  // namespace quibo
