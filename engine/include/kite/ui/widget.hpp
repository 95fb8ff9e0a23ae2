#pragma once
// The base of the touchable controls: a node that claims touches landing on it (while
// touch-enabled, enabled and visible), tells a callback of each phase with itself as the
// sender, and calls a click callback when a press ends on it. Ancestors that scroll see
// their children's touches first-hand and may take a press over (see ScrollView).

#include <functional>

#include "kite/core/event.hpp"
#include "kite/core/node.hpp"

namespace kite {

enum class TouchEventType { Began, Moved, Ended, Cancelled };

class Widget : public Node {
  public:
    using TouchCallback = std::function<void(Widget* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Widget* sender)>;

    Widget();
    ~Widget() override;
    static Ptr<Widget> create() { return make<Widget>(); }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // A disabled widget claims no touch and shows its disabled look.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Bright is the normal look; not bright is dimmed (the disabled picture where there is one).
    void setBright(bool bright);
    bool isBright() const { return bright_; }
    // Pressed and the finger still on it.
    bool isHighlighted() const { return highlighted_; }
    // Whether a claimed touch also reaches the listeners below (default: no).
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }

    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
    void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }

    // A point in world (design) space over the widget: inside its content rectangle and
    // not cut away by a clipping ancestor.
    virtual bool hitTest(Vec2 worldPoint) const;
    // Whether this widget clips what its children draw (and so where they can be touched).
    virtual bool clipsChildren() const { return false; }

    // Ends the current press without a click: the widget hears Cancelled and ignores the
    // rest of the touch. Scroll views call it once a drag starts over the widget.
    void cancelPress();

    // A child widget's touch, seen by each ancestor widget before the child acts on it.
    virtual void interceptTouch(TouchPhase phase, Widget* sender, Touch& touch);

    void onEnter() override;

  protected:
    virtual void onPressStateChanged() {}
    // A press ended on the widget; called before the click callback.
    virtual void onClicked() {}
    virtual void onBrightStateChanged() {}
    // Lets subclasses react to their own touches; return false from began to not claim.
    virtual bool onTouchBegan(Touch& touch);
    virtual void onTouchMoved(Touch& touch);
    virtual void onTouchEnded(Touch& touch);
    virtual void onTouchCancelled(Touch& touch);
    void notify(TouchEventType type);
    void setHighlighted(bool highlighted);

  private:
    void registerListener();
    void unregisterListener();
    bool visibleInTree() const;
    void propagate(TouchPhase phase, Touch& touch);

    Ptr<EventListenerTouchOneByOne> listener_;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool swallow_ = true;
    bool pressCancelled_ = false;
};

}  // namespace kite
