/*
 * Measures how much of a mission bar is still free, turns that into x positions for a row of
 * items, and builds the plate with the goal text. missionRoom looks at the bar's children as they
 * are at that moment, so it has to run before the mission's own pictures are added. Its result
 * goes to one of the two spread functions, which keep no state and mirror each other.
 */
#include "stage/mission_layout.hpp"

#include <algorithm>

#include "app/ui_font.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/ui/label.hpp"

namespace quibo {

namespace {

// The layout's own bar: 1000 wide, counts up to x 960.
constexpr float kDefaultRight = 960.0F;
// Keeps pictures off the bar's rounded rim and its caption box.
constexpr float kRimMargin = 40.0F;
constexpr float kBoxMargin = 12.0F;
// The face of the bar is its picture less the shadow at the bottom.
constexpr float kFaceMiddle = 0.55F;
constexpr float kFaceShare = 0.9F;

constexpr const char* kGoalPlate = "images/game/mission_goal.png";
constexpr float kGoalPlateHeight = 76.0F;
constexpr float kGoalPadding = 48.0F;
constexpr float kGoalLargest = 38.0F;
constexpr float kGoalSmallest = 22.0F;

// The right edge of everything the bar holds before the mission is drawn (its caption box,
// the caption and the moves count).
float captionEdge(kite::Node& panel) {
    float edge = 0.0F;
    for (const auto& child : panel.getChildren()) {
        const kite::Size size = child->getContentSize();
        // An anchor of 1 puts the right edge at x itself: a moves count anchored right at x 257
        // ends at 257, and the room then starts at 257 + 12 = 269.
        const float right = child->getPositionX() +
                            size.width * child->getScaleX() * (1.0F - child->getAnchorPoint().x);
        edge = std::max(edge, right);
    }
    return edge;
}

}  // namespace

MissionRoom missionRoom(kite::Node& panel) {
    const kite::Size size = panel.getContentSize();
    MissionRoom room;
    room.left = captionEdge(panel) + kBoxMargin;
    // Without a size, middleY keeps its 41 and faceHeight its 0, and a zero face height turns
    // picture scaling off in fitHeight.
    if (size.width <= 0.0F || size.height <= 0.0F) {
        room.right = kDefaultRight;
        return room;
    }
    room.right = size.width - kRimMargin;
    room.middleY = size.height * kFaceMiddle;
    room.faceHeight = size.height * kFaceShare;
    return room;
}

std::vector<float> spreadFromLeft(const MissionRoom& room, int count, float preferred, float widest,
                                  float before, float after) {
    std::vector<float> xs;
    if (count <= 0) {
        return xs;
    }
    const float first = std::max(preferred, room.left + before);
    const float free = room.right - after - first;
    // Room 269 to 960, preferred 368, widest 210, before 48, after 142: free is 450, so three
    // items stand 210 apart and four stand 150 apart. Negative free space gives step 0, which
    // stacks the items instead of running them backwards.
    const float step =
        count > 1 ? std::clamp(free / static_cast<float>(count - 1), 0.0F, widest) : 0.0F;
    for (int i = 0; i < count; ++i) {
        xs.push_back(first + step * static_cast<float>(i));
    }
    return xs;
}

std::vector<float> spreadFromRight(const MissionRoom& room, int count, float preferred,
                                   float widest, float before, float after) {
    std::vector<float> xs;
    if (count <= 0) {
        return xs;
    }
    const float first = std::min(preferred, room.right - after);
    const float free = first - before - room.left;
    // A single item gets step 0 without the division by count - 1.
    const float step =
        count > 1 ? std::clamp(free / static_cast<float>(count - 1), 0.0F, widest) : 0.0F;
    for (int i = 0; i < count; ++i) {
        xs.push_back(first - step * static_cast<float>(i));
    }
    return xs;
}

kite::Ptr<kite::Node> makeMissionGoal(const std::string& text, float width) {
    kite::Ptr<kite::Sprite> plate = kite::Sprite::create(kGoalPlate);
    plate->setName(kMissionGoalName);
    const kite::Size size = plate->getContentSize();
    // The picture's own size wins; `width` counts only when the picture reports none.
    const float plateWidth = size.width > 0.0F ? size.width : width;
    const float plateHeight = size.height > 0.0F ? size.height : kGoalPlateHeight;
    if (size.width <= 0.0F) {
        plate->setContentSize({plateWidth, plateHeight});
    }
    auto label = kite::Label::create(text, uiFontFile(), kGoalLargest, {},
                                     kite::TextHAlignment::Center, kite::TextVAlignment::Center);
    label->setName("text");
    label->setTextColor({92, 60, 30, 255});
    const float room = plateWidth - kGoalPadding;
    // The text is measured again after each step of 2, from 38 down to 22 at the least.
    for (float fontSize = kGoalLargest;
         fontSize > kGoalSmallest && label->getTextSize().width > room; fontSize -= 2.0F) {
        label->setFontSize(fontSize - 2.0F);
    }
    if (label->getTextSize().width > room) {
        // Still too long at the smallest size: wrap onto two lines instead of running over.
        label->setDimensions({room, 0.0F});
    }
    label->setPosition(plateWidth * 0.5F, plateHeight * 0.5F);
    plate->addChild(label);
    return plate;
}

}  // namespace quibo
