// The stage record becomes the mission panel, the limits and the special-block schedule.

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/gfx/sprite_sheet.hpp"
#include "stage/game_scene.hpp"
#include "stage/mission_layout.hpp"

namespace quibo {

namespace {

kite::Ptr<kite::LabelAtlas> countLabel(const std::string& text) {
    return kite::LabelAtlas::create(text, "images/game/count_num.png", 42, 50, '0');
}

// The 31 here is the digit width behind kMissionCountWidth (2 x 31 = 62), so another font picture
// needs that constant changed with it.
kite::Ptr<kite::LabelAtlas> smallLabel(const std::string& text) {
    return kite::LabelAtlas::create(text, "images/game/default_num.png", 31, 42, ',');
}

// Pictures on the bar keep to this share of its face, clear of the rim above and below.
constexpr float kPictureShare = 0.8F;
// The goal in words sits this far above the bar.
constexpr float kGoalGap = 58.0F;

// Shrinks a picture that is too tall and never enlarges one. On a bar 100 high the face is 90 and
// the limit 72, so a picture 96 high gets scale 0.75. Callers that need the drawn width must read
// it after this call.
void fitHeight(kite::Node& picture, const MissionRoom& room) {
    const float height = picture.getContentSize().height;
    if (room.faceHeight > 0.0F && height > room.faceHeight * kPictureShare) {
        picture.setScale(room.faceHeight * kPictureShare / height);
    }
}

}  // namespace

// Loads the stage record first, because the drawing below reads its limits and goals.
// drawMissionPanel has to come before the mission switch: it sets missionPanel, which the mission
// drawing methods use without a null test.
void GameScene::initGame() {
    gameData->findStageData();
    stage = gameData->nowStageData;
    if (!stage) {
        // A missing stage table must not take the program down: an endless free board.
        kite::log("no stage record for stage %d; playing a free board", gameData->nowStage);
        // In the limits -1 means none: drawMissionPanel then shows the goal bar without a moves
        // count, and drawTimeGauge draws nothing.
        stage = kite::make<StageData>();
        stage->missionType = -1;
        stage->timeLimit = -1;
        stage->moveLimit = -1;
    }
    // The order follows the block types from BLOCK_TOGGLE (21) to BLOCK_LIGHTNING (25), so a new
    // schedule must keep its place in that row.
    specialSchedule = {stage->toggleSchedule, stage->glueSchedule, stage->rainbowSchedule,
                       stage->pantryolSchedule, stage->lightningSchedule};
    missionType = stage->missionType;
    timeLimit = stage->timeLimit;
    comboGoal = stage->comboGoal;
    pieceGoal = stage->pieceGoal;
    goalBlockKinds = stage->goalBlockKinds;

    scoreLabel = countLabel("0");
    // Anchored at its right edge, the score grows to the left as digits are added and stays clear
    // of x 830.
    scoreLabel->setAnchorPoint({1.0F, 0.5F});
    scoreLabel->setPosition(830.0F, 198.0F);
    if (spriteTop != nullptr) {
        spriteTop->addChild(scoreLabel);
    }
    drawMissionPanel();
    drawTimeGauge();
    // nowStage counts from 0, so stage 0 is shown as 1.
    stageLabel = smallLabel(formatText("%d", gameData->nowStage + 1));
    stageLabel->setPosition(123.0F, 175.0F);
    if (spriteTop != nullptr) {
        spriteTop->addChild(stageLabel);
    }
    switch (missionType) {
        case MISSION_PIECE:
            drawPieceMission();
            break;
        case MISSION_COLLECT:
            drawBlockMission();
            break;
        case MISSION_SKILL:
            // skillLeft, like comboLeft below, is the live count that missionWon tests for 0; the
            // label only displays it.
            skillLeft = stage->skillGoal;
            drawCounterMission("txt_skill_nor.png", "txt_skill_on.png", skillLeft);
            break;
        case MISSION_COMBO:
            comboLeft = comboGoal;
            drawCounterMission("txt_combo_nor.png", "txt_combo_on.png", comboLeft);
            break;
        default:
            break;
    }
    drawMissionGoal();
}

void GameScene::drawMissionGoal() {
    // Missions outside the known range have no goal text. A bar whose parent is this layer is the
    // plain node made by drawMissionPanel, which has no picture to put a plate above.
    if (missionType < MISSION_PIECE || missionType > MISSION_COMBO || missionPanel == nullptr ||
        missionPanel->getParent() == nullptr || missionPanel->getParent() == this) {
        return;
    }
    const kite::Size bar = missionPanel->getContentSize();
    kite::Ptr<kite::Node> goal =
        makeMissionGoal(gameData->text(formatText("MISSION_%d", missionType)), bar.width);
    const kite::Vec2 middle = missionPanel->getPosition();
    // Works in the space of the bar's parent, which also receives the plate. A bar at y 500, 90
    // high and anchored at 0.5, has its top at 545, so the plate goes to y 603.
    const float top = middle.y + bar.height * (1.0F - missionPanel->getAnchorPoint().y);
    goal->setPosition(middle.x, top + kGoalGap);
    // Under the bar's own effects (the move-plus numbers rise over it).
    missionPanel->getParent()->addChild(goal, -1);
}

// Picks the bar for the rest of the stage: the goal bar when there is no move limit, the moves bar
// otherwise. Either may be absent from the layout, yet missionPanel is never null when this
// returns.
void GameScene::drawMissionPanel() {
    kite::Node* movesPanel = findNode(rootNode.get(), "spriteMissionBG_0");
    kite::Node* goalPanel = findNode(rootNode.get(), "spriteMissionBG_1");
    missionPanel = movesPanel;
    movesLeft = stage->moveLimit;
    if (movesLeft == -1) {
        if (movesPanel != nullptr) {
            movesPanel->setVisible(false);
        }
        if (goalPanel != nullptr) {
            goalPanel->setVisible(true);
            if (kite::Node* caption = findNode(goalPanel, "textGoal")) {
                setNodeText(caption, gameData->text("GOAL"));
            }
        }
        missionPanel = goalPanel;
    } else {
        if (movesPanel != nullptr) {
            if (kite::Node* caption = findNode(movesPanel, "textMove")) {
                setNodeText(caption, gameData->text("MOVE"));
            }
        }
        movesLabel = countLabel(formatText("%d", movesLeft));
        // The right edge stays at 257 however many digits the count has. captionEdge measures this
        // label, so it must be on the bar before missionRoom is called.
        movesLabel->setAnchorPoint({1.0F, 0.5F});
        movesLabel->setPosition(257.0F, 42.0F);
        if (movesPanel != nullptr) {
            movesPanel->addChild(movesLabel);
        }
    }
    if (missionPanel == nullptr) {
        // Without the layout the counters still exist, held by a node of the layer itself.
        auto stand = kite::Node::create();
        stand->setName("missionPanelStandIn");
        addChild(stand);
        missionPanel = stand.get();
        // A moves count that found no bar above has no parent yet and is taken in here.
        if (movesLabel && movesLabel->getParent() == nullptr) {
            missionPanel->addChild(movesLabel);
        }
    }
}

void GameScene::drawTimeGauge() {
    // timeGauge stays unset in a stage without a time limit; startTimeLimit and checkTimeWarning
    // test for that.
    if (timeLimit == -1) {
        return;
    }
    auto back = frameSprite("time_gage_bg.png");
    const float topY = spriteTop != nullptr ? spriteTop->getPositionY() : 0.0F;
    back->setPosition(globals->winSize.width * 0.5F, topY - 35.0F);
    // The gauge's y is taken from spriteTop, so it goes to the same parent, where that y means the
    // same height.
    kite::Node* parent = spriteTop != nullptr && spriteTop->getParent() != nullptr
                             ? spriteTop->getParent()
                             : static_cast<kite::Node*>(this);
    parent->addChild(back, 13);
    timeGauge = kite::ProgressTimer::create(frameSprite("time_gage_bar.png"));
    timeGauge->setColor({255, 0, 162});
    timeGauge->setPercentage(100.0F);
    timeGauge->setAnchorPoint({0.0F, 0.5F});
    timeGauge->setPosition(21.0F, 23.0F);
    // The fixed point at the left end and a change along x alone make the bar shrink leftwards as
    // the percentage falls.
    timeGauge->setMidpoint({0.0F, 0.5F});
    timeGauge->setBarChangeRate({1.0F, 0.0F});
    back->addChild(timeGauge);
}

void GameScene::drawPieceMission() {
    // Index of the next slot to fill. A goal of 3 runs 2, 1, 0 and then -1, which missionWon reads
    // as complete.
    pieceSlot = pieceGoal - 1;
    kite::loadSpriteSheet("images/game/mission_piece.plist");
    kite::loadSpriteSheet("images/game/piece.plist");
    // Measured while the slots are still held only in the local list; once on the bar they would
    // count as part of its caption and leave no room.
    const MissionRoom room = missionRoom(*missionPanel);
    std::vector<kite::Ptr<kite::Sprite>> slots;
    for (int i = 0; i < pieceGoal; ++i) {
        slots.push_back(frameSprite("mission_piece_blank.png"));
        fitHeight(*slots.back(), room);
    }
    // Half the width as drawn, after fitHeight. With no slots there is no front element to read,
    // so it is 0.
    const float half =
        slots.empty() ? 0.0F
                      : slots.front()->getContentSize().width * slots.front()->getScaleX() * 0.5F;
    // Slot 0 is the rightmost; pieces fill them from the left end (the highest slot) on.
    const std::vector<float> xs = spreadFromRight(room, pieceGoal, 850.0F, 150.0F, half, half);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        slots[i]->setPosition(xs[i], room.middleY);
        missionPanel->addChild(slots[i]);
        pieceSlots.push_back(slots[i]);
    }
}

void GameScene::drawBlockMission() {
    kite::loadSpriteSheet(formatText("images/game/mission_block_%d.plist", land));
    const MissionRoom room = missionRoom(*missionPanel);
    constexpr float kSignGap = 60.0F;
    constexpr float kLabelGap = 20.0F;
    constexpr float kIconHalf = 48.0F;
    // Each kind reaches 48 to the left for its icon and 60 + 20 + 62 = 142 to the right for the
    // sign, the gap and a two-digit count.
    const std::vector<float> xs =
        spreadFromLeft(room, static_cast<int>(goalBlockKinds.size()), 368.0F, 210.0F, kIconHalf,
                       kSignGap + kLabelGap + kMissionCountWidth);
    for (std::size_t i = 0; i < goalBlockKinds.size(); ++i) {
        auto icon = frameSprite(formatText("mission_block_%d_%d.png", land, goalBlockKinds[i]));
        fitHeight(*icon, room);
        icon->setPosition(xs[i], room.middleY);
        missionPanel->addChild(icon);
        auto sign = kite::Sprite::create("images/game/txt_multiple.png");
        sign->setPosition(icon->getPositionX() + kSignGap, icon->getPositionY());
        missionPanel->addChild(sign);
        // A stage row with fewer counts than kinds is a data error; such a kind reads 0.
        const int count = i < stage->goalBlockCounts.size() ? stage->goalBlockCounts[i] : 0;
        auto label = smallLabel(formatText("%d", count));
        label->setAnchorPoint({0.0F, 0.5F});
        label->setPosition(sign->getPositionX() + kLabelGap, sign->getPositionY());
        missionPanel->addChild(label);
        // The three lists share one index per goal kind, which countNeedBlock uses to find icon,
        // sign and count together. An entry added to one must be added to the others.
        missionIcons.push_back(icon);
        missionSigns.push_back(sign);
        missionLabels.push_back(label);
    }
}

void GameScene::drawCounterMission(const std::string& caption, const std::string& captionOn,
                                   int goal) {
    constexpr float kSignGap = 20.0F;
    constexpr float kLabelGap = 25.0F;
    const MissionRoom room = missionRoom(*missionPanel);
    // The caption ends where the sign and a two-digit count still fit inside the rim.
    const float right =
        spreadFromRight(room, 1, 850.0F, 0.0F, 0.0F, kSignGap + kLabelGap + kMissionCountWidth)
            .front();
    auto off = frameSprite(caption);
    fitHeight(*off, room);
    off->setAnchorPoint({1.0F, 0.5F});
    off->setPosition(right, room.middleY);
    missionPanel->addChild(off);
    missionCaptionOn = frameSprite(captionOn);
    fitHeight(*missionCaptionOn, room);
    // Same place and anchor as the plain caption, so that showing it in flash looks like the
    // caption lighting up.
    missionCaptionOn->setAnchorPoint({1.0F, 0.5F});
    missionCaptionOn->setPosition(right, room.middleY);
    missionCaptionOn->setVisible(false);
    missionPanel->addChild(missionCaptionOn);
    missionSign = kite::Sprite::create("images/game/txt_multiple.png");
    missionSign->setPosition(off->getPositionX() + kSignGap, off->getPositionY());
    missionPanel->addChild(missionSign);
    missionLabel = smallLabel(formatText("%d", goal));
    missionLabel->setAnchorPoint({0.0F, 0.5F});
    missionLabel->setPosition(missionSign->getPositionX() + kLabelGap, missionSign->getPositionY());
    missionPanel->addChild(missionLabel);
}

}  // namespace quibo
