#pragma once
// Pictures that pop up beside the screen's edge: they keep their anchor and timing, and move
// in just far enough to be seen whole.

namespace kite {
class Node;
}

namespace quibo {

// Moves `picture` (already on its parent) so that it lies inside the visible area at every
// scale up to `largestScale` and after rising by `rise` units; a picture that fits stays put.
void keepOnScreen(kite::Node& picture, float largestScale, float rise = 0.0F);

}  // namespace quibo
