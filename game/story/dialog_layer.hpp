#pragma once
// The overlay that plays one conversation: a speech balloon slides up from the bottom, the
// speaker's character slides in from the side, each line is typed out, and touches complete
// or advance the lines. The in-stage tutorial uses it without a world map for a single line
// spoken by the tutorial character.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kite/base/ref.hpp"
#include "kite/core/event.hpp"
#include "kite/core/scene.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/scenes/timeline.hpp"
#include "kite/ui/text.hpp"
#include "story/dialog_data.hpp"

namespace quibo {

class Globals;
class GameData;
class WorldMapScene;

inline constexpr int kDialogLayerTag = 444;
inline constexpr float kTypingInterval = 0.05F;
inline constexpr float kTypingDelay = 0.2F;

class DialogLayer : public kite::Layer {
  public:
    // `intro` picks the stage's opening (true) or closing conversation; without a world map
    // the layer serves the tutorial and reads no conversation.
    DialogLayer(bool intro, WorldMapScene* worldMap);
    ~DialogLayer() override;
    static kite::Ptr<DialogLayer> create(bool intro, WorldMapScene* worldMap);

    void loadDialogData(bool intro);
    void openDialog();
    // `speaker` names the speaker's character folder (see `tutorialCharacterFolder`); empty,
    // or a folder without a tutorial picture, is the tutorial guide.
    void openDialogFromTutorial(const std::string& line, const std::string& name,
                                const std::string& speaker = "");
    // The character folder of a tutorial speaker: the English name in lower case, the way the
    // map's conversations name their folders ("Professor" speaks from "professor").
    static std::string tutorialCharacterFolder(std::string_view nameEn);
    // The character scene a tutorial line is told with.
    static std::string tutorialCharacterFile(const std::string& speaker);
    void startDialog();
    void startDialogFromTutorial();
    void textTyping(float dt);
    // Byte offset of character `n`: a byte with its high bit set starts a 3-byte character,
    // any other byte is one. Never past the end of the text, even when it ends in the middle
    // of a character.
    static std::size_t getNthChar_UTF8(std::string_view text, int n);
    // A touch, or the end of typing (no touch): completes the line, else moves on.
    void selectDialog(const kite::Touch* touch);

    bool inputBlocked = false;
    Globals* globals = nullptr;
    GameData* gameData = nullptr;
    std::vector<kite::Ptr<Dialogdata>> dialogList;
    WorldMapScene* worldMap = nullptr;
    kite::Sprite* balloonSprite = nullptr;
    kite::Ptr<kite::Node> balloonNode;
    kite::Node* characterAnchor = nullptr;
    kite::Ptr<kite::Timeline> balloonTimeline;
    kite::Ptr<kite::Node> characterNode;
    kite::Ptr<kite::Node> lipNode;
    kite::Text* nameText = nullptr;
    kite::Text* lineText = nullptr;
    std::string fullLine;
    std::string typedLine;
    int lineIndex = 0;
    int typedCount = 0;
    std::string tutorialLine;
    std::string tutorialName;
    std::string tutorialSpeaker;

  private:
    void drawBalloon();
    void arrangeBalloon(int side);
    void slideBalloonIn(bool fromTutorial);
    void registerTouches();
    // Makes `characterNode` and `lipNode` from a character scene; false when it is unusable.
    bool makeCharacter(const std::string& file, bool silent);
    void placeCharacter(int side);
    void startTyping();
    void completeLine();
    void nextLine();
    void endConversation();
    void showLine(const std::string& text);

    kite::Ptr<kite::Timeline> characterTimeline;
    kite::Ptr<kite::EventListenerTouchOneByOne> touchListener;
};

}  // namespace quibo
