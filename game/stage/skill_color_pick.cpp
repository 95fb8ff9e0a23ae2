// The colour pick (land 6): a shimmer runs once across the board, and the colour the player
// then taps is removed from the whole board like one big match.

#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "stage/skill_steps.hpp"

namespace quibo {

namespace {

constexpr int kLastDiagonal = 14;  // column + row of the top-right cell
constexpr const char* kShimmerKey = "drawMinusSelect";

}  // namespace

namespace skill {

void startColorPick(GameScene& scene, const kite::Ptr<kite::ParticleSystem>& burst) {
    burstAtButton(scene, burst);
    scene.minusSelect = true;
    scene.pickedColour = 0;
    popUp(putOnButton(scene, "select.png", kPictureTag));
    scene.setInputEnabled(true);
    scene.schedule([&scene](float dt) { scene.drawMinusSelect(dt); }, 0.02F, kShimmerKey);
}

}  // namespace skill

void GameScene::drawMinusSelect(float /*dt*/) {
    for (int column = 0; column < kBoardColumns; ++column) {
        const int row = pickedColour - column;
        if (row < 0 || row >= kVisibleRows) {
            continue;
        }
        PuzzleBlock* block = blockAt(column, row);
        if (!block->isColor() || !block->matchSprite) {
            continue;
        }
        skill::placeMatchSprite(*block);
        block->matchSprite->runAction(kite::Sequence::create(
            kite::FadeIn::create(0.1), kite::DelayTime::create(0.2), kite::FadeOut::create(0.0)));
    }
    const int step = pickedColour;
    pickedColour += 1;
    if (step >= kLastDiagonal) {
        unschedule(kShimmerKey);
    }
}

void GameScene::pickColor(int colour) {
    unschedule(kShimmerKey);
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
                // A flash still running would bring the picture back after the pick.
                cell->matchSprite->stopAllActions();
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
