// The bomb item: the whole visible board goes at once, scored as one plain removal, with no
// mission counting it; its lightning blocks still fire their bolts.

#include <string>

#include "data/game_data.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

namespace {

// The kind name of a special block that pops with its own picture, or empty.
std::string popKindName(int type) {
    // The empty default matters to drawBomb, which then fades the block's own sprite instead of
    // loading a pop picture.
    switch (type) {
        case BLOCK_GLUE:
            return "glue";
        case BLOCK_PANTRYOL:
            return "pantryol";
        case BLOCK_LIGHTNING:
            return "lightning";
        case BLOCK_RAINBOW:
            return "rainbow";
        default:
            return {};
    }
}

// Builds the path of the pop particle from the kind name: "glue" gives
// images/game/block_special/glue/block_glue_pop.plist. Lightning alone takes the file ending in
// _pop_0.
std::string popEffectName(const std::string& kind) {
    const std::string folder = "images/game/block_special/" + kind + "/block_" + kind;
    return kind == "lightning" ? folder + "_pop_0.plist" : folder + "_pop.plist";
}

}  // namespace

// Walks the visible cells once, gathers them in matchList and starts their pictures, then scores
// the whole list in one go. The bombing flag stays up while drawBlockScore and makeMovingLightning
// run. Input is switched off here and not switched on again by this method.
void GameScene::drawBomb() {
    setInputEnabled(false);
    cascading = false;
    chainCount = 0;
    comboLevel = 0;
    bombing = true;
    for (int row = 0; row < kVisibleRows; ++row) {
        for (int column = 0; column < kBoardColumns; ++column) {
            PuzzleBlock* block = blockAt(column, row);
            // Holes, empty cells and mission pieces stay out of the list, so they are neither
            // popped nor scored here.
            if (block->type == BLOCK_HOLE || block->type == BLOCK_EMPTY || block->isPiece()) {
                continue;
            }
            // A cell is kept as one number, column plus eight per row: column 3, row 2 becomes 19.
            matchList.push_back(column + 8 * row);
            const std::string kind = popKindName(block->type);
            if (kind.empty()) {
                if (block->sprite) {
                    block->sprite->stopAllActions();
                    block->sprite->runAction(kite::FadeOut::create(0.3));
                }
                continue;
            }
            // Noted before the sprite test below, so a lightning block without a sprite still
            // fires its bolt.
            if (block->type == BLOCK_LIGHTNING) {
                lightningList.emplace_back(static_cast<float>(column), static_cast<float>(row));
            }
            if (!block->sprite) {
                continue;
            }
            kite::Vec2 at{block->sprite->getContentSize().width * 0.5F, 60.0F};
            kite::Vec2 anchor{0.5F, 0.5F};
            // Position and anchor are read before the node goes, so the pop appears exactly where
            // the resting picture was.
            if (block->specialNode) {
                at = block->specialNode->getPosition();
                anchor = block->specialNode->getAnchorPoint();
                block->specialNode->stopAllActions();
                block->specialNode->removeFromParent();
            }
            const std::string folder = "images/game/block_special/" + kind + "/block_" + kind;
            kite::SceneReader::Loaded pop =
                kite::SceneReader::loadWithTimeline(folder + "_pop.csb");
            if (pop.root) {
                pop.root->setAnchorPoint(anchor);
                pop.root->setPosition(at);
                block->sprite->addChild(pop.root);
                if (pop.timeline) {
                    pop.timeline->play(0, false);
                }
                block->specialNode = pop.root;
            }
            if (auto particle = makeEffect(popEffectName(kind))) {
                particle->setAnchorPoint(anchor);
                particle->setPosition(at);
                particle->setAutoRemoveOnFinish(true);
                block->sprite->addChild(particle);
            }
        }
    }
    drawBlockScore();
    matchList.clear();
    if (!lightningList.empty()) {
        makeMovingLightning();
    }
    // Worked out after the bolts, so it uses turnScore as they leave it: 600 with a multiplier of
    // 2 adds 1200 to both sums.
    const int gain = turnScore * scoreMultiplier;
    pendingScore += gain;
    gameData->stageScore += gain;
    bombing = false;
}

}  // namespace quibo
