/*
 * One-shot actions that change the node or call a function on their first step and hand the whole
 * dt back, so a sequence goes on to its next child within the same frame.
 */
#include "kite/core/actions_instant.hpp"

#include <algorithm>

#include "kite/core/node.hpp"

namespace kite {

double InstantAction::step(double dt) {
    if (!isDone()) {
        // Marked before execute(), so a nested step in the same run does not fire the effect
        // twice.
        markDone();
        execute();
    }
    return std::max(dt, 0.0);
}

void Show::execute() {
    target_->setVisible(true);
}
Ptr<Action> Show::clone() const {
    return create();
}
Ptr<Action> Show::reverse() const {
    return Hide::create();
}

void Hide::execute() {
    target_->setVisible(false);
}
Ptr<Action> Hide::clone() const {
    return create();
}
Ptr<Action> Hide::reverse() const {
    return Show::create();
}

void Place::execute() {
    target_->setPosition(position_);
}
Ptr<Action> Place::clone() const {
    return create(position_);
}

void RemoveSelf::execute() {
    target_->removeFromParent(cleanup_);
}
Ptr<Action> RemoveSelf::clone() const {
    return create(cleanup_);
}

void CallFunc::execute() {
    if (fn_) {
        fn_();
    }
}
Ptr<Action> CallFunc::clone() const {
    return create(fn_);
}

void CallFuncN::execute() {
    if (fn_) {
        fn_(target_);
    }
}
Ptr<Action> CallFuncN::clone() const {
    return create(fn_);
}

}  // namespace kite
