// The stage's side of the in-stage tutorial. (Stand-ins until the tutorial layer is built.)

#include "stage/game_scene.hpp"

namespace quibo {

void GameScene::drawTutorial() {}
void GameScene::endOfTutorial() {}
std::optional<GameScene::TutorialMove> GameScene::findTutorialMove() {
    return std::nullopt;
}
std::optional<GameScene::TutorialMove> GameScene::makeTutorialMoveArray(int /*type*/,
                                                                        int /*column*/, int /*row*/,
                                                                        int /*direction*/) {
    return std::nullopt;
}
bool GameScene::isTouchedTutorialBlock(kite::Vec2 /*point*/, const PuzzleBlock* /*block*/) const {
    return false;
}

}  // namespace quibo
