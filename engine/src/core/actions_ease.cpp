/*
 * Bends the progress of a wrapped action along a curve. Ease takes its duration from the inner
 * action, so its own progress covers the same time, and update() maps that progress through
 * easeValue(). An inner interval action is given the eased value directly; any other kind can only
 * be stepped forwards, so it receives the time the curve has gained since the last update.
 */
#include "kite/core/actions_ease.hpp"

#include <algorithm>
#include <cmath>

#include "kite/base/math.hpp"

namespace kite {
namespace {

// Sets how far the Back curves overshoot: with this value BackIn stays below 0 until t is about
// 0.63, and BackOut is above 1 from about 0.37 on.
constexpr float kBackOvershoot = 1.70158F;

// Four parabolas that join without a jump: at t = 1/2.75 the first gives 1, and the second starts
// at 0.25 + 0.75 = 1.
float bounceOut(float t) {
    if (t < 1.0F / 2.75F) {
        return 7.5625F * t * t;
    }
    if (t < 2.0F / 2.75F) {
        t -= 1.5F / 2.75F;
        return 7.5625F * t * t + 0.75F;
    }
    if (t < 2.5F / 2.75F) {
        t -= 2.25F / 2.75F;
        return 7.5625F * t * t + 0.9375F;
    }
    t -= 2.625F / 2.75F;
    return 7.5625F * t * t + 0.984375F;
}

// A fading sine around 1. At t = 1 the formula would give about 1.0005, which is why easeValue()
// pins the ends itself.
float elasticOut(float t) {
    constexpr float period = 0.3F;
    return std::pow(2.0F, -10.0F * t) * std::sin((t - period / 4.0F) * (2.0F * kPi) / period) +
           1.0F;
}

EaseCurve mirrored(EaseCurve curve) {
    switch (curve) {
        case EaseCurve::In:
            return EaseCurve::Out;
        case EaseCurve::Out:
            return EaseCurve::In;
        case EaseCurve::SineIn:
            return EaseCurve::SineOut;
        case EaseCurve::SineOut:
            return EaseCurve::SineIn;
        case EaseCurve::BackIn:
            return EaseCurve::BackOut;
        case EaseCurve::BackOut:
            return EaseCurve::BackIn;
        default:
            // In-out curves are symmetric about their middle and need no partner; BounceOut and
            // ElasticOut are also kept as they are.
            return curve;
    }
}

}  // namespace

float easeValue(EaseCurve curve, float t, float rate) {
    if (t <= 0.0F || t >= 1.0F) {
        return t <= 0.0F ? 0.0F : 1.0F;
    }
    switch (curve) {
        case EaseCurve::In:
            return std::pow(t, rate);
        case EaseCurve::Out:
            // In turned round: with rate 2 and t = 0.5, In gives 0.25 and Out gives 0.75.
            return 1.0F - std::pow(1.0F - t, rate);
        case EaseCurve::InOut:
            return t < 0.5F ? 0.5F * std::pow(2.0F * t, rate)
                            : 1.0F - 0.5F * std::pow(2.0F * (1.0F - t), rate);
        case EaseCurve::SineIn:
            return 1.0F - std::cos(t * kPi * 0.5F);
        case EaseCurve::SineOut:
            return std::sin(t * kPi * 0.5F);
        case EaseCurve::SineInOut:
            return -0.5F * (std::cos(kPi * t) - 1.0F);
        case EaseCurve::BackIn:
            return t * t * ((kBackOvershoot + 1.0F) * t - kBackOvershoot);
        case EaseCurve::BackOut: {
            const float u = t - 1.0F;
            return u * u * ((kBackOvershoot + 1.0F) * u + kBackOvershoot) + 1.0F;
        }
        case EaseCurve::BounceOut:
            return bounceOut(t);
        case EaseCurve::ElasticOut:
            return elasticOut(t);
    }
    return t;
}

// The base is initialised before the members, so inner is still intact when its duration is read.
// interval_ reads inner_, so inner_ has to be declared ahead of it.
Ease::Ease(Ptr<Action> inner, EaseCurve curve, float rate)
    : IntervalAction(inner ? inner->getDuration() : 0.0),
      inner_(std::move(inner)),
      interval_(dynamic_cast<IntervalAction*>(inner_.get())),
      curve_(curve),
      rate_(rate) {}

void Ease::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    innerTime_ = 0.0;
    if (inner_) {
        inner_->startWithTarget(target);
    }
}

void Ease::update(float t) {
    if (!inner_ || inner_->getTarget() == nullptr) {
        return;
    }
    const float eased = easeValue(curve_, t, rate_);
    if (interval_ != nullptr) {
        interval_->update(eased);
        return;
    }
    const double duration = getDuration();
    const double goal = t >= 1.0F ? duration : static_cast<double>(eased) * duration;
    // Some curves fall back for a while, but a stepped action cannot rewind, so a lower goal is
    // skipped until the curve passes innerTime_ again. At the end it is stepped even by zero, so
    // that it can finish.
    if (goal > innerTime_ || t >= 1.0F) {
        const double delta = std::max(goal - innerTime_, 0.0);
        // Stored before the step, because a callback inside it may restart this action and reset
        // the value.
        innerTime_ = std::max(goal, innerTime_);
        inner_->step(delta);
    }
}

void Ease::stop() {
    if (inner_ && inner_->getTarget() != nullptr) {
        stopAndDetach(*inner_);
    }
    IntervalAction::stop();
}

Ptr<Action> Ease::clone() const {
    Ptr<Action> inner = inner_ ? inner_->clone() : nullptr;
    return inner ? create(std::move(inner), curve_, rate_) : nullptr;
}

Ptr<Action> Ease::reverse() const {
    Ptr<Action> inner = inner_ ? inner_->reverse() : nullptr;
    // In played backwards has the shape of Out, so the curve is swapped along with the inner
    // action.
    return inner ? create(std::move(inner), mirrored(curve_), rate_) : nullptr;
}

}  // namespace kite
