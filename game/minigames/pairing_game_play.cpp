// The card game while it is played: turning cards, judging a pair, and the clock that a wrong
// pair sets back by three seconds.

#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "minigames/pairing_game_scene.hpp"

namespace quibo {

namespace {

constexpr const char* kTimerKey = "timerSchedule";
constexpr const char* kCloseCardKey = "closeCard";
constexpr const char* kCloseThisKey = "closeThis";
constexpr float kFaceBackSeconds = 1.0F;
constexpr float kWrongPairSeconds = 1.0F;
constexpr float kLostSeconds = 1.5F;

// The bounding box of a node is in its parent's coordinates, so the point goes from root space to
// world space and then into the parent's space. A node without a parent cannot be hit.
bool contains(const kite::Node& node, kite::Vec2 pointInRoot, const kite::Node* root) {
    const kite::Node* parent = node.getParent();
    if (parent == nullptr) {
        return false;
    }
    const kite::Vec2 point = parent->convertToNodeSpace(root->convertToWorldSpace(pointInRoot));
    return node.getBoundingBox().containsPoint(point);
}

// The mark is a child of the card, placed in the card's own coordinates. That lets closeCard clear
// it with removeAllChildren, while a matched card keeps its mark.
void addMark(kite::Sprite& card, const char* picture) {
    auto mark = kite::Sprite::create(picture);
    const kite::Size size = card.getContentSize();
    mark->setPosition(size.width * 0.5F, size.height * 0.5F);
    card.addChild(mark);
}

}  // namespace

// While the boxes are shown a touch can only choose a box. Otherwise the first touch picks a card,
// a second touch on the same card is ignored, and a touch on another card completes the pair and
// has it judged at once.
bool PairingGameScene::onTouchBegan(kite::Touch& touch) {
    if (over) {
        return false;
    }
    const kite::Vec2 point = root->convertToNodeSpace(touch.getLocation());
    if (boxMode) {
        return touchBox(point);
    }
    const int index = findCard(point);
    if (index < 0) {
        return false;
    }
    if (firstCard == -1) {
        firstCard = index;
    } else if (index == firstCard) {
        return false;
    } else {
        // Touches stay off while the pair is judged, so no third card can be turned. A match turns
        // them on again in checkCard, a wrong pair only in closeCard a second later.
        enableTouches(false);
        secondCard = index;
    }
    openCard(index);
    if (secondCard != -1) {
        checkCard();
    }
    return true;
}

// It makes no difference which box is hit, as the prize is drawn in drawBoxOpenAni.
bool PairingGameScene::touchBox(kite::Vec2 point) {
    for (const kite::Ptr<kite::Sprite>& box : boxes) {
        if (contains(*box, point, root)) {
            enableTouches(false);
            drawBoxOpenAni();
            return true;
        }
    }
    return false;
}

int PairingGameScene::findCard(kite::Vec2 point) const {
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const kite::Sprite& card = *cards[i];
        if (card.getTag() != kMatchedCardTag && card.isVisible() && contains(card, point, root)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void PairingGameScene::openCard(int index) {
    showFace(index, "");
}

// Needs both picks set to valid indexes. A match frees the picks at once; a wrong pair keeps them,
// because closeCard still needs to know which two cards to turn back.
void PairingGameScene::checkCard() {
    kite::Sprite& first = *cards[static_cast<std::size_t>(firstCard)];
    kite::Sprite& second = *cards[static_cast<std::size_t>(secondCard)];
    const int firstFace = cardFaces[static_cast<std::size_t>(firstCard)];
    const int secondFace = cardFaces[static_cast<std::size_t>(secondCard)];
    if (firstFace == secondFace) {
        globals->playEffect("sound/fx_minigame_ok.mp3");
        for (kite::Sprite* card : {&first, &second}) {
            card->setTexture(cardPicture(gameData->nowLand, firstFace, "_o"));
            // The "_o" picture is shown for one second, then changeFirstTexture puts the plain
            // face back.
            card->runAction(kite::Sequence::create(
                kite::DelayTime::create(kFaceBackSeconds),
                kite::CallFuncN::create([this](kite::Node* n) { changeFirstTexture(n); })));
            addMark(*card, "images/minigame/o.png");
            // This overwrites the picture number the tag held, which is why faces are compared
            // through cardFaces. It also makes findCard skip the card.
            card->setTag(kMatchedCardTag);
        }
        firstCard = -1;
        secondCard = -1;
        ++matchedPairs;
        if (matchedPairs == kPairingPairs) {
            stopClock();
            drawResult(true);
        } else {
            enableTouches(true);
        }
        return;
    }
    globals->playEffect("sound/fx_minigame_oops.mp3");
    showFace(firstCard, "_x");
    showFace(secondCard, "_x");
    addMark(first, "images/minigame/x.png");
    addMark(second, "images/minigame/x.png");
    secondsLeft -= kPairingWrongPenalty;
    // The bar's action was made for the old remaining time, so the clock is stopped and started
    // anew with the shorter one.
    stopClock();
    if (secondsLeft < 1) {
        // The penalty used up the clock: the game ends now, once.
        secondsLeft = 0;
        if (timeBar) {
            timeBar->setPercentage(0.0F);
        }
        // With zero seconds left this call goes straight to endByTime and also writes the zero
        // into the label.
        timerSchedule(0.0F);
        return;
    }
    // The bar loses the same share as the clock. With a limit of 30 and 20 seconds left, the bar
    // stands near 66.7 percent; the penalty takes 3 / 30, or 10 points, and the bar then runs from
    // 56.7 to 0 in 17 seconds.
    const float penalty = static_cast<float>(kPairingWrongPenalty) / static_cast<float>(timeLimit);
    const float shown = timeBar ? timeBar->getPercentage() : 100.0F;
    startClock(shown - penalty * 100.0F);
    scheduleOnce([this](float dt) { closeCard(dt); }, kWrongPairSeconds, kCloseCardKey);
}

void PairingGameScene::changeFirstTexture(kite::Node* card) {
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (cards[i].get() == card) {
            showFace(static_cast<int>(i), "");
        }
    }
}

// Touches stay as they are if the game was decided in the meantime. The picks are cleared last,
// since the loop reads them.
void PairingGameScene::closeCard(float /*elapsed*/) {
    if (!over) {
        enableTouches(true);
    }
    for (int index : {firstCard, secondCard}) {
        if (index < 0) {
            continue;
        }
        kite::Sprite& card = *cards[static_cast<std::size_t>(index)];
        card.removeAllChildren();
        card.setTexture("images/minigame/card_back.png");
    }
    firstCard = -1;
    secondCard = -1;
}

// The caller sets secondsLeft first, because it is the time the bar takes to run from fromPercent
// to empty. The count itself is driven separately, by a tick each second.
void PairingGameScene::startClock(float fromPercent) {
    if (timeNode != nullptr) {
        if (kite::Ptr<kite::Timeline> clock =
                kite::SceneReader::loadTimeline(kPairingTimebarFile)) {
            timeNode->runAction(clock);
            clock->play(0, true);
        }
    }
    schedule([this](float dt) { timerSchedule(dt); }, 1.0F, kTimerKey);
    if (timeBar) {
        timeBar->runAction(
            kite::ProgressFromTo::create(static_cast<double>(secondsLeft), fromPercent, 0.0F));
    }
}

// The bar keeps the percentage it had reached, and checkCard reads that value after this call.
void PairingGameScene::stopClock() {
    if (timeNode != nullptr) {
        timeNode->stopAllActions();
    }
    if (timeBar) {
        timeBar->stopAllActions();
    }
    unschedule(kTimerKey);
}

void PairingGameScene::timerSchedule(float /*elapsed*/) {
    const int before = secondsLeft;
    --secondsLeft;
    // The test uses the value before the decrement, so zero stays on display for one tick: with 1
    // left, this tick shows 0 and the next one ends the game.
    if (before <= 0) {
        endByTime();
    }
    if (countLabel) {
        countLabel->setString(std::to_string(secondsLeft));
    }
}

void PairingGameScene::endByTime() {
    enableTouches(false);
    // The tick has already counted down to -1; setting 0 here makes the label show 0 when
    // timerSchedule goes on. If the game is already decided, only the clock and the touches are
    // stopped.
    secondsLeft = 0;
    stopClock();
    if (over) {
        return;
    }
    over = true;
    if (giveUpButton != nullptr) {
        giveUpButton->setEnabled(false);
    }
    if (failSprite != nullptr) {
        failSprite->setVisible(true);
    }
    globals->playEffect("sound/fx_mission_fail.mp3");
    scheduleOnce([this](float dt) { closeThis(dt); }, kLostSeconds, kCloseThisKey);
}

}  // namespace quibo
