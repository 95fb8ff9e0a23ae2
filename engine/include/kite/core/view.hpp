#pragma once
// Maps the window (pixels, y down) onto the design space (units, y up).

#include "kite/base/math.hpp"

namespace kite {

enum class ResolutionPolicy {
    FixedWidth,   // the design width fills the window; the height follows its aspect ratio
    FixedHeight,  // the design height fills the window; the width follows
    ShowAll,      // the whole design area is visible, letterboxed
};

class View {
  public:
    void setFrameSize(Size pixels);
    Size getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size after the policy (for FixedWidth: width stays, height follows).
    Size getDesignResolutionSize() const { return design_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Pixels per design unit.
    float getScale() const { return scale_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Letterbox margin in pixels from the window's top-left (zero unless ShowAll bars show).
    Vec2 getViewportOffset() const { return offset_; }
    // Window pixel (origin top-left) to design point (origin bottom-left).
    Vec2 windowToDesign(Vec2 pixel) const;
    Vec2 designToWindow(Vec2 design) const;

  private:
    void recompute();
    Size frame_{1200.0F, 2600.0F};
    Size requested_{1200.0F, 2600.0F};
    Size design_{1200.0F, 2600.0F};
    ResolutionPolicy policy_ = ResolutionPolicy::FixedWidth;
    float scale_ = 1.0F;
    Vec2 offset_;  // letterbox offset in pixels (ShowAll)
};

}  // namespace kite
