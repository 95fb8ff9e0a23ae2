#pragma once
// The invention jigsaw that stands before each new land: four pieces of the land's picture
// lie along the bottom of a frame and are dragged onto their places; one that comes within
// 40 units snaps in and stays, one let go elsewhere slides back. When all four are in, the
// button reveals the land's invention and then hands control back to the map, which opens
// the next land. The map adds the layer over itself.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kite/base/math.hpp"
#include "kite/base/ref.hpp"
#include "kite/core/event.hpp"
#include "kite/core/scene.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/ui/button.hpp"
#include "kite/ui/widget.hpp"

namespace quibo {

class Globals;
class GameData;

inline constexpr const char* kPuzzleSceneFile = "images/puzzlegame/node_puzzle.csb";
inline constexpr const char* kPuzzlePieceFormat = "images/puzzlegame/piece/p_land%d_%d.png";
inline constexpr int kPuzzlePieces = 4;
// How near its place a piece must come to snap in, in the frame's units.
inline constexpr float kPuzzleSnapDistance = 40.0F;
inline constexpr int kPuzzleZOrder = 101;

class PuzzleGameScene : public kite::Layer {
  public:
    PuzzleGameScene(const std::array<kite::Vec2, kPuzzlePieces>& targets,
                    const std::array<kite::Vec2, kPuzzlePieces>& slots);
    ~PuzzleGameScene() override;
    // Built for the current land (nowLand), pieces shuffled onto their starting places.
    // Null when its scene file cannot be used.
    static kite::Ptr<PuzzleGameScene> create();
    bool init();

    void initGame();
    // True when the piece has come near enough and is now in place.
    bool checkPiece(kite::Sprite* piece);
    void selectButton(kite::Widget* sender, kite::TouchEventType type);

    // A number from the engine's random source, modulo n (the number itself for 0).
    static std::uint32_t shuffleArray(std::uint32_t n);
    static std::string piecePicture(int land, int piece);

    // The parts, for its own steps and for tests.
    const std::array<kite::Vec2, kPuzzlePieces>& getPieceTargets() const { return pieceTargets; }
    const std::array<kite::Vec2, kPuzzlePieces>& getStartSlots() const { return startSlots; }
    const std::array<kite::Vec2, kPuzzlePieces>& getPieceHomes() const { return pieceHomes; }
    const std::vector<kite::Ptr<kite::Sprite>>& getPieces() const { return pieces; }
    kite::Node* getRoot() const { return root; }
    kite::Node* getInventionFrame() const { return inventionFrame; }
    kite::Button* getButton() const { return button; }
    int getPlacedCount() const { return placedCount; }
    bool isRevealed() const { return revealed; }

  private:
    bool findNodes();
    void drawInvention();
    void drawPieces();
    void shufflePieces();
    bool onPieceBegan(kite::Sprite* piece, kite::Touch& touch);
    void onPieceMoved(kite::Sprite* piece, kite::Touch& touch);
    void onPieceEnded(kite::Sprite* piece);
    void keepInsideRoot(kite::Sprite* piece);
    void revealInvention();
    void finish();

    std::array<kite::Vec2, kPuzzlePieces> pieceTargets;
    std::array<kite::Vec2, kPuzzlePieces> startSlots;
    std::vector<kite::Ptr<kite::Sprite>> pieces;
    std::array<kite::Vec2, kPuzzlePieces> pieceHomes{};
    Globals* globals = nullptr;
    GameData* gameData = nullptr;
    kite::Ptr<kite::Node> sceneNode;
    kite::Node* root = nullptr;
    kite::Node* inventionFrame = nullptr;
    kite::Button* button = nullptr;
    std::vector<kite::Ptr<kite::EventListenerTouchOneByOne>> listeners;
    // Where the held piece sits from the finger, so it follows the finger and never runs ahead
    // of it after the frame's edge has stopped it.
    kite::Vec2 grabOffset{};
    int placedCount = 0;
    bool revealed = false;
    bool finished = false;
};

}  // namespace quibo
