/*
 * Draws a node's whole area as one quad without a texture, either in a single colour or with a
 * colour per corner. The plain layer keeps its colour in the node's own colour and opacity. The
 * gradient projects each corner onto its direction and leaves the blending between corners to the
 * renderer.
 */
#include "kite/gfx/layer_color.hpp"

#include <algorithm>
#include <cmath>

namespace kite {
namespace {

std::uint8_t mix(std::uint8_t a, std::uint8_t b, float t) {
    // Works in float so that b may be less than a: from 200 to 100 at t 0.25 gives 175.
    return static_cast<std::uint8_t>(
        std::lround(static_cast<float>(a) + (static_cast<float>(b) - a) * t));
}

}  // namespace

LayerColor::LayerColor(Color4B color) {
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
}

Ptr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
    Ptr<LayerColor> layer = make<LayerColor>(color);
    layer->setContentSize({width, height});
    return layer;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform) {
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    // A fully transparent quad is skipped, except with BlendMode::None, where it is still drawn.
    if (color.a == 0 && blend_ != BlendMode::None) {
        return;
    }
    renderer.drawQuad(nullptr, transform, Rect{Vec2{}, getContentSize()}, Rect{}, color, blend_);
}

// The base starts as opaque white, so at first the node's opacity takes nothing from the alpha of
// start and end.
LayerGradient::LayerGradient(Color4B start, Color4B end, Vec2 direction)
    : LayerColor({255, 255, 255, 255}), start_(start), end_(end), direction_(direction) {}

void LayerGradient::draw(Renderer& renderer, const AffineTransform& transform) {
    const Size size = getContentSize();
    const float length = direction_.length();
    // A zero direction cannot be normalised and falls back to straight down.
    const Vec2 dir = length > 0.0F ? direction_ / length : Vec2{0.0F, -1.0F};
    const Vec2 centre{size.width * 0.5F, size.height * 0.5F};
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    float extent = 0.0F;
    for (const Vec2& corner : corners) {
        const Vec2 d = corner - centre;
        // The farthest corner sets the scale: a 200 by 100 area with direction (1, 0) has an
        // extent of 100, so t is 0 on the left and 1 on the right.
        extent = std::max(extent, std::fabs(d.x * dir.x + d.y * dir.y));
    }
    const std::uint8_t opacity = getDisplayedOpacity();
    Color4B colors[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 d = corners[i] - centre;
        const float along = d.x * dir.x + d.y * dir.y;
        // An area without size has no extent; every corner then takes the start colour.
        const float t = extent > 0.0F ? 0.5F + along / (2.0F * extent) : 0.0F;
        colors[i] = {mix(start_.r, end_.r, t), mix(start_.g, end_.g, t), mix(start_.b, end_.b, t),
                     static_cast<std::uint8_t>(mix(start_.a, end_.a, t) * opacity / 255)};
    }
    renderer.drawQuadColors(transform, Rect{Vec2{}, size}, colors, blend_);
}

}  // namespace kite
