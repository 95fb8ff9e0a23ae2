#pragma once
// Actions made of actions. Time a child did not use when it finished goes on to what comes
// next in the same step, so compound timing stays exact under a stepped clock.

#include <cstddef>
#include <vector>

#include "kite/core/action.hpp"

namespace kite {

// Runs its actions one after another.
class Sequence : public Action {
  public:
    explicit Sequence(std::vector<Ptr<Action>> actions);
    static Ptr<Sequence> create(std::vector<Ptr<Action>> actions) {
        return make<Sequence>(std::move(actions));
    }
    template <class... A>
    static Ptr<Sequence> create(const Ptr<A>&... actions) {
        return make<Sequence>(std::vector<Ptr<Action>>{Ptr<Action>(actions)...});
    }

    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void stop() override;
    double getDuration() const override;
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;

  private:
    std::vector<Ptr<Action>> actions_;
    std::size_t current_ = 0;
    bool childRunning_ = false;
};

// Runs its actions side by side; ends with the last of them.
class Spawn : public Action {
  public:
    explicit Spawn(std::vector<Ptr<Action>> actions);
    static Ptr<Spawn> create(std::vector<Ptr<Action>> actions) {
        return make<Spawn>(std::move(actions));
    }
    template <class... A>
    static Ptr<Spawn> create(const Ptr<A>&... actions) {
        return make<Spawn>(std::vector<Ptr<Action>>{Ptr<Action>(actions)...});
    }

    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void stop() override;
    double getDuration() const override;
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;

  private:
    std::vector<Ptr<Action>> actions_;
    std::vector<bool> finished_;
};

// Runs its action `times` times in a row.
class Repeat : public Action {
  public:
    Repeat(Ptr<Action> inner, unsigned times) : inner_(std::move(inner)), times_(times) {}
    static Ptr<Repeat> create(Ptr<Action> inner, unsigned times) {
        return make<Repeat>(std::move(inner), times);
    }

    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void stop() override;
    double getDuration() const override;
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    Action* getInnerAction() const { return inner_.get(); }

  private:
    Ptr<Action> inner_;
    unsigned times_;
    unsigned count_ = 0;
};

// Runs its action again and again and never finishes. An action that takes no time runs
// once per frame, not without end inside one.
class RepeatForever : public Action {
  public:
    explicit RepeatForever(Ptr<Action> inner) : inner_(std::move(inner)) {}
    static Ptr<RepeatForever> create(Ptr<Action> inner) {
        return make<RepeatForever>(std::move(inner));
    }

    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void stop() override;
    double getDuration() const override;
    Ptr<Action> clone() const override;
    Ptr<Action> reverse() const override;
    Action* getInnerAction() const { return inner_.get(); }

  private:
    Ptr<Action> inner_;
};

}  // namespace kite
