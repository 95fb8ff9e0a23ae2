// Steps of the turn that belong to the land skills and the tutorial. Each one
// here is a stand-in that keeps the sequencer's transitions whole; the real step replaces it in its
// own file.

#include "kite/base/log.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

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
