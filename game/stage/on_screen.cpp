#include "stage/on_screen.hpp"

#include <algorithm>

#include "kite/core/director.hpp"
#include "kite/core/node.hpp"

namespace quibo {

namespace {

// Room kept between a picture and the screen's edge.
constexpr float kMargin = 8.0F;

// How far [low, high] must move to lie within [first, last]; when it cannot fit, its middle
// goes to the middle of the range.
float shiftInto(float low, float high, float first, float last) {
    if (high - low > last - first) {
        return (first + last - low - high) * 0.5F;
    }
    if (low < first) {
        return first - low;
    }
    return high > last ? last - high : 0.0F;
}

}  // namespace

void keepOnScreen(kite::Node& picture, float largestScale, float rise) {
    kite::Node* parent = picture.getParent();
    const kite::Director* director = kite::Director::getInstance();
    if (parent == nullptr || director == nullptr) {
        return;
    }
    const kite::Size size = picture.getContentSize();
    const kite::Vec2 anchor = picture.getAnchorPoint();
    const kite::Vec2 at = picture.getPosition();
    const float scale = std::max({largestScale, picture.getScaleX(), picture.getScaleY()});
    // The picture's largest extent in its parent's space, then on the screen.
    const kite::Vec2 low = parent->convertToWorldSpace(
        {at.x - anchor.x * size.width * scale, at.y - anchor.y * size.height * scale});
    const kite::Vec2 high =
        parent->convertToWorldSpace({at.x + (1.0F - anchor.x) * size.width * scale,
                                     at.y + (1.0F - anchor.y) * size.height * scale + rise});
    const kite::Vec2 origin = director->getVisibleOrigin();
    const kite::Size visible = director->getVisibleSize();
    const kite::Vec2 shift{shiftInto(std::min(low.x, high.x), std::max(low.x, high.x),
                                     origin.x + kMargin, origin.x + visible.width - kMargin),
                           shiftInto(std::min(low.y, high.y), std::max(low.y, high.y),
                                     origin.y + kMargin, origin.y + visible.height - kMargin)};
    if (shift.x == 0.0F && shift.y == 0.0F) {
        return;
    }
    const kite::Vec2 world = parent->convertToWorldSpace(at);
    picture.setPosition(parent->convertToNodeSpace(world + shift));
}

}  // namespace quibo
