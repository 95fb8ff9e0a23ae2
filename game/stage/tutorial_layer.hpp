#pragma once
// The layer over the stage that shows one tutorial page at a time: a move to make, the skill
// button, or an illustrated story told through the dialog layer.

#include <functional>
#include <string>
#include <vector>

#include "kite/base/ref.hpp"
#include "kite/core/scene.hpp"

namespace quibo {

class Globals;
class GameData;
class GameScene;
class PuzzleBlock;
class TutorialData;

inline constexpr int kTutorialLayerZ = 31;

class TutorialLayer : public kite::Layer {
  public:
    // `stage` is the stage the page belongs to (not owned); null for the card pairing game.
    static kite::Ptr<TutorialLayer> create(GameScene* stage = nullptr);
    ~TutorialLayer() override;

    bool init();
    // False when the page cannot be shown (no such record, an unknown kind, or a move page on
    // a board without a move): the caller ends the tutorial instead of waiting for ever.
    bool drawTutorial(int index);
    // The dialog of a story page has ended.
    void closeTutorial();
    int getType() const { return type; }
    PuzzleBlock* getBlockFrom() const { return blockFrom; }
    PuzzleBlock* getBlockTo() const { return blockTo; }
    void removeBalloon();
    void removeHand();

    // What the card pairing game does when one of its pages has closed.
    void setPairingTutorialEnd(std::function<void()> ended) { pairingEnded = std::move(ended); }

    kite::Node* getBalloon() const { return balloon.get(); }
    kite::Node* getHand() const { return hand.get(); }
    kite::Node* getPopup() const { return popup.get(); }
    const std::vector<std::string>& getTexturePaths() const { return texturePaths; }

  private:
    bool drawMovePage(const std::string& text);
    void drawSkillPage(const std::string& text);
    void drawPicturePage(const TutorialData& record, const std::string& title);
    void drawDialog(const std::string& text, const std::string& name, const std::string& speakerEn);
    kite::Ptr<kite::Node> makeBalloon(const std::string& text);
    kite::Ptr<kite::Node> makeHand();
    // A point of the stage's own space in this layer's space.
    kite::Vec2 fromStage(kite::Vec2 point) const;
    void pageClosed();

    Globals* globals = nullptr;
    GameData* gameData = nullptr;
    GameScene* stage = nullptr;
    int index = -1;
    int type = 0;
    PuzzleBlock* blockFrom = nullptr;
    PuzzleBlock* blockTo = nullptr;
    kite::Ptr<kite::Node> balloon;
    kite::Ptr<kite::Node> hand;
    kite::Ptr<kite::Node> popup;
    std::vector<std::string> texturePaths;
    std::function<void()> pairingEnded;
    bool closing = false;
};

}  // namespace quibo
