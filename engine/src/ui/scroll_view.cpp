/*
 * A vertical scroll area: a clipping layout that moves an inner container up and down behind its
 * own rectangle. Touches on the view itself and those reported by other widgets both end up in
 * interceptTouch, which turns them into a drag and, when the finger lifts while moving, into
 * inertia. update then carries on a timed scroll or the inertia, one at a time. Drag, inertia,
 * jumps and timed scrolls all place the container through setInnerY, which keeps it within its
 * limits.
 */
#include "kite/ui/scroll_view.hpp"

#include <algorithm>
#include <cmath>

#include "culled_visit.hpp"
#include "kite/core/director.hpp"

namespace kite {
namespace {

// Inertia loses this fraction of its speed per second, and stops below the floor.
constexpr float kInertiaDecay = 4.0F;
constexpr float kInertiaFloor = 20.0F;
// Moves older than this when the finger lifts mean it rested: no inertia.
constexpr double kRestTime = 0.1;

double now() {
    const Director* director = Director::getInstance();
    return director != nullptr ? director->getTotalTime() : 0.0;
}

// The scrolled container draws only what the view shows of it: the clip would hide the rest
// anyway, but a long content would still cost every quad of it each frame.
class InnerContainer : public Layout {
  public:
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override {
        const Node* view = getParent();
        // Culling needs the parent's rectangle. A container that clips by itself must take the
        // Layout path, since that is where its clip is pushed.
        if (view == nullptr || !isVisible() || isClippingEnabled()) {
            Layout::visit(renderer, parentTransform);
            return;
        }
        const Size shown = view->getContentSize();
        // The view's rectangle is given in the view's own space, so it goes through the parent
        // transform alone; the container's transform would shift it along with the scrolling.
        visitCulled(*this, renderer, parentTransform,
                    transformRect(Rect{0.0F, 0.0F, shown.width, shown.height}, parentTransform));
    }
};

}  // namespace

ScrollView::ScrollView() : inner_(make<InnerContainer>()) {
    Node::addChild(inner_);
    setClippingEnabled(true);
    setTouchEnabled(true);
}

void ScrollView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();
}

void ScrollView::setContentSize(Size size) {
    Layout::setContentSize(size);
    if (inner_) {
        // Passing the container's present size again makes it grow if the view is now larger. It
        // also returns the view to the top.
        setInnerContainerSize(inner_->getContentSize());
    }
}

// The container is never made smaller than the view, which keeps minY at 0 or below. The limits
// change with the size, so the position starts again from the top.
void ScrollView::setInnerContainerSize(Size size) {
    const Size view = getContentSize();
    inner_->setContentSize(
        Size{std::max(size.width, view.width), std::max(size.height, view.height)});
    jumpToTop();
}

// The y axis points up, so this lowest position shows the top of the content and 0 shows its
// bottom. A view 300 high with a content of 1000 gives -700.
float ScrollView::minY() const {
    return getContentSize().height - inner_->getContentSize().height;
}

void ScrollView::setInnerY(float y) {
    // std::clamp needs its lower bound not to exceed the upper one, so this relies on minY being
    // at most 0.
    inner_->setPosition(0.0F, std::clamp(y, minY(), 0.0F));
}

void ScrollView::jumpToPercentVertical(float percent) {
    stopMotion();
    // 0 percent is the top and 100 the bottom: with minY at -700, 25 percent gives -525.
    setInnerY(minY() * (1.0F - std::clamp(percent, 0.0F, 100.0F) / 100.0F));
}

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated) {
    // A time of zero or less would make update divide by zero, so it jumps instead.
    if (seconds <= 0.0F) {
        jumpToPercentVertical(percent);
        return;
    }
    stopMotion();
    animFrom_ = inner_->getPositionY();
    animTo_ = minY() * (1.0F - std::clamp(percent, 0.0F, 100.0F) / 100.0F);
    animTime_ = seconds;
    animElapsed_ = 0.0F;
    animAttenuated_ = attenuated;
    animating_ = true;
}

float ScrollView::getScrolledPercentVertical() const {
    const float range = minY();
    // A content no taller than the view has no range to divide by and counts as 0 percent.
    if (range >= 0.0F) {
        return 0.0F;
    }
    return (1.0F - inner_->getPositionY() / range) * 100.0F;
}

void ScrollView::stopMotion() {
    animating_ = false;
    inertia_ = 0.0F;
}

void ScrollView::update(float dt) {
    if (animating_) {
        animElapsed_ += dt;
        float t = std::min(animElapsed_ / animTime_, 1.0F);
        if (animAttenuated_) {
            // Starts fast and slows towards the end: halfway through the time, 0.5 becomes 0.875
            // of the distance.
            t = 1.0F - (1.0F - t) * (1.0F - t) * (1.0F - t);
        }
        setInnerY(animFrom_ + (animTo_ - animFrom_) * t);
        animating_ = animElapsed_ < animTime_;
        return;
    }
    if (inertia_ != 0.0F && !dragging_) {
        const float before = inner_->getPositionY();
        setInnerY(before + inertia_ * dt);
        // The exponential makes the loss of speed independent of the frame rate: after a quarter
        // of a second about 37 percent is left.
        inertia_ *= std::exp(-kInertiaDecay * dt);
        // At either end the clamp leaves the position as it was, which ends the inertia.
        const bool stuck = inner_->getPositionY() == before;
        if (stuck || std::fabs(inertia_) < kInertiaFloor) {
            inertia_ = 0.0F;
        }
    }
}

bool ScrollView::onTouchBegan(Touch& touch) {
    if (!Layout::onTouchBegan(touch)) {
        return false;
    }
    interceptTouch(TouchPhase::Began, this, touch);
    return true;
}

void ScrollView::onTouchMoved(Touch& touch) {
    interceptTouch(TouchPhase::Moved, this, touch);
    Layout::onTouchMoved(touch);
}

void ScrollView::onTouchEnded(Touch& touch) {
    interceptTouch(TouchPhase::Ended, this, touch);
    Layout::onTouchEnded(touch);
}

void ScrollView::onTouchCancelled(Touch& touch) {
    interceptTouch(TouchPhase::Cancelled, this, touch);
    Layout::onTouchCancelled(touch);
}

void ScrollView::trackVelocity(float dy) {
    const double t = now();
    const double elapsed = t - lastMoveTime_;
    // Moves that arrive with the same clock time are skipped here, which avoids a division by zero
    // and keeps the last speed.
    if (elapsed > 0.0) {
        velocity_ = static_cast<float>(dy / elapsed);
        lastMoveTime_ = t;
    }
}

void ScrollView::interceptTouch(TouchPhase phase, Widget* sender, Touch& touch) {
    Layout::interceptTouch(phase, sender, touch);
    if (!isTouchEnabled() || !isEnabled()) {
        return;
    }
    const float y = touch.getLocation().y;
    switch (phase) {
        case TouchPhase::Began:
            // A new touch stops a running scroll, so the content is caught where it is.
            stopMotion();
            tracking_ = true;
            dragging_ = false;
            startY_ = y;
            dragFromInnerY_ = inner_->getPositionY();
            velocity_ = 0.0F;
            lastMoveTime_ = now();
            return;
        case TouchPhase::Moved:
            if (!tracking_) {
                return;
            }
            // Small movements stay a press. Once the threshold is passed the drag lasts until the
            // touch ends, and a child that sent the touch has its press cancelled, once.
            if (!dragging_ && std::fabs(y - startY_) > kDragThreshold) {
                dragging_ = true;
                if (sender != this) {
                    sender->cancelPress();
                }
            }
            if (dragging_) {
                // The position comes from the whole distance since the touch began, not from
                // adding up moves. A finger that has gone past an end must come back the same way
                // before the content moves again.
                setInnerY(dragFromInnerY_ + (y - startY_));
                trackVelocity(touch.getDelta().y);
            }
            return;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            // A cancelled touch is treated like a lifted one. The speed is used only if the last
            // timed move is recent enough.
            if (dragging_ && now() - lastMoveTime_ <= kRestTime) {
                inertia_ = velocity_;
            }
            tracking_ = false;
            dragging_ = false;
            return;
    }
}

}  // namespace kite
