/*
 * Maps between window pixels, with y pointing down, and design units, with y pointing up. Either
 * setter stores its input and calls recompute, which derives the scale, offset and design size
 * that both conversions read. The requested size is kept apart from the derived one, so repeated
 * resizes do not build on earlier results.
 */
#include "kite/core/view.hpp"

#include <algorithm>

#include "kite/base/log.hpp"

namespace kite {

void View::setFrameSize(Size pixels) {
    if (pixels.width <= 0.0F || pixels.height <= 0.0F) {
        log("view: ignoring empty frame size %gx%g", static_cast<double>(pixels.width),
            static_cast<double>(pixels.height));
        return;
    }
    frame_ = pixels;
    recompute();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.0F || height <= 0.0F) {
        log("view: ignoring empty design size %gx%g", static_cast<double>(width),
            static_cast<double>(height));
        return;
    }
    requested_ = {width, height};
    policy_ = policy;
    recompute();
}

Size View::getVisibleSize() const {
    return design_;
}

// The whole design area is visible under every policy: the fixed ones stretch the design size
// to the window's aspect, ShowAll letterboxes around it.
Vec2 View::getVisibleOrigin() const {
    return {};
}

// Removes the letterbox offset before scaling, then flips y; designToWindow undoes these steps in
// reverse.
Vec2 View::windowToDesign(Vec2 pixel) const {
    return {(pixel.x - offset_.x) / scale_, design_.height - (pixel.y - offset_.y) / scale_};
}

Vec2 View::designToWindow(Vec2 design) const {
    return {design.x * scale_ + offset_.x, (design_.height - design.y) * scale_ + offset_.y};
}

// Divides by the requested size and the scale, which is why the setters turn away zero sizes. With
// 960x640 requested in a 1920x1080 window, FixedWidth gives scale 2 and design 960x540.
void View::recompute() {
    const float byWidth = frame_.width / requested_.width;
    const float byHeight = frame_.height / requested_.height;
    offset_ = {};
    switch (policy_) {
        case ResolutionPolicy::FixedWidth:
            scale_ = byWidth;
            design_ = {requested_.width, frame_.height / scale_};
            break;
        case ResolutionPolicy::FixedHeight:
            scale_ = byHeight;
            design_ = {frame_.width / scale_, requested_.height};
            break;
        case ResolutionPolicy::ShowAll:
            // The smaller ratio makes both sides fit: min(2, 1.6875) scales 960x640 to 1620x1080,
            // leaving 150 pixels on the left and right.
            scale_ = std::min(byWidth, byHeight);
            design_ = requested_;
            offset_ = {(frame_.width - design_.width * scale_) * 0.5F,
                       (frame_.height - design_.height * scale_) * 0.5F};
            break;
    }
}

}  // namespace kite
