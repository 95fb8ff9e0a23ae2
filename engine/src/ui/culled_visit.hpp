#pragma once
// Drawing a scroll view's content without the parts that lie outside the view: a tall map
// holds hundreds of nodes of which a screenful shows.

#include "kite/base/math.hpp"

namespace kite {

class Node;
class Renderer;

// Visits `node` as Node::visit does, leaving out every descendant whose drawing lies wholly
// outside `shown` (a rectangle in world space). Plain nodes are looked into, so a group
// spread over the whole content is culled child by child; any other node is kept or left
// out with everything below it. A node whose extent is unknown (no size of its own, as a
// particle system) is always drawn.
void visitCulled(Node& node, Renderer& renderer, const AffineTransform& parentTransform,
                 const Rect& shown);

}  // namespace kite
