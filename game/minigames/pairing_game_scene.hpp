#pragma once
// The bonus card game the map offers now and then: twelve cards in three columns, shown face
// up for a moment and then turned down; the player finds the six pairs within the time limit
// (a wrong pair costs three seconds) and wins one random item from one of three boxes. The
// layer is added over the world map and gives the map back when it closes.

#include <cstdint>
#include <string>
#include <vector>

#include "kite/base/ref.hpp"
#include "kite/core/event.hpp"
#include "kite/core/scene.hpp"
#include "kite/gfx/label_atlas.hpp"
#include "kite/gfx/progress_timer.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/ui/button.hpp"
#include "kite/ui/widget.hpp"

namespace quibo {

class Globals;
class GameData;
class TutorialLayer;

inline constexpr const char* kPairingSceneFile = "images/minigame/node_minigame.csb";
inline constexpr const char* kPairingTimebarFile = "images/minigame/timebar.csb";
inline constexpr const char* kPairingBoxOpenFile = "images/minigame/bonusbox_open.csb";
inline constexpr const char* kPairingTutorialKey = "PAIR_TUTORIAL";
inline constexpr int kPairingTimeLimit = 30;
inline constexpr int kPairingPairs = 6;
inline constexpr int kPairingWrongPenalty = 3;
// A card of a pair already found wears this tag and is no longer turned.
inline constexpr int kMatchedCardTag = 55;
inline constexpr int kReadyTag = 99;
inline constexpr int kGoTag = 999;
inline constexpr int kPairingTutorialZ = 30;

class PairingGameScene : public kite::Layer {
  public:
    PairingGameScene();
    ~PairingGameScene() override;
    // Built and laid out with its cards face up; the caller adds it to the map and calls
    // startGame. Null when its scene file cannot be used.
    static kite::Ptr<PairingGameScene> create(int timeLimit = kPairingTimeLimit);
    bool init();

    void initGame();
    void showCard();
    void hideCard();
    void startGame();
    void checkTutorial();
    void drawTutorial();
    void endOfTutorial();
    void drawReadyGo(kite::Node* node, int step);
    void timerSchedule(float elapsed);
    void closeCard(float elapsed);
    void closeThis(float elapsed);
    void openCard(int index);
    void checkCard();
    void changeFirstTexture(kite::Node* card);
    void drawResult(bool success);
    void drawClearBonus(kite::Node* node, bool show);
    void drawBoxOpenAni();
    void doPlusItem(int item);
    void selectGiveUp(kite::Widget* sender, kite::TouchEventType type);

    // A number from the engine's random source, modulo n (the number itself for 0).
    static std::uint32_t myrandom(std::uint32_t n);

    // The card pictures by land and picture number: the first three change with the land.
    static std::string cardPicture(int land, int tag, const char* suffix = "");

    // The game's parts and state, for its own steps and for tests.
    const std::vector<kite::Ptr<kite::Sprite>>& getCards() const { return cards; }
    const std::vector<kite::Ptr<kite::Sprite>>& getBoxes() const { return boxes; }
    kite::Node* getRoot() const { return root; }
    kite::Node* getTimeNode() const { return timeNode; }
    kite::Node* getSuccessNode() const { return successNode; }
    kite::Sprite* getFailSprite() const { return failSprite; }
    kite::Node* getBonusNode() const { return bonusNode; }
    kite::Button* getGiveUpButton() const { return giveUpButton; }
    kite::ProgressTimer* getTimeBar() const { return timeBar.get(); }
    kite::LabelAtlas* getCountLabel() const { return countLabel.get(); }
    TutorialLayer* getTutorialLayer() const { return tutorialLayer.get(); }
    kite::Node* getBoxOpenNode() const { return boxOpenNode.get(); }
    bool isBoxMode() const { return boxMode; }
    bool isOver() const { return over; }
    int getMatchedPairs() const { return matchedPairs; }
    int getFirstCard() const { return firstCard; }
    int getSecondCard() const { return secondCard; }
    int getSecondsLeft() const { return secondsLeft; }
    // The item the box gave; -1 before a box was opened.
    int getPrizeItem() const { return prizeItem; }

    int timeLimit = kPairingTimeLimit;

  private:
    bool findNodes();
    void drawTimeBar();
    void drawCountLabel();
    void hideBoxPhase();
    void startClock(float fromPercent);
    void stopClock();
    void endByTime();
    void showFace(int index, const char* suffix);
    bool onTouchBegan(kite::Touch& touch);
    bool touchBox(kite::Vec2 point);
    int findCard(kite::Vec2 point) const;
    void giveBackMap();
    void enableTouches(bool on);

    Globals* globals = nullptr;
    GameData* gameData = nullptr;
    kite::Ptr<kite::Node> sceneNode;
    std::vector<kite::Ptr<kite::Sprite>> cards;
    // The picture number of each card, in the order of `cards` (a found card's tag is 55).
    std::vector<int> cardFaces;
    std::vector<kite::Ptr<kite::Sprite>> boxes;
    // The nodes that fade in with the boxes.
    std::vector<kite::Ptr<kite::Node>> boxPhaseNodes;
    kite::Node* root = nullptr;
    kite::Node* cardRoot = nullptr;
    kite::Node* timeNode = nullptr;
    kite::Node* successNode = nullptr;
    kite::Sprite* failSprite = nullptr;
    kite::Node* bonusNode = nullptr;
    kite::Button* giveUpButton = nullptr;
    kite::Sprite* timeBarBack = nullptr;
    kite::Ptr<kite::ProgressTimer> timeBar;
    kite::Ptr<kite::LabelAtlas> countLabel;
    kite::Ptr<TutorialLayer> tutorialLayer;
    kite::Ptr<kite::Node> boxOpenNode;
    kite::Ptr<kite::EventListenerTouchOneByOne> touchListener;
    std::vector<int> pendingTutorials;
    bool boxMode = false;
    // Set once the game is decided (won, lost or given up), so a late tick or a late touch
    // cannot end it a second time.
    bool over = false;
    bool closed = false;
    int matchedPairs = 0;
    int firstCard = -1;
    int secondCard = -1;
    int secondsLeft = kPairingTimeLimit;
    int prizeItem = -1;
};

}  // namespace quibo
