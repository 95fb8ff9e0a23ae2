#pragma once
// A bar that shows its sprite up to a percentage. The midpoint is where the bar grows from
// and the change rate says along which axes it grows: a horizontal bar filling from the left
// (the default) has midpoint (0, 0.5) and rate (1, 0); from the centre outwards, (0.5, 0.5)
// and (1, 0); a vertical one from the bottom, (0.5, 0) and (0, 1).

#include "kite/core/node.hpp"
#include "kite/core/percentage_target.hpp"
#include "kite/gfx/sprite.hpp"

namespace kite {

class ProgressTimer : public Node, public PercentageTarget {
  public:
    enum class Type { Bar };

    // Anchored at its centre, with the sprite's content size; starts at 0%.
    ProgressTimer();
    static Ptr<ProgressTimer> create(Ptr<Sprite> sprite);

    void setSprite(Ptr<Sprite> sprite);
    const Ptr<Sprite>& getSprite() const { return sprite_; }
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }

    // Clamped to 0..100.
    void setPercentage(float percent) override;
    float getPercentage() const override { return percent_; }

    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return rate_; }

    // The part of the content shown at the current percentage.
    Rect getShownRect() const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    Ptr<Sprite> sprite_;
    Type type_ = Type::Bar;
    float percent_ = 0.0F;
    Vec2 midpoint_{0.0F, 0.5F};
    Vec2 rate_{1.0F, 0.0F};
};

}  // namespace kite
