#pragma once
// Layers that fill their content size with one colour, or with a gradient between two.

#include "kite/core/renderer.hpp"
#include "kite/core/scene.hpp"

namespace kite {

class LayerColor : public Layer {
  public:
    // Full screen like any layer; colour (rgb) and opacity (a) come from `color`.
    explicit LayerColor(Color4B color = {0, 0, 0, 0});
    static Ptr<LayerColor> create(Color4B color) { return make<LayerColor>(color); }
    static Ptr<LayerColor> create(Color4B color, float width, float height);

    void setBlendMode(BlendMode blend) { blend_ = blend; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

  protected:
    BlendMode blend_ = BlendMode::Alpha;
};

class LayerGradient : public LayerColor {
  public:
    // `direction` points from the start colour towards the end colour; (0, -1) runs from
    // the top down.
    LayerGradient(Color4B start, Color4B end, Vec2 direction = {0.0F, -1.0F});
    static Ptr<LayerGradient> create(Color4B start, Color4B end, Vec2 direction = {0.0F, -1.0F}) {
        return make<LayerGradient>(start, end, direction);
    }

    void setStartColor(Color4B color) { start_ = color; }
    void setEndColor(Color4B color) { end_ = color; }
    void setVector(Vec2 direction) { direction_ = direction; }
    Color4B getStartColor() const { return start_; }
    Color4B getEndColor() const { return end_; }
    Vec2 getVector() const { return direction_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    Color4B start_;
    Color4B end_;
    Vec2 direction_;
};

}  // namespace kite
