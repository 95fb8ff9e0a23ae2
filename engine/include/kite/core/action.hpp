#pragma once
// Timed actions. An action runs on one node (its target) and is advanced by the
// ActionManager once per frame with the frame time. Timing is exact under a stepped clock:
// step() returns the time an action did not use when it finished in the middle of a frame,
// and sequences, repeats and spawns hand that time on, so a sequence of 0.5 s and 0.3 s ends
// exactly 0.8 s after it started.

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
    virtual void stop();

    bool isDone() const { return done_; }
    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    virtual double getDuration() const { return 0.0; }

protected:
    Action() = default;
    void markDone() { done_ = true; }
    Node* target_ = nullptr;

private:
    int tag_ = kInvalidTag;
    bool done_ = false;

    friend class ActionManager;
};

// Runs every node's actions once per frame, before the per-frame updates.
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
    struct Entry;
    void compact();
    std::vector<Ptr<Node>> targets_;  // one reference per node with running actions
    bool updating_ = false;
};

}  // namespace kite
