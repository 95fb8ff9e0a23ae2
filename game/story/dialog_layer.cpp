/*
 * Plays one conversation from the balloon's entry to the follow-up on the map or in the tutorial.
 * The constructor loads the lines and parks the balloon below the screen; an open call then slides
 * it in, and only on arrival are touches registered and the first line started. Each line builds a
 * speaker, slides it in and types the text by timer. Touches and the typing timer both end in
 * selectDialog, which uses typedLine to choose between completing the line and moving on. With no
 * world map the layer speaks a single tutorial line and then closes the tutorial.
 */
#include "story/dialog_layer.hpp"

#include <cctype>
#include <cstdio>

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/core/director.hpp"
#include "kite/files/files.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "stage/tutorial_layer.hpp"
#include "worldmap/world_map_scene.hpp"

namespace quibo {

namespace {

constexpr const char* kBalloonFile = "images/worldmap/dialog/dialogballoon_0.csb";
constexpr const char* kTutorialCharacterFile = "images/worldmap/dialog/hangreen/tutorial.csb";
// Names the typing timer. startTyping schedules under this key, and completeLine and nextLine
// cancel by it, so all three must use the same one.
constexpr const char* kTypingKey = "textTyping";
// The speaker drawn without a moving mouth.
constexpr const char* kSilentCharacter = "pantryol";
// Serves both as the distance a speaker starts off its place and as the length of the slide back,
// so the two cancel out exactly.
constexpr float kCharacterSlide = 500.0F;
// Side 0 is left and other values count as right; the tutorial speaker uses this one.
constexpr int kRightSide = 1;

// Character "pantryol" with pose "smile" gives "images/worldmap/dialog/pantryol/smile.csb".
std::string characterFile(const Dialogdata& line) {
    return "images/worldmap/dialog/" + line.character + "/" + line.pose + ".csb";
}

}  // namespace

// The stage is looked up before the lines are loaded, because loadDialogData takes the
// conversation's name from nowStageData. Without a map both the lookup and the seen flag are
// skipped, and dialogList stays empty.
DialogLayer::DialogLayer(bool intro, WorldMapScene* map)
    : globals(Globals::getInstance()), gameData(GameData::getInstance()), worldMap(map) {
    if (worldMap != nullptr) {
        gameData->findStageData();
        const int stage = gameData->nowStage;
        if (stage >= 0 && stage < kStageCount) {
            // Seen as soon as it starts, so leaving midway does not replay it.
            (intro ? gameData->introSeen : gameData->outroSeen)[static_cast<std::size_t>(stage)] =
                true;
        }
    }
    loadDialogData(intro);
    drawBalloon();
}

DialogLayer::~DialogLayer() {
    if (characterNode) {
        characterNode->stopAllActions();
    }
}

kite::Ptr<DialogLayer> DialogLayer::create(bool intro, WorldMapScene* map) {
    return kite::make<DialogLayer>(intro, map);
}

// Leaves dialogList empty when there is no map or no stage data; openDialog then ends the
// conversation at once instead of showing a balloon.
void DialogLayer::loadDialogData(bool intro) {
    if (worldMap == nullptr || !gameData->nowStageData) {
        return;
    }
    const std::string& name =
        intro ? gameData->nowStageData->introDialog : gameData->nowStageData->outroDialog;
    loadDialogList("data/dialog/" + name + ".data", dialogList);
}

// Builds the balloon and hides it one balloon height below the bottom origin, where slideBalloonIn
// picks it up. The sprite and text pointers stay null when the scene lacks them, which is why
// their users check them first.
void DialogLayer::drawBalloon() {
    kite::SceneReader::Loaded balloon = kite::SceneReader::loadWithTimeline(kBalloonFile);
    if (!balloon.root) {
        // The lines still play and advance; only the balloon is missing.
        kite::log("dialog balloon %s unusable; the conversation shows without it", kBalloonFile);
        balloonNode = kite::Node::create();
    } else {
        balloonNode = balloon.root;
        balloonTimeline = balloon.timeline;
    }
    balloonSprite = dynamic_cast<kite::Sprite*>(findNode(balloonNode.get(), "spriteTextBalloon"));
    characterAnchor = findNode(balloonNode.get(), "nodeCharacterPosition");
    if (balloonSprite != nullptr) {
        nameText = dynamic_cast<kite::Text*>(findNode(balloonSprite, "textName"));
        lineText = dynamic_cast<kite::Text*>(findNode(balloonSprite, "textText"));
    }
    const float height = balloonSprite != nullptr ? balloonSprite->getContentSize().height : 0.0F;
    balloonNode->setPosition(globals->winSize.width * 0.5F, globals->originSize.y - height);
    addChild(balloonNode, 2);
    if (balloonSprite != nullptr) {
        balloonSprite->setScale(0.5F);
    }
    if (nameText != nullptr) {
        nameText->setString("");
    }
    showLine("");
}

void DialogLayer::showLine(const std::string& text) {
    if (lineText != nullptr) {
        lineText->setString(text);
    }
}

// Mirrors the balloon for the speaker's side. It can be called repeatedly, since the name moves
// only when it is on the wrong half: with width 400, a name at 300 goes to 100 for a right
// speaker, stays there on a second call, and returns to 300 for a left one.
void DialogLayer::arrangeBalloon(int side) {
    if (balloonSprite == nullptr) {
        return;
    }
    const float width = balloonSprite->getContentSize().width;
    const bool left = side == 0;
    balloonSprite->setFlippedX(left);
    if (nameText == nullptr) {
        return;
    }
    const float x = nameText->getPositionX();
    // The name sits on the half away from the speaker.
    if ((!left && x > width * 0.5F) || (left && x < width * 0.5F)) {
        nameText->setPositionX(width - x);
    }
}

void DialogLayer::openDialog() {
    lineIndex = 0;
    if (dialogList.empty()) {
        kite::log("conversation without lines; it ends at once");
        // Removal from the parent may drop the last other reference to this layer, and
        // endConversation still reads its members, so this one keeps it alive until the return.
        kite::Ptr<DialogLayer> keep(this);
        removeFromParent();
        endConversation();
        return;
    }
    arrangeBalloon(dialogList.front()->side);
    slideBalloonIn(false);
}

// Keeps only letters and digits, so "Dr. Kim 2" becomes "drkim2". The casts to unsigned char are
// needed because the character functions are undefined for negative values, which bytes of
// non-ASCII text can be.
std::string DialogLayer::tutorialCharacterFolder(std::string_view nameEn) {
    std::string folder;
    for (const char c : nameEn) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            folder.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return folder;
}

// Falls back to the guide's scene when the speaker is empty or has no tutorial.csb of its own, so
// the returned path is either one found to exist or the fixed default.
std::string DialogLayer::tutorialCharacterFile(const std::string& speaker) {
    if (!speaker.empty()) {
        std::string file = "images/worldmap/dialog/" + speaker + "/tutorial.csb";
        if (kite::Files::instance().exists(file)) {
            return file;
        }
    }
    return kTutorialCharacterFile;
}

// The texts are copied into members because they are used only after the balloon has arrived, when
// the caller's strings may be gone.
void DialogLayer::openDialogFromTutorial(const std::string& line, const std::string& name,
                                         const std::string& speaker) {
    tutorialLine = line;
    tutorialName = name;
    tutorialSpeaker = speaker;
    arrangeBalloon(kRightSide);
    slideBalloonIn(true);
}

// Raises the balloon by its height plus 30 and drops it back 30, so a balloon 200 high goes from
// 200 below the origin to 30 above it and settles on it. The last action starts the conversation,
// so no touch can advance a line before the balloon is in place.
void DialogLayer::slideBalloonIn(bool fromTutorial) {
    auto arrived = [this, fromTutorial]() {
        registerTouches();
        if (balloonTimeline) {
            balloonTimeline->play(0, true);
        }
        if (fromTutorial) {
            startDialogFromTutorial();
        } else {
            startDialog();
        }
    };
    const float height = balloonSprite != nullptr ? balloonSprite->getContentSize().height : 0.0F;
    balloonNode->runAction(kite::Sequence::create(kite::MoveBy::create(0.2, {0.0F, height + 30.0F}),
                                                  kite::MoveBy::create(0.1, {0.0F, -30.0F}),
                                                  kite::CallFunc::create(arrived)));
}

// Registers a single listener, however often it is called. While inputBlocked is set a touch is
// not claimed here; otherwise it is claimed and passed to selectDialog.
void DialogLayer::registerTouches() {
    if (touchListener) {
        return;
    }
    touchListener = kite::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](kite::Touch& touch) {
        if (inputBlocked) {
            return false;
        }
        selectDialog(&touch);
        return true;
    };
    if (kite::Director* director = kite::Director::getInstance()) {
        director->getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener, this);
    }
}

// Replaces the previous speaker. Both characterNode and lipNode are non-null afterwards, even for
// an unusable file, so callers can place the speaker and start typing without looking at the
// result. The new node is not yet attached; the caller adds it to the layer.
bool DialogLayer::makeCharacter(const std::string& file, bool silent) {
    if (characterNode) {
        characterNode->removeFromParent();
    }
    kite::SceneReader::Loaded character = kite::SceneReader::loadWithTimeline(file);
    characterTimeline = character.timeline;
    characterNode = character.root ? character.root : kite::Node::create();
    kite::Node* body = findNode(characterNode.get(), "body");
    kite::Node* face = body != nullptr ? findNode(body, "face") : nullptr;
    // A silent speaker's lip is deliberately not looked up, so the fade runs on an empty node and
    // any drawn mouth stays still.
    kite::Node* lip = face != nullptr && !silent ? findNode(face, "lip") : nullptr;
    if (lip != nullptr) {
        lipNode = kite::Ptr<kite::Node>(lip);
    } else {
        // A speaker without a mouth (or a broken file) still gets something for the mouth's
        // fade to run on, so a line plays the same way.
        lipNode = kite::Node::create();
        (face != nullptr ? face : characterNode.get())->addChild(lipNode);
    }
    if (!character.root) {
        kite::log("character %s unusable; the line plays without the speaker", file.c_str());
    }
    return static_cast<bool>(character.root);
}

// Puts the speaker 500 beyond its edge and slides it back. With an origin of 0 and a width of
// 1280, a right speaker goes from 1780 to 1280 and a left one, mirrored to face the other way,
// from -500 to 0.
void DialogLayer::placeCharacter(int side) {
    const kite::Vec2 origin = globals->originSize;
    const float y =
        origin.y + (characterAnchor != nullptr ? characterAnchor->getPositionY() : 0.0F);
    if (side != 0) {
        characterNode->setPosition(globals->winSize.width - origin.x + kCharacterSlide, y);
    } else {
        characterNode->setScaleX(-1.0F);
        characterNode->setPosition(origin.x - kCharacterSlide, y);
    }
    arrangeBalloon(side);
    // The direction comes from the sign of the start position, so a left speaker slides inwards
    // only while origin.x is below kCharacterSlide.
    const float step = characterNode->getPositionX() < 0.0F ? kCharacterSlide : -kCharacterSlide;
    characterNode->runAction(kite::MoveBy::create(0.2, {step, 0.0F}));
}

// Shows the line at lineIndex; an index outside the list does nothing. The speaker must be made
// before it is placed, and startTyping needs the lipNode that makeCharacter sets.
void DialogLayer::startDialog() {
    if (lineIndex < 0 || lineIndex >= static_cast<int>(dialogList.size())) {
        return;
    }
    // completeLine pauses the balloon's animation when a line is finished, so each new line sets
    // it going again.
    if (balloonTimeline && !balloonTimeline->isPlaying()) {
        balloonTimeline->resume();
    }
    const Dialogdata& line = *dialogList[static_cast<std::size_t>(lineIndex)];
    if (line.itemImage != "-1") {
        kite::log("dialog line %d gives %s", lineIndex, line.itemImage.c_str());
        if (worldMap != nullptr) {
            worldMap->drawItemGet(line);
        }
    }
    makeCharacter(characterFile(line), line.character == kSilentCharacter);
    placeCharacter(line.side);
    // Any language other than "en" gets the Korean name and text.
    const bool english = globals->language == "en";
    if (nameText != nullptr) {
        nameText->setString(english ? line.nameEn : line.nameKr);
    }
    fullLine = english ? line.lineEn : line.lineKr;
    showLine("");
    addChild(characterNode, 1);
    if (characterTimeline) {
        characterTimeline->play(0, true);
    }
    startTyping();
}

void DialogLayer::startDialogFromTutorial() {
    if (balloonTimeline && !balloonTimeline->isPlaying()) {
        balloonTimeline->resume();
    }
    const std::string file = tutorialCharacterFile(tutorialSpeaker);
    // The speaker is silent only when its own scene was found; when the guide stands in for it,
    // the guide's mouth still moves.
    makeCharacter(file, file != kTutorialCharacterFile && tutorialSpeaker == kSilentCharacter);
    placeCharacter(kRightSide);
    if (nameText != nullptr) {
        nameText->setString(tutorialName);
    }
    fullLine = tutorialLine;
    showLine("");
    addChild(characterNode, 1);
    if (characterTimeline) {
        characterTimeline->play(0, false);
    }
    startTyping();
}

// Resets the typing state, then runs the mouth and the text side by side: the lip fades in and out
// until completeLine stops it, while the timer adds one character per step. At 0.05 seconds a
// step, 20 characters take about a second after the initial delay.
void DialogLayer::startTyping() {
    typedLine.clear();
    typedCount = 0;
    lipNode->setVisible(true);
    lipNode->runAction(kite::RepeatForever::create(
        kite::Sequence::create(kite::FadeIn::create(0.5), kite::FadeOut::create(0.5))));
    schedule([this](float dt) { textTyping(dt); }, kTypingInterval, kite::kRepeatForever,
             kTypingDelay, kTypingKey);
}

std::size_t DialogLayer::getNthChar_UTF8(std::string_view text, int n) {
    std::size_t offset = 0;
    for (int i = 0; i < n; ++i) {
        if (offset >= text.size() || text[offset] == '\0') {
            break;
        }
        const auto byte = static_cast<unsigned char>(text[offset]);
        offset += (byte & 0x80U) != 0 ? 3 : 1;
    }
    return offset < text.size() ? offset : text.size();
}

// Appends the bytes between two neighbouring character offsets. For a Korean syllable followed by
// "a", the first step copies bytes 0 to 3 and the second copies byte 3 to 4, so a syllable is not
// shown half finished.
void DialogLayer::textTyping(float /*dt*/) {
    const std::size_t start = getNthChar_UTF8(fullLine, typedCount);
    const std::size_t end = getNthChar_UTF8(fullLine, typedCount + 1);
    if (end > start) {
        typedLine.append(fullLine, start, end - start);
    } else if (typedLine != fullLine) {
        // A zero byte inside the text stops the count there: show the rest at once rather
        // than type for ever.
        typedLine = fullLine;
    }
    showLine(typedLine);
    ++typedCount;
    // The finished line ends its own typing through selectDialog. If input is blocked, that call
    // returns early and the timer keeps running, so later steps try again until it gets through.
    if (typedLine == fullLine) {
        selectDialog(nullptr);
    }
}

// A filled typedLine means typing is under way, so the line is completed; an empty one means
// moving on. The sound belongs to real touches, not to the call that typing makes at its end.
void DialogLayer::selectDialog(const kite::Touch* touch) {
    if (inputBlocked) {
        return;
    }
    if (touch != nullptr) {
        globals->playEffect("sound/fx_select.mp3");
    }
    if (!typedLine.empty()) {
        completeLine();
    } else {
        nextLine();
    }
}

// Clearing typedLine is what makes the next selectDialog advance, so the full text has to be shown
// from fullLine.
void DialogLayer::completeLine() {
    if (lipNode) {
        lipNode->stopAllActions();
        lipNode->setVisible(false);
    }
    if (balloonTimeline) {
        balloonTimeline->pause();
    }
    unschedule(kTypingKey);
    typedCount = 0;
    typedLine.clear();
    showLine(fullLine);
}

// Clears the speaker and advances. With three lines, the index reaches 3 after the last one and
// the conversation ends. The tutorial has one line, so it closes on the first call.
void DialogLayer::nextLine() {
    // An empty line arrives here from its first typing step, with the typing still running.
    unschedule(kTypingKey);
    if (characterNode) {
        characterNode->stopAllActions();
        characterNode->removeAllChildren();
    }
    ++lineIndex;
    // Keeps the layer alive past removeFromParent, as the code after it still uses members.
    kite::Ptr<DialogLayer> keep(this);
    if (worldMap == nullptr) {
        // The parent has to be fetched before the layer is removed, because removal breaks that
        // link.
        auto* tutorial = dynamic_cast<TutorialLayer*>(getParent());
        removeFromParent();
        if (tutorial != nullptr) {
            tutorial->closeTutorial();
        }
        return;
    }
    if (lineIndex >= static_cast<int>(dialogList.size())) {
        removeFromParent();
        endConversation();
        return;
    }
    startDialog();
}

// outroPending, not the constructor's flag, decides what follows. It is cleared before the result
// popup is opened, so a later conversation is not taken for a closing one.
void DialogLayer::endConversation() {
    if (gameData->outroPending) {
        gameData->outroPending = false;
        kite::log("closing story done; the mission result follows");
        if (worldMap != nullptr) {
            worldMap->drawMissionResultPopup(true);
        }
        return;
    }
    kite::log("opening story done; the stage entry follows");
    if (worldMap != nullptr) {
        worldMap->doRanking();
    }
}

}  // namespace quibo
