#include "kite/gfx/progress_timer.hpp"

#include <algorithm>

namespace kite {
namespace {

std::uint8_t multiply(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(a) * b + 127U) / 255U);
}

// The shown span of one axis, as fractions: it has the given length, is centred on the
// midpoint, and is pushed back inside 0..1 where it would stick out.
std::pair<float, float> span(float midpoint, float length) {
    float low = midpoint - length * 0.5F;
    float high = midpoint + length * 0.5F;
    if (low < 0.0F) {
        high -= low;
        low = 0.0F;
    }
    if (high > 1.0F) {
        low -= high - 1.0F;
        high = 1.0F;
    }
    return {std::max(low, 0.0F), high};
}

}  // namespace

ProgressTimer::ProgressTimer() {
    setAnchorPoint({0.5F, 0.5F});
}

Ptr<ProgressTimer> ProgressTimer::create(Ptr<Sprite> sprite) {
    Ptr<ProgressTimer> timer = make<ProgressTimer>();
    timer->setSprite(std::move(sprite));
    return timer;
}

void ProgressTimer::setSprite(Ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    setContentSize(sprite_ ? sprite_->getContentSize() : Size{});
}

void ProgressTimer::setPercentage(float percent) {
    percent_ = std::clamp(percent, 0.0F, 100.0F);
}

void ProgressTimer::setMidpoint(Vec2 midpoint) {
    midpoint_ = {std::clamp(midpoint.x, 0.0F, 1.0F), std::clamp(midpoint.y, 0.0F, 1.0F)};
}

void ProgressTimer::setBarChangeRate(Vec2 rate) {
    rate_ = {std::clamp(rate.x, 0.0F, 1.0F), std::clamp(rate.y, 0.0F, 1.0F)};
}

Rect ProgressTimer::getShownRect() const {
    const float alpha = percent_ / 100.0F;
    // An axis that does not change stays whole; one that does shows `alpha` of itself.
    const auto [x0, x1] = span(midpoint_.x, (1.0F - rate_.x) + rate_.x * alpha);
    const auto [y0, y1] = span(midpoint_.y, (1.0F - rate_.y) + rate_.y * alpha);
    const Size size = getContentSize();
    return {x0 * size.width, y0 * size.height, (x1 - x0) * size.width, (y1 - y0) * size.height};
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!sprite_ || percent_ <= 0.0F) {
        return;
    }
    const Color3B own = getDisplayedColor();
    const Color3B theirs = sprite_->getColor();
    const Color4B color{multiply(own.r, theirs.r), multiply(own.g, theirs.g),
                        multiply(own.b, theirs.b),
                        multiply(getDisplayedOpacity(), sprite_->getOpacity())};
    sprite_->drawPart(renderer, transform, getShownRect(), color);
}

}  // namespace kite
