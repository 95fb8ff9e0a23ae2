#pragma once
// Timed actions. An action runs on one node (its target) and is advanced by the
// ActionManager once per frame with the frame time. Timing is exact under a stepped clock:
// step() returns the time an action did not use when it finished in the middle of a frame,
// and sequences, repeats and spawns hand that time on, so a sequence of 0.5 s and 0.3 s ends
// exactly 0.8 s after it started.

#include <cstdint>
#include <vector>

#include "kite/base/ref.hpp"

namespace kite {

class Node;

// Comparisons of accumulated time allow for float rounding of stepped frames.
inline constexpr double kTimeEpsilon = 1e-6;

class Action : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    // Result of step() while the action still runs.
    static constexpr double kRunning = -1.0;

    // Called when the action starts (again, for repeats) on a target.
    virtual void startWithTarget(Node* target);
    // Advances by dt seconds. Returns kRunning while running, otherwise the unused part
    // of dt (>= 0) once the action has finished in this step.
    virtual double step(double dt) = 0;
    // Called when the action is removed from its target before or after finishing.
    // Overrides must call the base, which lets go of the target.
    virtual void stop();

    // A fresh copy in its initial state, for running the same motion on another node.
    // Null for actions that cannot be copied.
    virtual Ptr<Action> clone() const { return nullptr; }
    // The action that undoes this one (relative actions, sequences of them); null when
    // there is no natural reverse.
    virtual Ptr<Action> reverse() const { return nullptr; }

    bool isDone() const { return done_; }
    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    virtual double getDuration() const { return 0.0; }

  protected:
    Action() = default;
    void markDone() { done_ = true; }
    // True once stop() ran since the last start: an action whose own callback stopped it
    // (by removing the node, say) must not go on stepping.
    bool wasStopped() const { return target_ == nullptr; }
    // Counts starts, so a compound action can tell that a child's callback stopped it or
    // even started it afresh (by removing the node, say, or running it again).
    std::uint32_t startCount() const { return starts_; }
    // True when stop() or a new start happened since the start numbered `run`: the old run
    // must not go on stepping.
    bool wasInterrupted(std::uint32_t run) const { return target_ == nullptr || starts_ != run; }
    // Stops an action (a child of a compound one) and makes sure it lets go of its target,
    // even when a stop() override forgot to call the base.
    static void stopAndDetach(Action& action) {
        action.stop();
        action.target_ = nullptr;
    }
    Node* target_ = nullptr;

  private:
    int tag_ = kInvalidTag;
    std::uint32_t starts_ = 0;
    bool done_ = false;
    // The ActionManager frame in which the action was added from inside that frame; such
    // an action first steps in the next frame.
    std::uint64_t addedInFrame_ = 0;

    friend class ActionManager;
};

// Runs every node's actions once per frame, before the per-frame updates.
// Removing actions never erases from a list that may be in use: the slot is cleared and the
// action parked until the end of the next update, so callbacks may remove nodes, stop or
// start actions of any node and replace the scene while actions are stepping.
class ActionManager {
  public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    void addAction(const Ptr<Action>& action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActions(const Node* target) const;
    std::size_t getNumberOfRunningActionsByTag(const Node* target, int tag) const;
    // Number of nodes that currently have actions.
    std::size_t targetCount() const;

    void update(double dt);

  private:
    void stepTarget(Node& node, double dt);
    void retire(std::vector<Ptr<Action>>& list, std::size_t index);
    void compact();
    std::vector<Ptr<Node>> targets_;  // one reference per node with running actions
    // Removed actions, kept alive until no step can be using them.
    std::vector<Ptr<Action>> retired_;
    std::vector<Ptr<Action>> dying_;  // retired ones being released (kept for capacity)
    std::vector<Ptr<Node>> dropped_;  // targets left without actions, being released
    std::uint64_t frame_ = 0;
    bool updating_ = false;
    bool dirty_ = false;  // some list has cleared slots
};

}  // namespace kite
