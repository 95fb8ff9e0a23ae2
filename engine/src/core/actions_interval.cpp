/*
 * Spreads a change to a node over a duration. IntervalAction::step() adds up time and passes the
 * progress to update(), ending on exactly 1. Subclasses that need a start value read it from the
 * node in startWithTarget(), after the base call, and work out each update from it. The To kinds
 * head for a fixed value and the By kinds for an offset or factor. clone() passes on the
 * parameters, not the progress.
 */
#include "kite/core/actions_interval.hpp"

#include <algorithm>
#include <cmath>

#include "kite/base/log.hpp"
#include "kite/core/node.hpp"

namespace kite {
namespace {

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

std::uint8_t lerpByte(std::uint8_t a, std::uint8_t b, float t) {
    const float v = lerp(static_cast<float>(a), static_cast<float>(b), t);
    // Clamped because an eased t can leave the range 0 to 1: fading from 0 to 255 at t = 1.1 gives
    // about 280, which would otherwise wrap to a small value.
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

Vec2 bezierPoint(Vec2 p0, const BezierPath& path, float t) {
    // The four weights add up to 1 for any t; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    const float u = 1.0F - t;
    const float a = u * u * u;
    const float b = 3.0F * u * u * t;
    const float c = 3.0F * u * t * t;
    const float d = t * t * t;
    return p0 * a + path.control1 * b + path.control2 * c + path.end * d;
}

// Keeps up with position changes other actions made since our last update, so that
// relative motions on one node add up.
Vec2 followPosition(const Node& node, Vec2& start, Vec2 previous) {
    // If we last set x = 5 and the node is now at 8, start moves by 3. The caller must store the
    // position it sets next as its previous one, or the next call would count our own motion as
    // foreign.
    start += node.getPosition() - previous;
    return start;
}

}  // namespace

// --- IntervalAction ---------------------------------------------------------------------------

IntervalAction::IntervalAction(double duration) : duration_(std::max(duration, 0.0)) {}

void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
}

double IntervalAction::step(double dt) {
    // A negative dt counts as zero, so progress does not run backwards.
    elapsed_ += std::max(dt, 0.0);
    // The tolerance ends a run whose summed frames fall a hair short of the duration. A zero
    // duration also ends here, so the division below does not see it.
    if (elapsed_ + kTimeEpsilon >= duration_) {
        // Exactly 1 however far the frame overshot, so the end value is reached.
        update(1.0F);
        markDone();
        // The overshoot goes back to the parent: 1.2 elapsed of a duration of 1.0 returns 0.2.
        return std::max(elapsed_ - duration_, 0.0);
    }
    update(static_cast<float>(elapsed_ / duration_));
    return kRunning;
}

// --- DelayTime ----------------------------------------------------------------------------------

Ptr<Action> DelayTime::clone() const {
    return create(getDuration());
}
Ptr<Action> DelayTime::reverse() const {
    // Waiting has no direction, so the reverse is an equal delay.
    return create(getDuration());
}

// --- Moves --------------------------------------------------------------------------------------

void MoveTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // Read at the start of the run, not at creation, so the move begins wherever the node is when
    // its turn comes.
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    target_->setPosition(Vec2::lerp(start_, end_, t));
}

Ptr<Action> MoveTo::clone() const {
    return create(getDuration(), end_);
}

void MoveBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // Both are equal at first, so the first update finds no foreign shift unless something else
    // has moved the node since.
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    const Vec2 p = followPosition(*target_, start_, previous_) + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

Ptr<Action> MoveBy::clone() const {
    return create(getDuration(), delta_);
}
Ptr<Action> MoveBy::reverse() const {
    // The opposite offset, applied from wherever the node is when the reverse starts.
    return create(getDuration(), -delta_);
}

// --- Scales -------------------------------------------------------------------------------------

void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

Ptr<Action> ScaleTo::clone() const {
    return create(getDuration(), endX_, endY_);
}

void ScaleBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleBy::update(float t) {
    // The factor applies to the scale at the start: from 2 with factor 3, it passes 4 at t = 0.5
    // and ends at 6.
    target_->setScale(lerp(startX_, startX_ * factorX_, t), lerp(startY_, startY_ * factorY_, t));
}

Ptr<Action> ScaleBy::clone() const {
    return create(getDuration(), factorX_, factorY_);
}

Ptr<Action> ScaleBy::reverse() const {
    if (factorX_ == 0.0F || factorY_ == 0.0F) {
        // A zero factor has no inverse to scale back with. The null also makes a Sequence or Spawn
        // around it irreversible.
        return nullptr;
    }
    return create(getDuration(), 1.0F / factorX_, 1.0F / factorY_);
}

// --- Rotations ----------------------------------------------------------------------------------

void RotateTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getRotation();
    // Picks the shorter way round. From 350 to 10 the difference is -340, which becomes +20. fmod
    // keeps the sign of its first argument, so both directions need their own correction.
    float delta = std::fmod(end_ - start_, 360.0F);
    if (delta > 180.0F) {
        delta -= 360.0F;
    } else if (delta < -180.0F) {
        delta += 360.0F;
    }
    delta_ = delta;
}

void RotateTo::update(float t) {
    // The last step lands on the angle asked for, not on an equivalent one past 360.
    target_->setRotation(t == 1.0F ? end_ : start_ + delta_ * t);
}

Ptr<Action> RotateTo::clone() const {
    return create(getDuration(), end_);
}

void RotateBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    // Full turns are kept, unlike in RotateTo: a delta of 720 has turned the node by 360 at t =
    // 0.5 and goes round twice.
    target_->setRotation(start_ + delta_ * t);
}

Ptr<Action> RotateBy::clone() const {
    return create(getDuration(), delta_);
}
Ptr<Action> RotateBy::reverse() const {
    return create(getDuration(), -delta_);
}

// --- Colour -------------------------------------------------------------------------------------

void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    target_->setOpacity(lerpByte(start_, end_, t));
}

Ptr<Action> FadeTo::clone() const {
    return create(getDuration(), end_);
}

Ptr<Action> FadeIn::clone() const {
    return create(getDuration());
}
Ptr<Action> FadeIn::reverse() const {
    // This kind of fade is created from its duration alone, so changing the class is what turns it
    // round.
    return FadeOut::create(getDuration());
}
Ptr<Action> FadeOut::clone() const {
    return create(getDuration());
}
Ptr<Action> FadeOut::reverse() const {
    return FadeIn::create(getDuration());
}

void TintTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t) {
    target_->setColor(Color3B{lerpByte(start_.r, end_.r, t), lerpByte(start_.g, end_.g, t),
                              lerpByte(start_.b, end_.b, t)});
}

Ptr<Action> TintTo::clone() const {
    return create(getDuration(), end_);
}

// --- Blink --------------------------------------------------------------------------------------

void Blink::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // Kept so that both the last update and an early stop() can put it back.
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (t >= 1.0F) {
        target_->setVisible(originalVisible_);
        return;
    }
    // Each blink takes one slice, hidden in its first half and visible in its second. With times_
    // at 2 the slice is 0.5: t = 0.6 is hidden and t = 0.8 is visible. This relies on times_ being
    // at least 1.
    const float slice = 1.0F / static_cast<float>(times_);
    const float phase = std::fmod(t, slice);
    target_->setVisible(phase >= slice * 0.5F);
}

void Blink::stop() {
    // Must come before the base stop(), which clears target_. Without a target there is nothing to
    // restore.
    if (target_ != nullptr) {
        target_->setVisible(originalVisible_);
    }
    IntervalAction::stop();
}

Ptr<Action> Blink::clone() const {
    return create(getDuration(), times_);
}

// --- Bezier -------------------------------------------------------------------------------------

void BezierTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getPosition();
}

void BezierTo::update(float t) {
    // Relative to the start, so the curve's end is exact at t = 1.
    const BezierPath rel{path_.control1 - start_, path_.control2 - start_, path_.end - start_};
    target_->setPosition(start_ + bezierPoint(Vec2{}, rel, t));
}

Ptr<Action> BezierTo::clone() const {
    return create(getDuration(), path_);
}

void BezierBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void BezierBy::update(float t) {
    // path_ holds offsets from the start, so the curve begins at the origin and is added to the
    // followed start.
    const Vec2 p = followPosition(*target_, start_, previous_) + bezierPoint(Vec2{}, path_, t);
    target_->setPosition(p);
    previous_ = p;
}

Ptr<Action> BezierBy::clone() const {
    return create(getDuration(), path_);
}

Ptr<Action> BezierBy::reverse() const {
    // The same curve walked backwards, seen from its end point.
    const BezierPath back{path_.control2 - path_.end, path_.control1 - path_.end, -path_.end};
    // For control points (2,5) and (8,5) with end (10,0), the way back has (-2,5) and (-8,5) with
    // end (-10,0).
    return create(getDuration(), back);
}

// --- Progress -----------------------------------------------------------------------------------

void ProgressFromTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // Looked up again on each start, as the target may differ; null means the node has no
    // percentage to set.
    bar_ = dynamic_cast<PercentageTarget*>(target);
    if (bar_ == nullptr && !warned_) {
        warned_ = true;  // once per action, not once per round of a repeat
        log("Progress action: node '%s' shows no percentage; nothing to drive",
            target->getName().c_str());
    }
}

void ProgressFromTo::update(float t) {
    // Without a bar the action still runs its full time, so a sequence around it keeps its timing.
    if (bar_ != nullptr) {
        bar_->setPercentage(lerp(from_, to_, t));
    }
}

Ptr<Action> ProgressFromTo::clone() const {
    return create(getDuration(), from_, to_);
}
Ptr<Action> ProgressFromTo::reverse() const {
    return create(getDuration(), to_, from_);
}

void ProgressTo::startWithTarget(Node* target) {
    // Has to come first, because it sets bar_. from_ is then read afresh on each start, so a
    // repeated run begins at the percentage shown at that moment.
    ProgressFromTo::startWithTarget(target);
    if (bar_ != nullptr) {
        from_ = bar_->getPercentage();
    }
}

Ptr<Action> ProgressTo::clone() const {
    // from_ is left out because the copy reads its own when it starts.
    return create(getDuration(), to_);
}

}  // namespace kite
