#pragma once
// A node that shows a picture: a whole texture, a region of one, or a sprite frame.

#include <string_view>

#include "kite/core/node.hpp"
#include "kite/core/renderer.hpp"
#include "kite/core/texture.hpp"
#include "kite/gfx/sprite_frame.hpp"

namespace kite {

class Sprite : public Node {
  public:
    // Anchored at its centre, showing nothing until given a picture.
    Sprite();

    static Ptr<Sprite> create() { return make<Sprite>(); }
    // A sprite frame of that name if the frame cache has one, else the picture file through
    // the texture cache; a picture that cannot be loaded shows the placeholder checker.
    static Ptr<Sprite> create(std::string_view name);
    static Ptr<Sprite> create(Ptr<Texture> texture);
    // `rect` in texture pixels from the top-left; see SpriteFrame for `rotated`.
    static Ptr<Sprite> create(Ptr<Texture> texture, const Rect& rect, bool rotated = false);
    static Ptr<Sprite> createWithSpriteFrame(Ptr<SpriteFrame> frame);
    // Null (and a log line) when the frame cache has no such frame.
    static Ptr<Sprite> createWithSpriteFrameName(std::string_view name);

    // Shows the whole texture; the content size becomes the texture's.
    void setTexture(Ptr<Texture> texture);
    // Through the texture cache; the placeholder when the picture cannot be loaded.
    void setTexture(std::string_view name);
    const Ptr<Texture>& getTexture() const { return texture_; }

    // Shows a region of the current texture; the content size becomes `untrimmedSize`, or
    // the region's size when that is empty.
    void setTextureRect(const Rect& rect, bool rotated = false, Size untrimmedSize = {});
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }

    void setSpriteFrame(const Ptr<SpriteFrame>& frame);
    // By name from the sprite frame cache; logs and keeps the current picture when missing.
    void setSpriteFrame(std::string_view name);
    // A frame describing what is shown now.
    Ptr<SpriteFrame> getSpriteFrame() const;
    bool isFrameDisplayed(const SpriteFrame& frame) const;

    void setBlendMode(BlendMode blend) { blend_ = blend; }
    BlendMode getBlendMode() const { return blend_; }

    // Where the picture lies in content space (a trimmed frame leaves margins), flips applied.
    Rect getQuadRect() const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    // Draws the part of the picture inside `visible` (content space) in the given colour;
    // progress bars show their sprite this way.
    void drawPart(Renderer& renderer, const AffineTransform& transform, const Rect& visible,
                  Color4B color) const;

  private:
    Ptr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;  // trimmed centre from the untrimmed centre, y up
    BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace kite
