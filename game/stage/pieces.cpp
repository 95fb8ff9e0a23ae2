// Mission pieces reaching the bottom row, the test whether any move is left, and the
// reshuffle when none is.

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/fx/particle_system.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

// Collects pieces that reached row 0 and leaves needRefall telling whether the board has gaps to
// close.
void GameScene::removePiece() {
    bool collected = false;
    for (int column = 0; column < kBoardColumns; ++column) {
        if (!blockAt(column, 0)->isPiece()) {
            continue;
        }
        needRefall = true;
        collected = true;
        kite::log("밑바닥 조각");
        collectPiece(column, 0);
        // Pieces resting directly on a collected one go with it, up to the first other block. With
        // pieces in rows 0, 1 and 3 and a colour in row 2, the piece in row 3 stays.
        for (int row = 1; row < kVisibleRows && blockAt(column, row)->isPiece(); ++row) {
            collectPiece(column, row);
        }
    }
    if (!collected) {
        needRefall = false;
    }
}

void GameScene::collectPiece(int column, int row) {
    PuzzleBlock* block = blockAt(column, row);
    // Slot and type are copied for the callback, since pieceSlot moves on and the block's type is
    // emptied before this method ends.
    const int slot = pieceSlot;
    const int type = block->type;
    if (slot >= 0 && slot < static_cast<int>(pieceSlots.size())) {
        flyCopy(*block, *pieceSlots[static_cast<std::size_t>(slot)],
                [this, slot, type](kite::Node* copy) { countNeedPiece(copy, slot, type); });
    }
    --pieceSlot;
    if (block->sprite) {
        block->sprite->setVisible(false);
    }
    block->type = BLOCK_EMPTY;
}

void GameScene::countNeedPiece(kite::Node* /*node*/, int slot, int type) {
    kite::log("index = %d", slot);
    kite::log("type = %d", type);
    if (slot < 0 || slot >= static_cast<int>(pieceSlots.size()) || missionPanel == nullptr) {
        return;
    }
    const kite::Sprite& slotSprite = *pieceSlots[static_cast<std::size_t>(slot)];
    if (auto burst = makeEffect("images/particle/explosion.plist")) {
        burst->setScale(2.0F);
        burst->setAutoRemoveOnFinish(true);
        const kite::Size size = slotSprite.getContentSize();
        burst->setPosition(size.width * 0.5F, size.height * 0.5F);
        pieceSlots[static_cast<std::size_t>(slot)]->addChild(burst);
    }
    // Type 13 takes mission_piece_3.png. The filled picture is laid over the blank slot, at the
    // same position on the same bar.
    auto piece = frameSprite(formatText("mission_piece_%d.png", type - BLOCK_PIECE_0));
    piece->setPosition(slotSprite.getPosition());
    missionPanel->addChild(piece);
    drawCheckMark(piece->getPosition() + kite::Vec2{60.0F, 0.0F});
    globals->playEffect("sound/check.wav");
}

// `at` is in missionPanel's space. The mark starts unseen at 1.3 times its size and settles to 1
// while fading in.
void GameScene::drawCheckMark(kite::Vec2 at) {
    if (missionPanel == nullptr) {
        return;
    }
    auto check = frameSprite("icon_check.png");
    check->setName("checkMark");
    check->setPosition(at);
    check->setOpacity(0);
    check->setScale(1.3F);
    missionPanel->addChild(check);
    check->runAction(
        kite::Spawn::create(kite::ScaleTo::create(0.3, 1.0F), kite::FadeIn::create(0.3)));
}

// Tries the block against its four neighbours by swapping types alone; the sprites do not move. A
// neighbour that is not a plain colour is skipped.
bool GameScene::tryMoveAt(int column, int row) {
    static constexpr int kNeighbours[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    for (const auto& n : kNeighbours) {
        const int nc = column + n[0];
        const int nr = row + n[1];
        if (!onVisibleBoard(nc, nr)) {
            continue;
        }
        PuzzleBlock* a = blockAt(column, row);
        PuzzleBlock* b = blockAt(nc, nr);
        if (!b->isColor()) {
            continue;
        }
        std::swap(a->type, b->type);
        // State 1 follows a pass that found no line, so only lines through the pair count.
        findConnectedBlocksThrough(column, row, nc, nr);
        // Swapped back before the result is looked at, so the board is unchanged on either way
        // out.
        std::swap(a->type, b->type);
        if (!matchList.empty()) {
            // The lines found belong to a trial swap; left in the lists, they could be taken for a
            // real match.
            matchList.clear();
            rainbowList.clear();
            return true;
        }
    }
    return false;
}

// Returns true as soon as a possible move is found and false when there is none. A glue block
// counts as a move by itself, while pieces and other types above 9 are not tried.
bool GameScene::findNoneConnectedBlocks() {
    for (int row = 0; row < kVisibleRows; ++row) {
        for (int column = 0; column < kBoardColumns; ++column) {
            const int type = typeAt(column, row);
            if (type == BLOCK_HOLE) {
                continue;
            }
            if (type == BLOCK_GLUE) {
                return true;
            }
            if (type <= 9 && tryMoveAt(column, row)) {
                return true;
            }
        }
    }
    return false;
}

void GameScene::resetBlock() {
    comboLevel = 0;
    // The flag is cleared at once, so the notice appears for one reset and then removes itself
    // after fading.
    if (noMoveReset) {
        noMoveReset = false;
        if (kite::Ptr<kite::Node> notice = kite::SceneReader::load("images/ui/nodeNoMove.csb")) {
            notice->setName("nodeNoMove");
            notice->setPosition(globals->winSize.width * 0.5F, globals->winSize.height * 0.5F);
            if (kite::Node* text = findNode(notice.get(), "text")) {
                setNodeText(text, gameData->text("NO_MOVE"));
            }
            addChild(notice, 200);
            notice->runAction(
                kite::Sequence::create(kite::FadeOut::create(1.0), kite::RemoveSelf::create()));
        }
    }
    for (int column = 0; column < kBoardColumns; ++column) {
        for (int row = 0; row < kVisibleRows; ++row) {
            PuzzleBlock* block = blockAt(column, row);
            // Pieces, specials and the rainbow have types above 9 and survive the reshuffle, as do
            // holes.
            if (block->type > 9 || block->type == BLOCK_HOLE) {
                continue;
            }
            if (block->sprite) {
                block->sprite->stopAllActions();
                block->sprite->runAction(kite::FadeOut::create(0.3));
            }
            // The cell is empty at once, while its old picture still fades for 0.3 seconds.
            block->type = BLOCK_EMPTY;
        }
    }
}

}  // namespace quibo
