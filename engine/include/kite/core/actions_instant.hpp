#pragma once
// Actions that take no time: they act in the step that reaches them and hand the whole
// step on, so instant actions in a sequence run in order within one frame.

#include <functional>

#include "kite/base/math.hpp"
#include "kite/core/action.hpp"

namespace kite {

class InstantAction : public Action {
  public:
    double step(double dt) override;

  protected:
    InstantAction() = default;
    virtual void execute() = 0;
};

class Show : public InstantAction {
  public:
    static Ptr<Show> create() { return make<Show>(); }
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;

  protected:
    void execute() override;
};

class Hide : public InstantAction {
  public:
    static Ptr<Hide> create() { return make<Hide>(); }
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;

  protected:
    void execute() override;
};

class Place : public InstantAction {
  public:
    explicit Place(Vec2 position) : position_(position) {}
    static Ptr<Place> create(Vec2 position) { return make<Place>(position); }
    Ptr<Action> clone() const override;

  protected:
    void execute() override;

  private:
    Vec2 position_;
};

// Takes the node out of its parent; with cleanup (the default) its actions stop, so nothing
// after this in a sequence runs.
class RemoveSelf : public InstantAction {
  public:
    explicit RemoveSelf(bool cleanup = true) : cleanup_(cleanup) {}
    static Ptr<RemoveSelf> create(bool cleanup = true) { return make<RemoveSelf>(cleanup); }
    Ptr<Action> clone() const override;

  protected:
    void execute() override;

  private:
    bool cleanup_;
};

class CallFunc : public InstantAction {
  public:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    static Ptr<CallFunc> create(std::function<void()> fn) { return make<CallFunc>(std::move(fn)); }
    Ptr<Action> clone() const override;

  protected:
    void execute() override;

  private:
    std::function<void()> fn_;
};

// Like CallFunc, given the node the action runs on.
class CallFuncN : public InstantAction {
  public:
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    static Ptr<CallFuncN> create(std::function<void(Node*)> fn) {
        return make<CallFuncN>(std::move(fn));
    }
    Ptr<Action> clone() const override;

  protected:
    void execute() override;

  private:
    std::function<void(Node*)> fn_;
};

}  // namespace kite
