#pragma once
// Easing: wraps a timed action and bends its progress curve. Popups open with EaseBackOut
// (a little overshoot) and slide with EaseOut / EaseInOut. A single property change (an
// IntervalAction) follows the curve exactly, overshoot included. Other finite actions
// (sequences, spawns, repeats) are stepped forward to the eased time, so their callbacks run
// at eased moments; there, only the parts of a curve that go forward count, which suits the
// In / Out / InOut / Sine curves.

#include "kite/core/actions_interval.hpp"

namespace kite {

enum class EaseCurve {
    In,     // t^rate
    Out,    // 1 - (1 - t)^rate
    InOut,  // In for the first half, Out for the second
    SineIn,
    SineOut,
    SineInOut,
    BackIn,   // pulls back a little before going
    BackOut,  // overshoots a little and settles
    BounceOut,
    ElasticOut,
};

// The curve's value at t in [0, 1]; 0 and 1 map onto themselves.
float easeValue(EaseCurve curve, float t, float rate);

class Ease : public IntervalAction {
  public:
    Ease(Ptr<Action> inner, EaseCurve curve, float rate);
    static Ptr<Ease> create(Ptr<Action> inner, EaseCurve curve, float rate = 2.0F) {
        return make<Ease>(std::move(inner), curve, rate);
    }

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Ptr<Action> clone() const override;
    // The reversed inner action with the mirrored curve (In and Out swap).
    Ptr<Action> reverse() const override;
    Action* getInnerAction() const { return inner_.get(); }
    EaseCurve getCurve() const { return curve_; }

  private:
    Ptr<Action> inner_;
    IntervalAction* interval_ = nullptr;  // inner_, when it follows a fraction
    double innerTime_ = 0.0;              // time handed so far to a stepped inner action
    EaseCurve curve_;
    float rate_;
};

// Shorthands for the common curves.
struct EaseIn {
    static Ptr<Ease> create(Ptr<Action> inner, float rate = 2.0F) {
        return Ease::create(std::move(inner), EaseCurve::In, rate);
    }
};
struct EaseOut {
    static Ptr<Ease> create(Ptr<Action> inner, float rate = 2.0F) {
        return Ease::create(std::move(inner), EaseCurve::Out, rate);
    }
};
struct EaseInOut {
    static Ptr<Ease> create(Ptr<Action> inner, float rate = 2.0F) {
        return Ease::create(std::move(inner), EaseCurve::InOut, rate);
    }
};
struct EaseSineInOut {
    static Ptr<Ease> create(Ptr<Action> inner) {
        return Ease::create(std::move(inner), EaseCurve::SineInOut);
    }
};
struct EaseBackOut {
    static Ptr<Ease> create(Ptr<Action> inner) {
        return Ease::create(std::move(inner), EaseCurve::BackOut);
    }
};
struct EaseBackIn {
    static Ptr<Ease> create(Ptr<Action> inner) {
        return Ease::create(std::move(inner), EaseCurve::BackIn);
    }
};
struct EaseBounceOut {
    static Ptr<Ease> create(Ptr<Action> inner) {
        return Ease::create(std::move(inner), EaseCurve::BounceOut);
    }
};
struct EaseElasticOut {
    static Ptr<Ease> create(Ptr<Action> inner) {
        return Ease::create(std::move(inner), EaseCurve::ElasticOut);
    }
};

}  // namespace kite
