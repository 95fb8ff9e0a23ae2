/*
 * Draws a node tree while skipping what lies outside a rectangle. visitCulled widens the rectangle
 * once, then visitNode draws a node between its children and hands each child to visitChild. Plain
 * nodes lead back into visitNode; any other child is measured by extentOf together with its
 * visible descendants, then visited whole or skipped. Transforms are passed down as arguments, so
 * the walk keeps no state of its own.
 */
#include "culled_visit.hpp"

#include <optional>
#include <typeinfo>
#include <vector>

#include "kite/core/node.hpp"

namespace kite {
namespace {

// Outlines and shadows of texts reach a little past their boxes.
constexpr float kMargin = 8.0F;

// An exact type match: a subclass does not count, as it may draw something itself.
bool isPlainNode(const Node& node) {
    return typeid(node) == typeid(Node);
}

struct Extent {
    std::optional<Rect> box;  // none: draws nothing
    bool unknown = false;     // may draw anywhere

    // Unknown is sticky, and an extent without a box leaves the current box as it is.
    void add(const Extent& other) {
        unknown = unknown || other.unknown;
        if (other.box) {
            box = box ? box->unionWith(*other.box) : *other.box;
        }
    }
};

// Where the node and everything below it draw, in world space.
Extent extentOf(Node& node, const AffineTransform& world) {
    Extent extent;
    const Size size = node.getContentSize();
    if (size.width > 0.0F && size.height > 0.0F) {
        extent.box = transformRect(Rect{0.0F, 0.0F, size.width, size.height}, world);
    } else if (!isPlainNode(node)) {
        // A subclass without an area gives no hint of where it draws, and its children could not
        // settle that, so the walk stops here. A plain node without one simply counts as the sum
        // of its children.
        extent.unknown = true;
        return extent;
    }
    for (const Ptr<Node>& child : node.getChildren()) {
        if (child->isVisible()) {
            extent.add(extentOf(*child, world * child->getNodeToParentTransform()));
            if (extent.unknown) {
                return extent;
            }
        }
    }
    return extent;
}

void visitNode(Node& node, Renderer& renderer, const AffineTransform& parentTransform,
               const Rect& shown);

void visitChild(Node& child, Renderer& renderer, const AffineTransform& parentWorld,
                const Rect& shown) {
    if (!child.isVisible()) {
        return;
    }
    if (isPlainNode(child)) {
        visitNode(child, renderer, parentWorld, shown);
        return;
    }
    const Extent extent = extentOf(child, parentWorld * child.getNodeToParentTransform());
    if (extent.unknown || (extent.box && extent.box->intersects(shown))) {
        // Passes the parent's transform, not the product used for measuring, or the child's own
        // transform would be applied twice.
        child.visit(renderer, parentWorld);
    }
}

void visitNode(Node& node, Renderer& renderer, const AffineTransform& parentTransform,
               const Rect& shown) {
    if (!node.isVisible()) {
        return;
    }
    const AffineTransform world = parentTransform * node.getNodeToParentTransform();
    // A reference to the node's own list, so nothing drawn below may add or remove children during
    // the loop.
    const std::vector<Ptr<Node>>& children = node.getChildren();  // sorted for drawing
    std::size_t i = 0;
    // Negative orders go behind the node's own drawing, and the index carries on into the second
    // loop. With orders -1, 0 and 5, the first child comes before draw and the other two after it.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        visitChild(*children[i], renderer, world, shown);
    }
    node.draw(renderer, world);
    for (; i < children.size(); ++i) {
        visitChild(*children[i], renderer, world, shown);
    }
}

}  // namespace

void visitCulled(Node& node, Renderer& renderer, const AffineTransform& parentTransform,
                 const Rect& shown) {
    // A shown area of 100 by 50 at (0, 0) becomes 116 by 66 at (-8, -8).
    const Rect wide{shown.minX() - kMargin, shown.minY() - kMargin, shown.size.width + 2 * kMargin,
                    shown.size.height + 2 * kMargin};
    visitNode(node, renderer, parentTransform, wide);
}

}  // namespace kite
