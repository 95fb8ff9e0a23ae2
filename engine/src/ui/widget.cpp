/*
 * Turns the dispatcher's single-touch events into presses, highlights and clicks on a scene node.
 * Lambdas on the registered listener are the way in: a touch is hit-tested, shown to the ancestor
 * widgets through propagate, and ends as a click or a cancel. These steps share pressCancelled_:
 * once cancelPress has reported the cancel, the rest of that touch reaches the ancestors but not
 * the widget's own callbacks. The listener follows touchEnabled_ and is made anew when the widget
 * enters a scene without a registered one.
 */
#include "kite/ui/widget.hpp"

#include "kite/core/director.hpp"

namespace kite {

Widget::Widget() = default;

Widget::~Widget() {
    unregisterListener();
}

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) {
        return;
    }
    touchEnabled_ = enabled;
    if (enabled) {
        registerListener();
    } else {
        unregisterListener();
    }
}

void Widget::setEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    // A widget disabled while highlighted gives up its press now: the callback hears Cancelled
    // once, and the later release is ignored.
    if (!enabled && highlighted_) {
        cancelPress();
    }
    setBright(enabled);
}

void Widget::setBright(bool bright) {
    if (bright != bright_) {
        bright_ = bright;
        onBrightStateChanged();
    }
}

void Widget::setSwallowTouches(bool swallow) {
    // The value is kept even without a listener, because registerListener applies it to each
    // listener it makes.
    swallow_ = swallow;
    if (listener_) {
        listener_->setSwallowTouches(swallow);
    }
}

void Widget::onEnter() {
    Node::onEnter();
    // A cleanup on removal drops the listener; coming back into a scene brings it back.
    if (touchEnabled_) {
        registerListener();
    }
}

void Widget::registerListener() {
    Director* director = Director::getInstance();
    // Repeated calls add no second listener. One that the dispatcher has dropped is replaced by a
    // new one, not registered again.
    if (director == nullptr || (listener_ && listener_->isRegistered())) {
        return;
    }
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(swallow_);
    listener_->onTouchBegan = [this](Touch& t) {
        // The callbacks may drop the last reference to us; stay alive until they return.
        Ptr<Widget> self(this);
        // A refused touch is not shown to the ancestors, so Began asks the widget first. The later
        // phases go to the ancestors first: if one of them cancels the press in interceptTouch,
        // onTouchEnded finds pressCancelled_ set and does not click.
        if (!onTouchBegan(t)) {
            return false;
        }
        propagate(TouchPhase::Began, t);
        return true;
    };
    listener_->onTouchMoved = [this](Touch& t) {
        Ptr<Widget> self(this);
        propagate(TouchPhase::Moved, t);
        onTouchMoved(t);
    };
    listener_->onTouchEnded = [this](Touch& t) {
        Ptr<Widget> self(this);
        propagate(TouchPhase::Ended, t);
        onTouchEnded(t);
    };
    listener_->onTouchCancelled = [this](Touch& t) {
        Ptr<Widget> self(this);
        propagate(TouchPhase::Cancelled, t);
        onTouchCancelled(t);
    };
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
}

void Widget::unregisterListener() {
    if (!listener_) {
        return;
    }
    // The destructor comes through here too, so a missing director is tolerated and only the
    // reference is dropped.
    if (Director* director = Director::getInstance(); director && listener_->isRegistered()) {
        director->getEventDispatcher().removeEventListener(listener_.get());
    }
    listener_ = nullptr;
}

// One hidden ancestor is enough to make the widget untouchable, even if its own flag says visible.
bool Widget::visibleInTree() const {
    for (const Node* node = this; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

// Each rectangle starts at 0,0 in its own node's space, so the world point is converted again for
// every node tested. A button scrolled out of a clipping ancestor is missed even when the point
// lies within the button itself.
bool Widget::hitTest(Vec2 worldPoint) const {
    const Size size = getContentSize();
    if (!Rect{0.0F, 0.0F, size.width, size.height}.containsPoint(convertToNodeSpace(worldPoint))) {
        return false;
    }
    for (const Node* node = getParent(); node != nullptr; node = node->getParent()) {
        const auto* clipper = dynamic_cast<const Widget*>(node);
        if (clipper != nullptr && clipper->clipsChildren()) {
            const Size s = clipper->getContentSize();
            if (!Rect{0.0F, 0.0F, s.width, s.height}.containsPoint(
                    clipper->convertToNodeSpace(worldPoint))) {
                return false;
            }
        }
    }
    return true;
}

bool Widget::onTouchBegan(Touch& touch) {
    if (!enabled_ || !visibleInTree() || !hitTest(touch.getLocation())) {
        return false;
    }
    // Each press starts clean; a mark left over from an earlier cancel would silence this touch.
    pressCancelled_ = false;
    setHighlighted(true);
    notify(TouchEventType::Began);
    return true;
}

void Widget::onTouchMoved(Touch& touch) {
    if (pressCancelled_) {
        return;
    }
    // The highlight goes off when the finger slides out and comes back when it returns; Moved is
    // sent in both cases.
    setHighlighted(hitTest(touch.getLocation()));
    notify(TouchEventType::Moved);
}

void Widget::onTouchEnded(Touch& touch) {
    if (pressCancelled_) {
        pressCancelled_ = false;
        return;
    }
    // Measured before the highlight drops, so nothing that onPressStateChanged does to the widget
    // can alter the result.
    const bool inside = hitTest(touch.getLocation());
    setHighlighted(false);
    if (!inside) {
        notify(TouchEventType::Cancelled);
        return;
    }
    notify(TouchEventType::Ended);
    // The order is Ended, onClicked, then the click callback. The flag is read again before each
    // click step, because the step before it may have disabled the widget.
    if (enabled_) {
        onClicked();
    }
    if (clickCallback_ && enabled_) {
        clickCallback_(this);
    }
}

void Widget::onTouchCancelled(Touch& /*touch*/) {
    if (pressCancelled_) {
        pressCancelled_ = false;
        return;
    }
    setHighlighted(false);
    notify(TouchEventType::Cancelled);
}

void Widget::cancelPress() {
    if (pressCancelled_) {
        return;
    }
    // Set before the notification, so a callback that calls cancelPress again returns at once and
    // Cancelled is not sent twice.
    pressCancelled_ = true;
    setHighlighted(false);
    notify(TouchEventType::Cancelled);
}

void Widget::interceptTouch(TouchPhase /*phase*/, Widget* /*sender*/, Touch& /*touch*/) {}

void Widget::propagate(TouchPhase phase, Touch& touch) {
    // Goes from the nearest ancestor up to the root, passing over nodes that are not widgets.
    for (Node* node = getParent(); node != nullptr; node = node->getParent()) {
        if (auto* ancestor = dynamic_cast<Widget*>(node)) {
            ancestor->interceptTouch(phase, this, touch);
        }
    }
}

void Widget::notify(TouchEventType type) {
    if (touchCallback_) {
        touchCallback_(this, type);
    }
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted != highlighted_) {
        highlighted_ = highlighted;
        onPressStateChanged();
    }
}

}  // namespace kite
