#pragma once
// Where a mission's pictures and counts go on its bar, and the line under which the stage
// names its goal in words.

#include <string>
#include <vector>

#include "kite/base/ref.hpp"
#include "kite/core/node.hpp"

namespace quibo {

// The free part of a mission bar: right of the bar's own caption box, left of its rounded
// right end, centred on the face of the bar (its picture carries a drop shadow underneath).
struct MissionRoom {
    float left = 0.0F;
    float right = 0.0F;
    float middleY = 41.0F;
    // The height of the bar's face; 0 when the bar has no picture.
    float faceHeight = 0.0F;
};

// Widest count a bar makes room for: two digits of the 31-unit count font.
inline constexpr float kMissionCountWidth = 62.0F;

// A bar without a picture of its own (no size) gives the room the stage's layout was drawn
// for, so positions there stay as they always were.
MissionRoom missionRoom(kite::Node& panel);

// The x of `count` items placed left to right: the first at `preferred` when the room allows,
// at most `widest` apart, each reaching `before` left and `after` right of its x.
std::vector<float> spreadFromLeft(const MissionRoom& room, int count, float preferred, float widest,
                                  float before, float after);
// The same, filled from the right: item 0 rightmost, at `preferred` when the room allows.
std::vector<float> spreadFromRight(const MissionRoom& room, int count, float preferred,
                                   float widest, float before, float after);

// The goal in words on a plate `width` wide, its text shrunk until it fits on one line.
kite::Ptr<kite::Node> makeMissionGoal(const std::string& text, float width);

inline constexpr const char* kMissionGoalName = "missionGoal";

}  // namespace quibo
