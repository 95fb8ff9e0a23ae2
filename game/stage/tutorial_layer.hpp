#pragma once
// The layer over the stage that shows one tutorial page at a time: a move to make, the skill
// button, or an illustrated story told through the dialog layer.

#include <string>
#include <vector>

#include "kite/base/ref.hpp"
#include "kite/core/scene.hpp"

namespace quibo {

class Globals;
class GameData;
class PuzzleBlock;

class TutorialLayer : public kite::Layer {
  public:
    static kite::Ptr<TutorialLayer> create();
    ~TutorialLayer() override;

    bool init();
    void drawTutorial(int index);
    // The dialog of a story page has ended.
    void closeTutorial();
    int getType() const { return type; }
    PuzzleBlock* getBlockFrom() const { return blockFrom; }
    PuzzleBlock* getBlockTo() const { return blockTo; }
    void removeBalloon();
    void removeHand();

  private:
    Globals* globals = nullptr;
    GameData* gameData = nullptr;
    int index = -1;
    int type = 0;
    PuzzleBlock* blockFrom = nullptr;
    PuzzleBlock* blockTo = nullptr;
    kite::Ptr<kite::Node> balloon;
    kite::Ptr<kite::Node> hand;
    kite::Ptr<kite::Node> popup;
    std::vector<std::string> texturePaths;
};

}  // namespace quibo
