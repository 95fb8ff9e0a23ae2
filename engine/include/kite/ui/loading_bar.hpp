#pragma once
// A bar that shows a share of its picture: from the left edge (growing rightwards) or from
// the right edge. Progress actions drive it as a PercentageTarget.

#include <string>
#include <string_view>

#include "kite/core/percentage_target.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/ui/widget.hpp"

namespace kite {

class LoadingBar : public Widget, public PercentageTarget {
  public:
    enum class Direction { Left, Right };

    LoadingBar();
    static Ptr<LoadingBar> create(std::string_view name = {}, float percent = 100.0F);

    void loadTexture(std::string_view name);
    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    // Clamped to 0..100.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setPercentage(float percent) override { setPercent(percent); }
    float getPercentage() const override { return percent_; }

    // The share of the picture shown now, in the bar's content space.
    Rect getVisibleRect() const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    Ptr<Sprite> bar_;  // drawn by us, not a child, so only the shown share is drawn
    std::string name_;
    float percent_ = 100.0F;
    Direction direction_ = Direction::Left;
};

}  // namespace kite
