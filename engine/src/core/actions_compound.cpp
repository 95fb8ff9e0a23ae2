/*
 * Runs child actions as one: in order, side by side, a set number of times, or without end. A step
 * returns kRunning while work remains and otherwise the unused part of dt, which the next child or
 * round consumes, so a chain loses no time at its joins. Children get the parent's target when
 * they start and are detached as they finish; stop() detaches those still running. After a child's
 * step the code checks that its own run is still current, because a callback may have stopped or
 * restarted the parent.
 */
#include "kite/core/actions_compound.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kite {
namespace {

// Nulls are dropped once here, so the loops over actions_ can dereference each child unchecked.
std::vector<Ptr<Action>> withoutNulls(std::vector<Ptr<Action>> actions) {
    std::erase_if(actions, [](const Ptr<Action>& a) { return !a; });
    return actions;
}

// Copies of every child, or an empty list when one cannot be copied.
template <class Fn>
bool mapChildren(const std::vector<Ptr<Action>>& in, std::vector<Ptr<Action>>& out, Fn fn) {
    out.clear();
    out.reserve(in.size());
    for (const auto& action : in) {
        Ptr<Action> copy = fn(*action);
        if (!copy) {
            // The copies made so far stay in out; the callers discard them and return null, so no
            // compound is built with a child missing.
            return false;
        }
        out.push_back(std::move(copy));
    }
    return true;
}

}  // namespace

// --- Sequence ----------------------------------------------------------------------------------

Sequence::Sequence(std::vector<Ptr<Action>> actions) : actions_(withoutNulls(std::move(actions))) {}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Only rewinds: the first child is started by step(), not here.
    current_ = 0;
    childRunning_ = false;
}

double Sequence::step(double dt) {
    // Noted before any child runs, so a restart from inside a callback can be told apart from this
    // run.
    const std::uint32_t run = startCount();
    double left = dt;
    while (current_ < actions_.size()) {
        Action& child = *actions_[current_];
        if (!childRunning_) {
            // Started only when its turn comes, so a child that reads the node at its start, as
            // MoveTo does, sees what the earlier children left behind.
            child.startWithTarget(target_);
            childRunning_ = true;
        }
        // With dt 0.5 and a child that needs 0.2 more, left becomes 0.3 and the next child is
        // stepped with that in the same call.
        left = child.step(left);
        if (wasInterrupted(run)) {
            return kRunning;  // a child's callback stopped or restarted us: this run is over
        }
        if (left == kRunning) {
            return kRunning;
        }
        stopAndDetach(child);
        childRunning_ = false;
        ++current_;
    }
    // An empty sequence gets here at once and hands back the whole dt.
    markDone();
    return std::max(left, 0.0);
}

void Sequence::stop() {
    // Only the current child can be attached: earlier ones were detached as they finished, later
    // ones have not started.
    if (childRunning_ && current_ < actions_.size()) {
        stopAndDetach(*actions_[current_]);
    }
    childRunning_ = false;
    Action::stop();
}

double Sequence::getDuration() const {
    double total = 0.0;
    for (const auto& action : actions_) {
        total += action->getDuration();
    }
    return total;
}

Ptr<Action> Sequence::clone() const {
    std::vector<Ptr<Action>> copies;
    if (!mapChildren(actions_, copies, [](const Action& a) { return a.clone(); })) {
        return nullptr;
    }
    return create(std::move(copies));
}

Ptr<Action> Sequence::reverse() const {
    std::vector<Ptr<Action>> copies;
    // One child without a reverse makes the whole sequence irreversible.
    if (!mapChildren(actions_, copies, [](const Action& a) { return a.reverse(); })) {
        return nullptr;
    }
    // Undoing also runs the order backwards: A, B, C becomes the reverse of C, then of B, then of
    // A.
    std::reverse(copies.begin(), copies.end());
    return create(std::move(copies));
}

// --- Spawn -------------------------------------------------------------------------------------

Spawn::Spawn(std::vector<Ptr<Action>> actions)
    : actions_(withoutNulls(std::move(actions))), finished_(actions_.size(), true) {}

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // The flags are true until the first start, so a stop() before it touches no child; a false
    // flag marks a child that stop() has to detach.
    std::fill(finished_.begin(), finished_.end(), false);
    for (auto& action : actions_) {
        action->startWithTarget(target);
    }
}

double Spawn::step(double dt) {
    const std::uint32_t run = startCount();
    // The last child to finish has used the most of this step: its leftover is ours.
    double left = std::max(dt, 0.0);
    bool allDone = true;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) {
            continue;
        }
        // Each child gets the full dt, not what the one before it left over.
        const double r = actions_[i]->step(dt);
        if (wasInterrupted(run)) {
            return kRunning;
        }
        if (r == kRunning) {
            allDone = false;
            continue;
        }
        stopAndDetach(*actions_[i]);
        finished_[i] = true;
        // If two children end in this step with 0.3 and 0.1 left, the spawn was busy until the
        // later one ended, so it returns 0.1.
        left = std::min(left, r);
    }
    if (!allDone) {
        return kRunning;
    }
    markDone();
    return left;
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i]) {
            // Marked before the call, so a nested stop() would skip this child.
            finished_[i] = true;
            stopAndDetach(*actions_[i]);
        }
    }
    Action::stop();
}

double Spawn::getDuration() const {
    double longest = 0.0;
    for (const auto& action : actions_) {
        longest = std::max(longest, action->getDuration());
    }
    return longest;
}

Ptr<Action> Spawn::clone() const {
    std::vector<Ptr<Action>> copies;
    if (!mapChildren(actions_, copies, [](const Action& a) { return a.clone(); })) {
        return nullptr;
    }
    return create(std::move(copies));
}

Ptr<Action> Spawn::reverse() const {
    std::vector<Ptr<Action>> copies;
    if (!mapChildren(actions_, copies, [](const Action& a) { return a.reverse(); })) {
        return nullptr;
    }
    // The order is kept, since the children run side by side.
    return create(std::move(copies));
}

// --- Repeat ------------------------------------------------------------------------------------

void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    count_ = 0;
    // With zero rounds the inner action is not started, and step() finishes at once with the whole
    // dt.
    if (inner_ && times_ > 0) {
        inner_->startWithTarget(target);
    }
}

double Repeat::step(double dt) {
    const std::uint32_t run = startCount();
    double left = dt;
    // Several rounds can end in one step: with an inner interval of 0.2 and dt 0.5, two rounds end
    // and a third gets the remaining 0.1.
    while (inner_ && count_ < times_) {
        left = inner_->step(left);
        if (wasInterrupted(run) || left == kRunning) {
            return kRunning;
        }
        stopAndDetach(*inner_);
        // Restarted only if a round is left, so the inner action stays detached after the last
        // one.
        if (++count_ < times_) {
            inner_->startWithTarget(target_);
        }
    }
    markDone();
    return std::max(left, 0.0);
}

void Repeat::stop() {
    // A missing target means the inner action was never started or is already detached.
    if (inner_ && count_ < times_ && inner_->getTarget() != nullptr) {
        stopAndDetach(*inner_);
    }
    Action::stop();
}

double Repeat::getDuration() const {
    return inner_ ? inner_->getDuration() * static_cast<double>(times_) : 0.0;
}

Ptr<Action> Repeat::clone() const {
    Ptr<Action> inner = inner_ ? inner_->clone() : nullptr;
    return inner ? create(std::move(inner), times_) : nullptr;
}

Ptr<Action> Repeat::reverse() const {
    Ptr<Action> inner = inner_ ? inner_->reverse() : nullptr;
    return inner ? create(std::move(inner), times_) : nullptr;
}

// --- RepeatForever -----------------------------------------------------------------------------

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) {
        inner_->startWithTarget(target);
    }
}

double RepeatForever::step(double dt) {
    if (!inner_) {
        // With nothing to repeat it idles instead of finishing, so it still never ends.
        return kRunning;
    }
    const std::uint32_t run = startCount();
    double left = dt;
    for (;;) {
        // Kept to measure what this round uses. An inner interval of 0.2 with dt 0.5 goes from 0.5
        // to 0.3 to 0.1, then reports kRunning.
        const double before = left;
        left = inner_->step(left);
        if (wasInterrupted(run) || left == kRunning) {
            return kRunning;
        }
        stopAndDetach(*inner_);
        inner_->startWithTarget(target_);
        // A round that used no time would go round again for ever; the next one waits for
        // the next frame.
        if (before - left <= kTimeEpsilon) {
            return kRunning;
        }
    }
}

void RepeatForever::stop() {
    if (inner_ && inner_->getTarget() != nullptr) {
        stopAndDetach(*inner_);
    }
    Action::stop();
}

double RepeatForever::getDuration() const {
    // Infinity carries through the sum in Sequence and the maximum in Spawn, so a parent holding
    // this reports infinity too.
    return std::numeric_limits<double>::infinity();
}

Ptr<Action> RepeatForever::clone() const {
    Ptr<Action> inner = inner_ ? inner_->clone() : nullptr;
    return inner ? create(std::move(inner)) : nullptr;
}

Ptr<Action> RepeatForever::reverse() const {
    Ptr<Action> inner = inner_ ? inner_->reverse() : nullptr;
    return inner ? create(std::move(inner)) : nullptr;
}

}  // namespace kite
