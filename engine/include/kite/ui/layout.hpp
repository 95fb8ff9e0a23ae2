#pragma once
// A panel: a widget that may fill itself with a colour or a (nine-slice) picture and may clip
// its children to its rectangle.

#include <string_view>

#include "kite/gfx/scale9_sprite.hpp"
#include "kite/ui/widget.hpp"

namespace kite {

class Layout : public Widget {
  public:
    Layout();
    static Ptr<Layout> create() { return make<Layout>(); }

    // A solid fill under the children; off by default.
    void setBackgroundColor(Color4B color);
    void removeBackgroundColor();
    bool hasBackgroundColor() const { return hasColor_; }
    Color4B getBackgroundColor() const { return color_; }
    // A picture (sprite frame name or file) stretched over the panel as nine slices.
    void setBackgroundImage(std::string_view name, const Rect& capInsets = {});
    void removeBackgroundImage();
    Scale9Sprite* getBackgroundImage() const { return background_.get(); }

    void setClippingEnabled(bool enabled) { clipping_ = enabled; }
    bool isClippingEnabled() const { return clipping_; }
    bool clipsChildren() const override { return clipping_; }

    void setContentSize(Size size) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    void fitBackground();

    Ptr<Scale9Sprite> background_;
    Color4B color_;
    bool hasColor_ = false;
    bool clipping_ = false;
};

}  // namespace kite
