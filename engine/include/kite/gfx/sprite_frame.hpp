#pragma once
// A picture inside a texture: the region of a sprite sheet (or of a whole picture) that a
// sprite shows, with what trimming and turning the sheet packer did to it.

#include "kite/base/math.hpp"
#include "kite/base/ref.hpp"
#include "kite/core/texture.hpp"

namespace kite {

class SpriteFrame : public Ref {
  public:
    // `rect`: where the trimmed picture lies in the texture, in texture pixels measured from
    // the top-left corner, with the picture's upright width and height. `rotated`: the packer
    // stored it turned 90 degrees clockwise, so it covers rect.height x rect.width texels
    // starting at rect.origin. `offset`: how far the trimmed picture's centre lies from the
    // centre of the untrimmed one, in pixels, y up. `originalSize`: the untrimmed size.
    static Ptr<SpriteFrame> create(Ptr<Texture> texture, const Rect& rect, bool rotated,
                                   Vec2 offset, Size originalSize);
    // A frame of a whole region, untrimmed and upright.
    static Ptr<SpriteFrame> create(Ptr<Texture> texture, const Rect& rect);

    SpriteFrame(Ptr<Texture> texture, const Rect& rect, bool rotated, Vec2 offset,
                Size originalSize);

    const Ptr<Texture>& getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Vec2 getOffset() const { return offset_; }
    Size getOriginalSize() const { return originalSize_; }

  private:
    Ptr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace kite
