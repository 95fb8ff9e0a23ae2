/*
 * Starting binds a run to its node; stopping releases it.
 */
#include "kite/core/action.hpp"

namespace kite {

void Action::startWithTarget(Node* target) {
    target_ = target;
    done_ = false;
    ++starts_;
}

void Action::stop() {
    target_ = nullptr;
}

}  // namespace kite
