#pragma once
// Sample counters for pictures of a stage: the score, stage number, moves, item counts and a
// piece mission the stage itself adds at run time, at the places it puts them, so a review
// picture shows the screen as it looks in play.

namespace kite {
class Node;
}

namespace quibo::viewer {

// `layout` is the root of "images/game/gameLayer.csb"; nodes it lacks are skipped.
void addSampleCounters(kite::Node& layout);

}  // namespace quibo::viewer
