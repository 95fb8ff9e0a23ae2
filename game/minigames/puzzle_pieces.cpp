// Dragging a jigsaw piece: it rises while held, stays inside the frame, snaps into its place
// when it comes near enough (and is fixed there), and slides back home when let go elsewhere.

#include <cmath>

#include "app/globals.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/core/director.hpp"
#include "minigames/puzzle_game_scene.hpp"

namespace quibo {

namespace {

constexpr int kRestingZ = 1;
constexpr int kHeldZ = 2;
constexpr int kPlacedZ = 0;
constexpr float kSnapSeconds = 0.1F;
constexpr float kHomeSeconds = 0.3F;

}  // namespace

bool PuzzleGameScene::onPieceBegan(kite::Sprite* piece, kite::Touch& touch) {
    const kite::Vec2 point = piece->convertToNodeSpace(touch.getLocation());
    const kite::Size size = piece->getContentSize();
    if (!kite::Rect{0.0F, 0.0F, size.width, size.height}.containsPoint(point)) {
        return false;
    }
    piece->setLocalZOrder(kHeldZ);
    grabOffset = piece->getPosition() - root->convertToNodeSpace(touch.getLocation());
    return true;
}

void PuzzleGameScene::onPieceMoved(kite::Sprite* piece, kite::Touch& touch) {
    // The piece goes where the finger's movement since it was taken puts it; stopped by the
    // frame, it waits there until the finger comes back rather than taking the overshoot along.
    piece->setPosition(root->convertToNodeSpace(touch.getLocation()) + grabOffset);
    keepInsideRoot(piece);
    if (!checkPiece(piece)) {
        return;
    }
    const auto number = static_cast<std::size_t>(piece->getTag());
    piece->runAction(kite::MoveTo::create(kSnapSeconds, pieceTargets[number]));
    // The piece is fixed: its listener goes, and with it the release that would send it home.
    if (kite::Director* director = kite::Director::getInstance()) {
        director->getEventDispatcher().removeEventListener(listeners[number].get());
    }
}

void PuzzleGameScene::onPieceEnded(kite::Sprite* piece) {
    const auto number = static_cast<std::size_t>(piece->getTag());
    if (!listeners[number]->isRegistered()) {
        return;
    }
    piece->setLocalZOrder(kRestingZ);
    piece->runAction(kite::MoveTo::create(kHomeSeconds, pieceHomes[number]));
}

void PuzzleGameScene::keepInsideRoot(kite::Sprite* piece) {
    const kite::Size bounds = root->getContentSize();
    const float halfWidth = piece->getContentSize().width * 0.5F;
    const float halfHeight = piece->getContentSize().height * 0.5F;
    kite::Vec2 at = piece->getPosition();
    if (at.x - halfWidth < 0.0F) {
        at.x = halfWidth;
    } else if (at.x + halfWidth > bounds.width) {
        at.x = bounds.width - halfWidth;
    }
    if (at.y - halfHeight < 0.0F) {
        at.y = halfHeight;
    } else if (at.y + halfHeight > bounds.height) {
        at.y = bounds.height - halfHeight;
    }
    piece->setPosition(at);
}

bool PuzzleGameScene::checkPiece(kite::Sprite* piece) {
    const kite::Vec2 target = pieceTargets[static_cast<std::size_t>(piece->getTag())];
    const kite::Vec2 at = piece->getPosition();
    if (std::fabs(target.x - at.x) >= kPuzzleSnapDistance ||
        std::fabs(target.y - at.y) >= kPuzzleSnapDistance) {
        return false;
    }
    globals->playEffect("sound/fx_puzzle_matching.mp3");
    piece->setLocalZOrder(kPlacedZ);
    ++placedCount;
    if (placedCount == static_cast<int>(pieces.size())) {
        if (inventionFrame != nullptr) {
            inventionFrame->setVisible(true);
        }
        if (button != nullptr) {
            button->setVisible(true);
        }
    }
    return true;
}

}  // namespace quibo
