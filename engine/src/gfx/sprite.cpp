/*
 * Shows one rectangle of a texture as a node, at the size it has in the picture, and optionally
 * mirrored. The setters for textures and frames all end in setTextureRect, which fixes the rect,
 * rotation and content size and clears the trim offset. For drawing, getQuadRect places the rect
 * inside the content area, and drawPart clips that quad and turns what is left into texture
 * coordinates. Node coordinates run upwards and picture coordinates downwards, so the two are
 * converted in drawPart.
 */
#include "kite/gfx/sprite.hpp"

#include <algorithm>

#include "frame_uv.hpp"
#include "kite/base/log.hpp"
#include "kite/gfx/sprite_frame_cache.hpp"
#include "kite/gfx/texture_cache.hpp"

namespace kite {
namespace {

// Null when no texture cache is running; otherwise a picture that fails to load is replaced by the
// cache's placeholder.
Ptr<Texture> pictureOrPlaceholder(std::string_view name) {
    TextureCache* cache = TextureCache::getInstance();
    if (cache == nullptr) {
        log("cannot load picture %.*s: no texture cache is running", static_cast<int>(name.size()),
            name.data());
        return nullptr;
    }
    if (Ptr<Texture> texture = cache->addImage(name)) {
        return texture;
    }
    return cache->placeholder();
}

Rect intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.minX(), b.minX());
    const float y0 = std::max(a.minY(), b.minY());
    const float x1 = std::min(a.maxX(), b.maxX());
    const float y1 = std::min(a.maxY(), b.maxY());
    // Rects that do not overlap give a size of 0 on the axis that separates them, which callers
    // test for.
    return {x0, y0, std::max(0.0F, x1 - x0), std::max(0.0F, y1 - y0)};
}

}  // namespace

Sprite::Sprite() {
    setAnchorPoint({0.5F, 0.5F});
}

Ptr<Sprite> Sprite::create(std::string_view name) {
    if (Ptr<SpriteFrame> frame = SpriteFrameCache::instance().getSpriteFrameByName(name)) {
        return createWithSpriteFrame(std::move(frame));
    }
    return create(pictureOrPlaceholder(name));
}

Ptr<Sprite> Sprite::create(Ptr<Texture> texture) {
    Ptr<Sprite> sprite = make<Sprite>();
    sprite->setTexture(std::move(texture));
    return sprite;
}

Ptr<Sprite> Sprite::create(Ptr<Texture> texture, const Rect& rect, bool rotated) {
    Ptr<Sprite> sprite = make<Sprite>();
    // Set directly, because setTexture would first select the whole picture.
    sprite->texture_ = std::move(texture);
    sprite->setTextureRect(rect, rotated);
    return sprite;
}

Ptr<Sprite> Sprite::createWithSpriteFrame(Ptr<SpriteFrame> frame) {
    Ptr<Sprite> sprite = make<Sprite>();
    sprite->setSpriteFrame(frame);
    return sprite;
}

// Unlike create(name), an unknown name gives null here, with no placeholder, so callers have to
// check the result.
Ptr<Sprite> Sprite::createWithSpriteFrameName(std::string_view name) {
    Ptr<SpriteFrame> frame = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!frame) {
        log("no sprite frame named %.*s", static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    return createWithSpriteFrame(std::move(frame));
}

void Sprite::setTexture(Ptr<Texture> texture) {
    texture_ = std::move(texture);
    const Size size = texture_ ? texture_->getContentSize() : Size{};
    setTextureRect(Rect{Vec2{}, size});
}

void Sprite::setTexture(std::string_view name) {
    setTexture(pictureOrPlaceholder(name));
}

// `rect.size` is the upright size even for a rotated frame, so it can serve as the content size.
// The untrimmed size replaces it when both its sides are positive.
void Sprite::setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize) {
    rect_ = rect;
    rotated_ = rotated;
    offset_ = {};
    const bool hasUntrimmed = untrimmedSize.width > 0.0F && untrimmedSize.height > 0.0F;
    setContentSize(hasUntrimmed ? untrimmedSize : rect.size);
}

// A null frame leaves the sprite as it was.
void Sprite::setSpriteFrame(const Ptr<SpriteFrame>& frame) {
    if (!frame) {
        return;
    }
    texture_ = frame->getTexture();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    // Has to follow setTextureRect, which clears the offset.
    offset_ = frame->getOffset();
}

void Sprite::setSpriteFrame(std::string_view name) {
    Ptr<SpriteFrame> frame = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!frame) {
        log("no sprite frame named %.*s", static_cast<int>(name.size()), name.data());
        return;
    }
    setSpriteFrame(frame);
}

// Builds a new frame on each call, with the current content size as its original size.
Ptr<SpriteFrame> Sprite::getSpriteFrame() const {
    return SpriteFrame::create(texture_, rect_, rotated_, offset_, getContentSize());
}

// Compares by value, since getSpriteFrame's results are separate objects; offset and original size
// do not count.
bool Sprite::isFrameDisplayed(const SpriteFrame& frame) const {
    return frame.getTexture() == texture_.get() && frame.getRect() == rect_ &&
           frame.isRotated() == rotated_;
}

// The offset runs from the content's centre to the rect's centre. With content 100 wide, a rect of
// 60 and offset 10, x is 20 + 10 = 30; flipped, it is 100 - 90 = 10, so the trimmed margins are
// mirrored too.
Rect Sprite::getQuadRect() const {
    const Size content = getContentSize();
    const Size size = rect_.size;
    float x = (content.width - size.width) * 0.5F + offset_.x;
    float y = (content.height - size.height) * 0.5F + offset_.y;
    if (isFlippedX()) {
        x = content.width - (x + size.width);
    }
    if (isFlippedY()) {
        y = content.height - (y + size.height);
    }
    return {x, y, size.width, size.height};
}

// Clips to the content area: a rect 100 wide in content set to 50 shows its middle 50 pixels and
// is not squeezed.
void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    const Rect everything{Vec2{}, getContentSize()};
    drawPart(renderer, transform, everything, Color4B(getDisplayedColor(), getDisplayedOpacity()));
}

// `visible` is in node coordinates, and `color` is used in place of the sprite's own, so the
// caller does the mixing.
void Sprite::drawPart(Renderer& renderer, const AffineTransform& transform, const Rect& visible,
                      Color4B color) const {
    const Rect quad = getQuadRect();
    const Rect shown = intersection(quad, visible);
    if (shown.size.width <= 0.0F || shown.size.height <= 0.0F || color.a == 0) {
        return;
    }
    if (!texture_) {
        renderer.drawQuad(nullptr, transform, shown, Rect{}, color, blend_);
        return;
    }
    // The shown part in picture pixels (y down from the picture's top-left).
    const float px = isFlippedX() ? quad.maxX() - shown.maxX() : shown.minX() - quad.minX();
    // In a quad from 0 to 100, showing the bottom 0 to 30 starts at picture row 100 - 30 = 70.
    // Flipped, the same strip holds the picture's first rows and starts at 0.
    const float py = isFlippedY() ? shown.minY() - quad.minY() : quad.maxY() - shown.maxY();
    const Rect part{px, py, shown.size.width, shown.size.height};
    const detail::FrameSource source{rect_, rotated_, texture_->getContentSize()};
    Vec2 uv[4];
    detail::partCorners(source, part, isFlippedX(), isFlippedY(), uv);
    renderer.drawQuadCorners(texture_.get(), transform, shown, uv, color, blend_);
}

}  // namespace kite
