#pragma once
// A nine-slice picture: corners keep their size, edges stretch along one axis, the centre
// along both, so one small picture frames panels and buttons of any size.

#include <string_view>

#include "kite/core/node.hpp"
#include "kite/core/renderer.hpp"
#include "kite/gfx/sprite_frame.hpp"

namespace kite {

class Scale9Sprite : public Node {
  public:
    // Anchored at its centre; content size starts as the picture's size.
    Scale9Sprite();

    // `capInsets`: the stretching centre, in picture pixels from its top-left corner. An
    // empty rectangle takes the middle third each way. A trimmed frame is sliced as trimmed.
    static Ptr<Scale9Sprite> create(Ptr<SpriteFrame> frame, const Rect& capInsets = {});
    static Ptr<Scale9Sprite> create(Ptr<Texture> texture, const Rect& capInsets = {});
    // A frame from the frame cache, else a picture file (the placeholder when missing).
    static Ptr<Scale9Sprite> create(std::string_view name, const Rect& capInsets = {});

    void setSpriteFrame(Ptr<SpriteFrame> frame);
    const Ptr<SpriteFrame>& getSpriteFrame() const { return frame_; }
    void setCapInsets(const Rect& capInsets) { insets_ = capInsets; }
    const Rect& getCapInsets() const { return insets_; }
    Size getOriginalSize() const;

    void setBlendMode(BlendMode blend) { blend_ = blend; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    Ptr<SpriteFrame> frame_;
    Rect insets_;
    BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace kite
