// The land skills: the skill button, the use of the skill and the steps of the longer skills.
// (Stand-ins until each skill is built.)

#include "kite/base/log.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

void GameScene::selectSkill(kite::Widget* /*sender*/, kite::TouchEventType /*type*/) {}
void GameScene::useSkill() {}
void GameScene::skillSpecial(float /*dt*/) {}
void GameScene::endOfStop() {}
void GameScene::drawMinusSelect(float /*dt*/) {}
void GameScene::drawChangeBox(int /*index*/) {}
void GameScene::drawSkillChangeCount() {}
void GameScene::touchChangeMode(int /*column*/, int /*row*/) {}
void GameScene::findSkillLightning() {}
void GameScene::drawSkillLightning() {}
void GameScene::findSkillRecycle() {}
void GameScene::drawSkillRecycle() {}

void GameScene::pickColor(int colour) {
    // The pick animation itself belongs to the skill that asked for the pick.
    minusSelect = false;
    pickedColour = colour;
    setInputEnabled(false);
    for (int column = 0; column < kBoardColumns; ++column) {
        for (int row = 0; row < kVisibleRows; ++row) {
            PuzzleBlock* cell = blockAt(column, row);
            if (!cell->isColor()) {
                continue;
            }
            if (cell->matchSprite) {
                cell->matchSprite->setOpacity(0);
            }
            if (cell->type == colour) {
                matchList.push_back(column + 8 * row);
            }
        }
    }
    gameState = STATE_REMOVE;
}
}  // namespace quibo
