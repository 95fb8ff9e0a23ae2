#pragma once
// Actions that change one property of their node over a duration. Each maps the elapsed
// fraction t (0 at the start, 1 at the end) onto the property; at the end it lands on the
// exact end value. "To" actions go to a value; "By" actions change the value the node had
// when the action started, and reverse to the opposite change.

#include <cstdint>

#include "kite/base/math.hpp"
#include "kite/core/action.hpp"
#include "kite/core/percentage_target.hpp"

namespace kite {

class IntervalAction : public Action {
  public:
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    double getDuration() const override { return duration_; }
    double getElapsed() const { return elapsed_; }
    // Applies the fraction t of the way; eases may pass values slightly outside [0, 1].
    virtual void update(float t) = 0;

  protected:
    explicit IntervalAction(double duration);

  private:
    double duration_;
    double elapsed_ = 0.0;
};

// Waits; useful inside sequences.
class DelayTime : public IntervalAction {
  public:
    explicit DelayTime(double duration) : IntervalAction(duration) {}
    static Ptr<DelayTime> create(double duration) { return make<DelayTime>(duration); }
    void update(float /*t*/) override {}
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
};

class MoveTo : public IntervalAction {
  public:
    MoveTo(double duration, Vec2 end) : IntervalAction(duration), end_(end) {}
    static Ptr<MoveTo> create(double duration, Vec2 end) { return make<MoveTo>(duration, end); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Ptr<Action> clone() const override;

  private:
    Vec2 end_;
    Vec2 start_;
};

// Moves by a delta. Several MoveBy on one node add up, and a MoveBy keeps up with other
// changes made to the position while it runs.
class MoveBy : public IntervalAction {
  public:
    MoveBy(double duration, Vec2 delta) : IntervalAction(duration), delta_(delta) {}
    static Ptr<MoveBy> create(double duration, Vec2 delta) { return make<MoveBy>(duration, delta); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;

  private:
    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
};

class ScaleTo : public IntervalAction {
  public:
    ScaleTo(double duration, float sx, float sy) : IntervalAction(duration), endX_(sx), endY_(sy) {}
    static Ptr<ScaleTo> create(double duration, float s) { return make<ScaleTo>(duration, s, s); }
    static Ptr<ScaleTo> create(double duration, float sx, float sy) {
        return make<ScaleTo>(duration, sx, sy);
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Ptr<Action> clone() const override;

  private:
    float endX_;
    float endY_;
    float startX_ = 1.0F;
    float startY_ = 1.0F;
};

// Multiplies the scale the node had at the start.
class ScaleBy : public IntervalAction {
  public:
    ScaleBy(double duration, float fx, float fy)
        : IntervalAction(duration), factorX_(fx), factorY_(fy) {}
    static Ptr<ScaleBy> create(double duration, float f) { return make<ScaleBy>(duration, f, f); }
    static Ptr<ScaleBy> create(double duration, float fx, float fy) {
        return make<ScaleBy>(duration, fx, fy);
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Ptr<Action> clone() const override;
    // Null when a factor is zero (nothing divides back).
    Ptr<Action> reverse() const override;

  private:
    float factorX_;
    float factorY_;
    float startX_ = 1.0F;
    float startY_ = 1.0F;
};

// Turns to an angle along the shorter way round.
class RotateTo : public IntervalAction {
  public:
    RotateTo(double duration, float degrees) : IntervalAction(duration), end_(degrees) {}
    static Ptr<RotateTo> create(double duration, float degrees) {
        return make<RotateTo>(duration, degrees);
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Ptr<Action> clone() const override;

  private:
    float end_;
    float start_ = 0.0F;
    float delta_ = 0.0F;
};

class RotateBy : public IntervalAction {
  public:
    RotateBy(double duration, float degrees) : IntervalAction(duration), delta_(degrees) {}
    static Ptr<RotateBy> create(double duration, float degrees) {
        return make<RotateBy>(duration, degrees);
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;

  private:
    float delta_;
    float start_ = 0.0F;
};

class FadeTo : public IntervalAction {
  public:
    FadeTo(double duration, std::uint8_t opacity) : IntervalAction(duration), end_(opacity) {}
    static Ptr<FadeTo> create(double duration, std::uint8_t opacity) {
        return make<FadeTo>(duration, opacity);
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Ptr<Action> clone() const override;

  protected:
    std::uint8_t end_;
    std::uint8_t start_ = 255;
};

class FadeIn : public FadeTo {
  public:
    explicit FadeIn(double duration) : FadeTo(duration, 255) {}
    static Ptr<FadeIn> create(double duration) { return make<FadeIn>(duration); }
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
};

class FadeOut : public FadeTo {
  public:
    explicit FadeOut(double duration) : FadeTo(duration, 0) {}
    static Ptr<FadeOut> create(double duration) { return make<FadeOut>(duration); }
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
};

class TintTo : public IntervalAction {
  public:
    TintTo(double duration, Color3B color) : IntervalAction(duration), end_(color) {}
    static Ptr<TintTo> create(double duration, Color3B color) {
        return make<TintTo>(duration, color);
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Ptr<Action> clone() const override;

  private:
    Color3B end_;
    Color3B start_;
};

// Shows and hides the node `times` times; it ends as visible as it started.
class Blink : public IntervalAction {
  public:
    Blink(double duration, int times) : IntervalAction(duration), times_(times < 1 ? 1 : times) {}
    static Ptr<Blink> create(double duration, int times) { return make<Blink>(duration, times); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override { return clone(); }

  private:
    int times_;
    bool originalVisible_ = true;
};

// Cubic Bezier path: two control points and an end point.
struct BezierPath {
    Vec2 control1;
    Vec2 control2;
    Vec2 end;
};

class BezierTo : public IntervalAction {
  public:
    BezierTo(double duration, BezierPath path) : IntervalAction(duration), path_(path) {}
    static Ptr<BezierTo> create(double duration, BezierPath path) {
        return make<BezierTo>(duration, path);
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Ptr<Action> clone() const override;

  private:
    BezierPath path_;
    Vec2 start_;
};

// The path's points are relative to where the node was at the start.
class BezierBy : public IntervalAction {
  public:
    BezierBy(double duration, BezierPath path) : IntervalAction(duration), path_(path) {}
    static Ptr<BezierBy> create(double duration, BezierPath path) {
        return make<BezierBy>(duration, path);
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;

  private:
    BezierPath path_;
    Vec2 start_;
    Vec2 previous_;
};

// Drives a node that implements PercentageTarget (progress bars); other nodes are left
// alone with a log line.
class ProgressFromTo : public IntervalAction {
  public:
    ProgressFromTo(double duration, float fromPercent, float toPercent)
        : IntervalAction(duration), from_(fromPercent), to_(toPercent) {}
    static Ptr<ProgressFromTo> create(double duration, float fromPercent, float toPercent) {
        return make<ProgressFromTo>(duration, fromPercent, toPercent);
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;

  protected:
    float from_;
    float to_;
    PercentageTarget* bar_ = nullptr;
    bool warned_ = false;
};

// From the bar's percentage at the start to `toPercent`.
class ProgressTo : public ProgressFromTo {
  public:
    ProgressTo(double duration, float toPercent) : ProgressFromTo(duration, 0.0F, toPercent) {}
    static Ptr<ProgressTo> create(double duration, float toPercent) {
        return make<ProgressTo>(duration, toPercent);
    }
    void startWithTarget(Node* target) override;
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override { return nullptr; }
};

}  // namespace kite
