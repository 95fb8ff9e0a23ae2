// Touching a stage: its start story once, the ranking, and the entry popup with its mission,
// stars and ranking rows; Start asks the server for a bulb.

#include <string>
#include <string_view>

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/gfx/sprite_sheet.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "story/dialog_layer.hpp"
#include "worldmap/map_popups.hpp"
#include "worldmap/world_map_scene.hpp"

namespace quibo {

namespace {

constexpr float kPressScale = 0.8F;
constexpr float kPressSeconds = 0.1F;
constexpr int kMissionCollect = 1;
constexpr int kMissionSheets = 10;
constexpr float kGoalLeft = 280.0F;
constexpr float kGoalStep = 220.0F;
constexpr float kGoalY = 742.0F;
constexpr float kTimesGap = 60.0F;
constexpr float kCountGap = 25.0F;
constexpr float kMissionTextY = 700.0F;
constexpr int kTopPlaces = 3;
constexpr kite::Color4B kPlaceOutline{10, 55, 105, 255};
constexpr int kPlaceOutlineWidth = 4;
constexpr float kRankScoreScale = 0.5F;
constexpr float kTop3FontSize = 40.0F;
constexpr int kRankingTop3 = 0;
constexpr int kRankingNear = 1;

// Builds keys and file names around a number: "MISSION_", 1 and "" give "MISSION_1".
std::string numbered(std::string_view before, int number, std::string_view after) {
    return std::string(before) + std::to_string(number) + std::string(after);
}

// Half a second out and half a second in, so one blink takes a second; it runs until its node
// goes.
kite::Ptr<kite::Action> blinking() {
    return kite::RepeatForever::create(
        kite::Sequence::create(kite::FadeOut::create(0.5), kite::FadeIn::create(0.5)));
}

// The middle in the node's own coordinates, which is where a child must be placed to sit centred
// on it.
kite::Vec2 centreOf(const kite::Node* node) {
    return {node->getContentSize().width / 2.0F, node->getContentSize().height / 2.0F};
}

void hideChild(kite::Node* row, const char* name) {
    if (kite::Node* node = findNode(row, name)) {
        node->setVisible(false);
    }
}

}  // namespace

// Handles the whole touch of a stage button: the press shrinks it, the release restores it, and
// only a release on an open stage goes on to the story or the ranking.
void WorldMapScene::selectStage(kite::Widget* sender, kite::TouchEventType type) {
    if (sender == nullptr) {
        return;
    }
    const int stage = sender->getTag();
    // The tag is used as an index into several per-stage lists below, so a tag outside the stages
    // or without a drawn node is dropped here.
    if (stage < 0 || stage >= kStageCount ||
        static_cast<std::size_t>(stage) >= stageNodes_.size()) {
        return;
    }
    const bool open = gameData_->stageOpen[static_cast<std::size_t>(stage)];
    kite::Node* node = stageNodes_[static_cast<std::size_t>(stage)].get();
    // The stage's picture and its button are separate nodes and must shrink and grow together.
    const auto scaleBoth = [&](float scale) {
        node->runAction(kite::ScaleTo::create(kPressSeconds, scale));
        sender->runAction(kite::ScaleTo::create(kPressSeconds, scale));
    };
    if (type == kite::TouchEventType::Began) {
        if (open) {
            scaleBoth(kPressScale);
        }
        return;
    }
    // Dragging neither restores the size nor selects; the end of the touch decides.
    if (type == kite::TouchEventType::Moved) {
        return;
    }
    // Comes before the check for Ended, so a cancelled touch also gets its full size back.
    if (open) {
        scaleBoth(1.0F);
    }
    if (type != kite::TouchEventType::Ended || !open) {
        return;
    }
    // Keeps a second stage from being touched while the story or the ranking is on its way.
    // Closing the entry popup or the no-bulb notice switches the map on again.
    enableButton(false);
    globals_->playEffect(kMapSelectSound);
    // Set before the story or the ranking opens, because doRanking and drawEnterNode read the
    // stage from here and take no argument.
    gameData_->nowStage = stage;
    // Ten stages make a land: stage index 23 lies in land 2.
    gameData_->nowLand = stage / 10;
    if (gameData_->introSeen[static_cast<std::size_t>(stage)]) {
        doRanking();
    } else {
        openStory(true);
    }
}

void WorldMapScene::openStory(bool intro) {
    kite::Ptr<DialogLayer> dialog = DialogLayer::create(intro, this);
    addChild(dialog, kMapPopupZOrder, kDialogLayerTag);
    dialog->openDialog();
}

void WorldMapScene::doRanking() {
    // The game counts stages from 0, the request from 1: index 0 is asked for as "1".
    const std::string stage = std::to_string(gameData_->nowStage + 1);
    if (!sendAndWait("RANKING", {gameData_->nickname, stage})) {
        // No reply will come: the player still gets the stage, with the rows the map holds.
        kite::log("world map: the ranking could not be asked for; the entry opens without it");
        drawEnterNode();
    }
}

void WorldMapScene::drawEnterNode() {
    // Tells the shared Close handling in selectInPopup that the open popup is the entry and not
    // another map popup.
    entryShown_ = true;
    // Loads the data of nowStage; the talker and the mission below read it through nowStageData.
    gameData_->findStageData();
    if (popupNode_) {
        // Only one popup is held at a time, so one still open goes at once, without its closing
        // animation.
        popupNode_->removeFromParent();
    }
    popupNode_ = loadCentredPopup(kEnterPopupFile, *globals_);
    addChild(popupNode_, kMapPopupZOrder);
    // The opening action grows the popup from nothing, so it must start at zero or it would flash
    // up at full size.
    popupNode_->setScale(0.0F);
    popupNode_->runAction(kite::Sequence::create(gameData_->getPopupOpenAction()));

    kite::Node* sprite = findNode(popupNode_.get(), "sprite");
    if (sprite == nullptr) {
        sprite = popupNode_.get();
    }
    drawEnterTalker(sprite);
    for (const char* name : {"button_Enter_Close", "button_Start"}) {
        if (kite::Widget* button = findWidget(sprite, name)) {
            button->addTouchEventListener(
                [this](kite::Widget* s, kite::TouchEventType t) { selectInPopup(s, t); });
        }
    }
    drawEnterMission(sprite);
    const int now = gameData_->nowStage;
    setNodeText(findNode(sprite, "text_Title"),
                gameData_->text("STAGE") + " " + std::to_string(now + 1));
    // Stages below the cleared count have been finished: with 5 cleared, index 4 offers a retry
    // and index 5 a start.
    const char* startKey = now < gameData_->clearedStages ? "RETRY" : "START";
    setNodeText(findNode(sprite, "button_Start"), "\t" + gameData_->text(startKey));
    if (kite::Node* stars = findNode(sprite, "node_Star")) {
        const int earned = now >= 0 && now < kStageCount
                               ? gameData_->stageStars[static_cast<std::size_t>(now)]
                               : 0;
        const auto& children = stars->getChildren();
        // Only turns stars on, from the first: 2 earned of 3 shows children 0 and 1. The loop also
        // stops at the last child, so too high a count does no harm.
        for (std::size_t i = 0; i < children.size() && static_cast<int>(i) < earned; ++i) {
            children[i]->setVisible(true);
        }
    }
    drawEnterRanking(sprite);
}

// Without stage data the popup keeps the picture and text of its scene file.
void WorldMapScene::drawEnterTalker(kite::Node* sprite) {
    const StageData* stage = gameData_->nowStageData.get();
    if (stage == nullptr) {
        return;
    }
    if (auto* talker = dynamic_cast<kite::Sprite*>(findNode(sprite, "spriteTalker"))) {
        talker->setTexture("images/ui/start_" + stage->startImage + "_0.png");
    }
    kite::Node* balloon = findNode(sprite, "spriteBalloon");
    // Only "en" selects the English line; any other language setting gets titleKr.
    const std::string& talk = globals_->language == "en" ? stage->titleEn : stage->titleKr;
    setNodeText(findNode(balloon, "textTalk"), talk);
}

// A collecting mission gets a row of icon, times sign and count for each goal; other kinds show
// their text alone. The mission text is set in both cases, from the kind's number.
void WorldMapScene::drawEnterMission(kite::Node* sprite) {
    const StageData* stage = gameData_->nowStageData.get();
    kite::Node* missionText = findNode(sprite, "text_Mission");
    const int kind = stage != nullptr ? stage->missionType : 0;
    if (kind == kMissionCollect && stage != nullptr) {
        // The icon names below carry no folder, as they are frames of these sheets; the sheets
        // must be loaded before the first icon is created.
        for (int sheet = 0; sheet < kMissionSheets; ++sheet) {
            kite::loadSpriteSheet(numbered("images/game/mission_block_", sheet, ".plist"));
        }
        // Goals run to the right from here in steps of 220. On a sprite 800 wide the first three
        // icons sit at 120, 340 and 560; the first times sign is at 180 and its number starts at
        // 205.
        const float left = sprite->getContentSize().width / 2.0F - kGoalLeft;
        for (std::size_t i = 0; i < stage->goalBlockKinds.size(); ++i) {
            // The two goal lists may differ in length; a kind without a count shows 0.
            const int count = i < stage->goalBlockCounts.size() ? stage->goalBlockCounts[i] : 0;
            auto icon = kite::Sprite::create(
                numbered("mission_block_" + std::to_string(gameData_->nowLand) + "_",
                         stage->goalBlockKinds[i], ".png"));
            icon->setPosition(left + kGoalStep * static_cast<float>(i), kGoalY);
            sprite->addChild(icon);
            auto times = kite::Sprite::create("images/game/txt_multiple.png");
            times->setPosition(icon->getPositionX() + kTimesGap, icon->getPositionY());
            sprite->addChild(times);
            auto number = kite::LabelAtlas::create(std::to_string(count),
                                                   "images/game/default_num.png", 31, 42, ',');
            number->setAnchorPoint({0.0F, 0.5F});
            number->setPosition(times->getPositionX() + kCountGap, times->getPositionY());
            sprite->addChild(number);
        }
    } else if (missionText != nullptr) {
        // With no icon row to leave room for, the text takes a fixed height of its own.
        missionText->setPositionY(kMissionTextY);
    }
    // Missing stage data counts as kind 0 and so looks up "MISSION_0".
    setNodeText(missionText, gameData_->text(numbered("MISSION_", kind, "")));
}

// Fills both views, the top three and the places near the player, before either is needed; the
// button then only flips which one is visible.
void WorldMapScene::drawEnterRanking(kite::Node* sprite) {
    if (auto* button = dynamic_cast<kite::Button*>(findNode(sprite, "buttonRanking"))) {
        // The tag records the view now shown, while the title names the one a press would bring.
        button->setTag(kRankingTop3);
        button->setTitleText(gameData_->text("MY_RANKING"));
        button->addTouchEventListener(
            [this](kite::Widget* s, kite::TouchEventType t) { selectRanking(s, t); });
    }
    setNodeText(findNode(sprite, "textRanking"), gameData_->text("RANKING"));
    if (kite::Node* top3 = findNode(sprite, "nodeTop3")) {
        const auto& rows = top3->getChildren();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The scene file fixes the number of rows. With 2 ranks for 3 rows the third has its
            // medal and texts hidden; ranks beyond the rows are not shown.
            if (i < top3Ranks_.size()) {
                fillRankRow(rows[i].get(), *top3Ranks_[i]);
            } else {
                for (const char* name : {"spriteMedal", "textName", "textScore"}) {
                    hideChild(rows[i].get(), name);
                }
            }
        }
    }
    if (kite::Node* near = findNode(sprite, "nodeNear")) {
        // The popup opens on the top three, matching the tag set on the button.
        near->setVisible(false);
        const auto& rows = near->getChildren();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i < nearRanks_.size()) {
                fillRankRow(rows[i].get(), *nearRanks_[i]);
                // Only these rows need their place drawn from the data.
                drawRankPlace(rows[i].get(), *nearRanks_[i]);
            } else {
                for (const char* name : {"textRank", "textName", "textScore"}) {
                    hideChild(rows[i].get(), name);
                }
            }
        }
    }
}

void WorldMapScene::fillRankRow(kite::Node* row, const RankData& rank) {
    kite::Node* avatarBG = findNode(row, "spriteAvatarBG");
    if (avatarBG != nullptr) {
        // The player's own row is known by its nickname alone and gets a blinking frame. The frame
        // is added before the avatar, so the avatar is drawn over it.
        if (rank.name == gameData_->nickname) {
            auto frame = kite::Sprite::create("images/title/c_box_sel.png");
            frame->setName("myRankFrame");
            frame->setPosition(centreOf(avatarBG));
            frame->runAction(blinking());
            avatarBG->addChild(frame);
        }
        auto avatar = kite::Sprite::create(numbered("images/title/avatar_", rank.avatar, ".png"));
        avatar->setName("rankAvatar");
        avatar->setPosition(centreOf(avatarBG));
        avatarBG->addChild(avatar);
    }
    setNodeText(findNode(row, "textName"), rank.name);
    if (kite::Node* scoreText = findNode(row, "textScore")) {
        // The text node only marks the spot: it is hidden, and a label of picture digits takes its
        // position in the same row.
        scoreText->setVisible(false);
        auto score = kite::LabelAtlas::create(std::to_string(rank.score),
                                              "images/game/count_num.png", 42, 50, '0');
        score->setName("rankScore");
        score->setAnchorPoint({0.5F, 0.5F});
        score->setScale(kRankScoreScale);
        score->setPosition(scoreText->getPosition());
        row->addChild(score);
    }
}

// Places 1 to 3 get a medal picture where the text stood; any other number, 0 included, is written
// out with an outline.
void WorldMapScene::drawRankPlace(kite::Node* row, const RankData& rank) {
    auto* placeText = dynamic_cast<kite::Text*>(findNode(row, "textRank"));
    if (placeText == nullptr) {
        return;
    }
    if (rank.place >= 1 && rank.place <= kTopPlaces) {
        placeText->setVisible(false);
        auto medal = kite::Sprite::create(numbered("images/ui/rangking_", rank.place, ".png"));
        medal->setName("rankPlace");
        medal->setPosition(placeText->getPosition());
        row->addChild(medal);
        return;
    }
    placeText->setString(std::to_string(rank.place));
    placeText->enableOutline(kPlaceOutline, kPlaceOutlineWidth);
}

// Flips between the two views; a press while the top three show brings the near places, and the
// next one brings the top three back.
void WorldMapScene::selectRanking(kite::Widget* sender, kite::TouchEventType type) {
    auto* button = dynamic_cast<kite::Button*>(sender);
    if (type != kite::TouchEventType::Ended || button == nullptr) {
        return;
    }
    kite::Node* panel = button->getParent();
    kite::Node* near = findNode(panel, "nodeNear");
    kite::Node* top3 = findNode(panel, "nodeTop3");
    // Read before the tag is changed on the next line, since the tag still names the view being
    // left.
    const bool showNear = button->getTag() == kRankingTop3;
    button->setTag(showNear ? kRankingNear : kRankingTop3);
    if (showNear) {
        button->setTitleFontSize(kTop3FontSize);
        button->setTitleText("TOP3");
    } else {
        button->setTitleText(gameData_->text("MY_RANKING"));
    }
    if (near != nullptr) {
        near->setVisible(showNear);
    }
    if (top3 != nullptr) {
        top3->setVisible(!showNear);
    }
}

// One listener for the buttons of several popups and of the map itself; the tag of the sender
// chooses the action.
void WorldMapScene::selectInPopup(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || sender == nullptr) {
        return;
    }
    // Takes the button out at once, so a quick second press cannot repeat the action.
    sender->setEnabled(false);
    switch (sender->getTag()) {
        case TAG_START:
            // The sender alone is not enough: Close must be off too, or the player could shut the
            // popup while the bulb request is waiting for its answer.
            for (const char* name : {"button_Enter_Close", "button_Start"}) {
                if (kite::Widget* button = findWidget(popupNode_.get(), name)) {
                    button->setEnabled(false);
                }
            }
            doUseBulb();
            break;
        case TAG_CLOSE:
            // The entry and the other popups share one Close tag. The entry has its own ending,
            // which may lead on to the game's ending.
            if (entryShown_) {
                closeEntryPopup();
            } else {
                closeMapPopup();
            }
            break;
        case TAG_OPTION:
            enableButton(false);
            drawOption();
            break;
        case TAG_INVENTION:
            globals_->playEffect(kMapSelectSound);
            enableButton(false);
            drawInvention();
            break;
        case TAG_SHOP:
            enableButton(false);
            // The shop opened from here must not keep the choice left by an earlier press on the
            // bulb counter.
            shopBulbTab = false;
            doGetSpecial();
            break;
        case TAG_RETRY:
            selectRetry();
            break;
        case TAG_NEXT_STAGE:
            selectNextStage();
            break;
        case TAG_INVENTION_OK:
            closeInventionGet();
            break;
        case TAG_INVENTION_CLOSE:
            closeInventionDetail();
            break;
        default:
            break;
    }
}

// The entry popup's Close: the popup shrinks away and the map is the player's again.
void WorldMapScene::closeEntryPopup() {
    globals_->playEffect("sound/fx_cancel.mp3");
    entryShown_ = false;
    // A local reference holds the popup while the member is cleared. A popup opened during the
    // closing animation then does not find this one and cut it short.
    kite::Ptr<kite::Node> popup = popupNode_;
    popupNode_ = nullptr;
    closePopup(popup);
    enableButton(true);
    // Closing the last stage's entry after its end story was told still leads to the ending.
    if (gameData_->nowStage == kStageCount - 1 && gameData_->outroSeen[kStageCount - 1]) {
        requestEnding();
    }
}

void WorldMapScene::closePopup(kite::Ptr<kite::Node> popup) {
    if (!popup) {
        return;
    }
    // The list is this function's own copy, so the removal step can be added at its end. The popup
    // stays in the scene until the animation is over and then removes itself.
    std::vector<kite::Ptr<kite::Action>> steps = gameData_->getPopupCloseAction();
    steps.push_back(kite::RemoveSelf::create());
    popup->runAction(kite::Sequence::create(std::move(steps)));
}

// Only a request that could not be sent is handled here; the stage is not started from this
// function.
void WorldMapScene::doUseBulb() {
    if (!sendAndWait("USE_BULB", {gameData_->userId})) {
        // Refused at home (no one logged in): nothing was spent, so nothing can start.
        kite::log("world map: no bulb could be asked for");
        drawNoBulb();
    }
}

// Replaces the entry popup with a notice. The notice is not kept in popupNode_, so its button
// finds it again by walking up the node tree.
void WorldMapScene::drawNoBulb() {
    if (popupNode_) {
        popupNode_->removeFromParent();
        popupNode_ = nullptr;
    }
    // With the entry gone, a later Close must not be taken for the entry's own.
    entryShown_ = false;
    kite::Ptr<kite::Node> notice = loadCentredPopup(kBuyConfirmFile, *globals_);
    notice->setName("noBulbNotice");
    addChild(notice, kMapPopupZOrder);
    kite::Node* background = findNode(notice.get(), "spriteBG");
    setNodeText(findNode(background, "text"), gameData_->text("NO_BULB"));
    setNodeText(findNode(background, "textTitle"), gameData_->text("NOTICE"));
    // The scene file is made for confirming a purchase; a notice needs only its OK button.
    if (kite::Node* close = findNode(background, "buttonClose")) {
        close->setVisible(false);
    }
    if (kite::Widget* confirm = findWidget(background, "buttonConfirm")) {
        setNodeText(confirm, gameData_->text("OK"));
        confirm->addTouchEventListener(
            [this](kite::Widget* s, kite::TouchEventType t) { selectInBuySuccess(s, t); });
    }
    notice->setScale(0.0F);
    notice->runAction(kite::Sequence::create(gameData_->getPopupOpenAction()));
}

void WorldMapScene::selectInBuySuccess(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || sender == nullptr) {
        return;
    }
    sender->setEnabled(false);
    // The map is given back at once, while the popup is still shrinking away.
    enableButton(true);
    globals_->playEffect(kMapSelectSound);
    kite::Node* popup = sender;
    // Climbs from the button to the node added directly to this scene, which is the whole popup.
    // Closing a nearer parent would leave the rest of it on the screen. The null check ends the
    // climb if the button hangs outside the scene.
    while (popup->getParent() != nullptr && popup->getParent() != this) {
        popup = popup->getParent();
    }
    closePopup(kite::Ptr<kite::Node>(popup));
}

}  // namespace quibo
