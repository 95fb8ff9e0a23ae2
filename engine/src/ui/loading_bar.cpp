/*
 * Draws a picture of which only a part, set by a percentage, is shown. The sprite is not added as
 * a child: draw has it paint the rectangle from getVisibleRect, in the bar's own colour and
 * opacity.
 */
#include "kite/ui/loading_bar.hpp"

#include <algorithm>

namespace kite {

LoadingBar::LoadingBar() {
    setAnchorPoint(Vec2{0.5F, 0.5F});
}

Ptr<LoadingBar> LoadingBar::create(std::string_view name, float percent) {
    auto bar = make<LoadingBar>();
    bar->loadTexture(name);
    bar->setPercent(percent);
    return bar;
}

void LoadingBar::loadTexture(std::string_view name) {
    name_ = name;
    bar_ = name.empty() ? nullptr : Sprite::create(name);
    if (bar_) {
        // With its corner at the origin, the sprite's space lines up with the bar's.
        bar_->setAnchorPoint(Vec2{0.0F, 0.0F});
        bar_->setPosition(0.0F, 0.0F);
        setContentSize(bar_->getContentSize());
    }
}

void LoadingBar::setPercent(float percent) {
    percent_ = std::clamp(percent, 0.0F, 100.0F);
}

Rect LoadingBar::getVisibleRect() const {
    const Size size = getContentSize();
    const float width = size.width * percent_ / 100.0F;
    // The picture is uncovered, not squeezed. For a width of 200 at 25 percent, Left shows x from
    // 0 to 50 and the other direction shows 150 to 200.
    const float x = direction_ == Direction::Left ? 0.0F : size.width - width;
    return Rect{x, 0.0F, width, size.height};
}

void LoadingBar::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!bar_ || percent_ <= 0.0F) {
        return;
    }
    bar_->drawPart(renderer, transform, getVisibleRect(),
                   Color4B{getDisplayedColor(), getDisplayedOpacity()});
}

}  // namespace kite
