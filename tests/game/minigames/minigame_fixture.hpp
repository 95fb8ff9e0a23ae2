#pragma once
// The mini-games headless over the world map on the baked tree: the card game or the jigsaw
// added to the map as the map adds them, cards and pieces found by what they show, and
// touches given at their places.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kite/core/texture.hpp"
#include "kite/files/missing_assets.hpp"
#include "minigames/pairing_game_scene.hpp"
#include "minigames/puzzle_game_scene.hpp"
#include "worldmap/map_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {

// The card game shows its cards face up for 0.5 s, "ready" for 2 s and "go" for 1 s.
inline constexpr float kCardsShownSeconds = 3.5F;

class MiniGameTest : public MapTest {
  protected:
    // The card game on the map of `land`, started; the tutorial page is behind the player
    // unless the test wants it.
    PairingGameScene& openPairing(int land = 0, bool tutorialSeen = true) {
        WorldMapScene& shown = openMap();
        if (tutorialSeen) {
            Globals::getInstance()->savePairTutorial();
        }
        data().nowLand = land;
        shown.enableButton(false);
        kite::Ptr<PairingGameScene> game = PairingGameScene::create();
        EXPECT_NE(game, nullptr);
        pairing = game;
        shown.addChild(game, kPuzzleZOrder);
        game->startGame();
        return *game;
    }
    // Until the cards are turned down and the clock runs.
    void untilPlaying() {
        stepSeconds(kCardsShownSeconds);
        driver().step();
    }

    // The index in the game's list of a card showing `face` other than `other`.
    int cardOf(int face, int other = -1) const {
        const auto& cards = pairing->getCards();
        for (std::size_t i = 0; i < cards.size(); ++i) {
            if (cards[i]->getTag() == face && static_cast<int>(i) != other) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    void tapCard(int index) {
        ASSERT_GE(index, 0);
        tap(pairing->getCards()[static_cast<std::size_t>(index)].get());
    }
    void findPair(int face) {
        const int first = cardOf(face);
        tapCard(first);
        tapCard(cardOf(face, first));
    }
    // Two cards that do not belong together.
    void makeWrongPair() {
        int a = -1;
        int b = -1;
        for (int face = 0; face < kPairingPairs && b < 0; ++face) {
            if (cardOf(face) >= 0) {
                (a < 0 ? a : b) = cardOf(face);
            }
        }
        tapCard(a);
        tapCard(b);
    }
    void winCards() {
        for (int face = 0; face < kPairingPairs; ++face) {
            findPair(face);
        }
    }
    static std::string pictureOf(const kite::Sprite& sprite) {
        return sprite.getTexture() ? sprite.getTexture()->getKey() : std::string();
    }
    bool pairingClosed() const { return pairing->getParent() == nullptr; }

    // The jigsaw on the map of `land`, as the lock's handler adds it.
    PuzzleGameScene& openPuzzle(int land = 0) {
        WorldMapScene& shown = openMap();
        data().nowLand = land;
        data().nowStage = land * 10 + 9;
        shown.enableButton(false);
        kite::Ptr<PuzzleGameScene> game = PuzzleGameScene::create();
        EXPECT_NE(game, nullptr);
        puzzle = game;
        shown.addChild(game, kPuzzleZOrder);
        driver().step();
        return *game;
    }
    kite::Sprite& piece(int number) const {
        for (const auto& p : puzzle->getPieces()) {
            if (p->getTag() == number) {
                return *p;
            }
        }
        throw std::logic_error("no such piece");
    }
    kite::Vec2 worldOf(kite::Vec2 inRoot) const {
        return puzzle->getRoot()->convertToWorldSpace(inRoot);
    }
    // Presses the piece at its centre and drags it (in frame units) first to a spot clear of
    // every place and then to `to`, holding it there; the caller releases.
    void holdAt(int number, kite::Vec2 to) {
        kite::Sprite& held = piece(number);
        heldAt = worldOf(held.getPosition());
        driver().press(heldAt);
        driver().step();
        for (const kite::Vec2 spot : {kite::Vec2{570.0F, 250.0F}, to}) {
            // The finger moves as far as the piece must; the frame's edge may hold the piece
            // back on the way, so each move is measured from where the piece is.
            heldAt = heldAt + (spot - held.getPosition());
            driver().move(heldAt);
            driver().step();
        }
    }
    void release() {
        driver().release(heldAt);
        driver().step();
    }
    // Drags the piece so that it ends `offset` away from its place, and lets it go.
    void dropNear(int number, kite::Vec2 offset) {
        const kite::Vec2 target = puzzle->getPieceTargets()[static_cast<std::size_t>(number)];
        holdAt(number, target + offset);
        release();
    }

    kite::Ptr<PairingGameScene> pairing;
    kite::Ptr<PuzzleGameScene> puzzle;
    kite::Vec2 heldAt;
};

}  // namespace quibo::testing

#endif
