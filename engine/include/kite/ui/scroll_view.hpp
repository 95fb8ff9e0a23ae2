#pragma once
// A vertical scroll view: an inner container taller than the view, clipped to it, moved by
// dragging (with inertia that stops at the edges; it never bounces) or from code. A drag that
// starts on a button inside scrolls once it passes a small distance, and the button's press
// is cancelled then.
//
// Children go into the inner container: addChild here forwards to it.

#include "kite/ui/layout.hpp"

namespace kite {

class ScrollView : public Layout {
  public:
    // How far (design units) a touch must travel before it becomes a drag.
    static constexpr float kDragThreshold = 12.0F;

    ScrollView();
    static Ptr<ScrollView> create() { return make<ScrollView>(); }

    Layout* getInnerContainer() const { return inner_.get(); }
    // At least the view's own size; the content starts scrolled to the top.
    void setInnerContainerSize(Size size);
    Size getInnerContainerSize() const { return inner_->getContentSize(); }

    void addChild(const Ptr<Node>& child) { inner_->addChild(child); }
    void addChild(const Ptr<Node>& child, int localZOrder) { inner_->addChild(child, localZOrder); }
    void addChild(const Ptr<Node>& child, int localZOrder, int tag) {
        inner_->addChild(child, localZOrder, tag);
    }
    void addChild(const Ptr<Node>& child, int localZOrder, std::string_view name) {
        inner_->addChild(child, localZOrder, name);
    }

    // 0 is the top, 100 the bottom.
    void jumpToPercentVertical(float percent);
    void jumpToTop() { jumpToPercentVertical(0.0F); }
    void jumpToBottom() { jumpToPercentVertical(100.0F); }
    // Moves there over `seconds`, slowing down at the end when `attenuated`.
    void scrollToPercentVertical(float percent, float seconds, bool attenuated = true);
    // Where the content is now, 0 (top) to 100 (bottom); 0 when it does not scroll.
    float getScrolledPercentVertical() const;
    bool isScrolling() const { return animating_ || inertia_ != 0.0F; }
    bool isDragging() const { return dragging_; }

    void setContentSize(Size size) override;
    void interceptTouch(TouchPhase phase, Widget* sender, Touch& touch) override;
    void update(float dt) override;
    void onEnter() override;

  protected:
    // Touches on the view itself, away from child widgets, scroll it the same way.
    bool onTouchBegan(Touch& touch) override;
    void onTouchMoved(Touch& touch) override;
    void onTouchEnded(Touch& touch) override;
    void onTouchCancelled(Touch& touch) override;

  private:
    float minY() const;
    void setInnerY(float y);
    void stopMotion();
    void trackVelocity(float dy);

    Ptr<Layout> inner_;
    float startY_ = 0.0F;  // of the touch, world space
    float dragFromInnerY_ = 0.0F;
    float inertia_ = 0.0F;  // design units per second
    float velocity_ = 0.0F;
    double lastMoveTime_ = 0.0;
    float animFrom_ = 0.0F;
    float animTo_ = 0.0F;
    float animTime_ = 0.0F;
    float animElapsed_ = 0.0F;
    bool animAttenuated_ = true;
    bool animating_ = false;
    bool tracking_ = false;
    bool dragging_ = false;
};

}  // namespace kite
