/*
 * Bundles a texture with the rect, rotation, trim offset and untrimmed size of one picture in it.
 */
#include "kite/gfx/sprite_frame.hpp"

#include <utility>

namespace kite {

SpriteFrame::SpriteFrame(Ptr<Texture> texture, const Rect& rect, bool rotated, Vec2 offset,
                         Size originalSize)
    : texture_(std::move(texture)),
      rect_(rect),
      rotated_(rotated),
      offset_(offset),
      originalSize_(originalSize) {}

Ptr<SpriteFrame> SpriteFrame::create(Ptr<Texture> texture, const Rect& rect, bool rotated,
                                     Vec2 offset, Size originalSize) {
    return make<SpriteFrame>(std::move(texture), rect, rotated, offset, originalSize);
}

// For a picture with nothing trimmed: upright, no offset, and the rect's size as the original
// size.
Ptr<SpriteFrame> SpriteFrame::create(Ptr<Texture> texture, const Rect& rect) {
    return create(std::move(texture), rect, false, Vec2{}, rect.size);
}

}  // namespace kite
