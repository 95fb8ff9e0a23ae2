/*
 * Creates an object's weak control block on first request; on destruction the block's pointer is
 * nulled, and the block is deleted only if its weak count is zero.
 */
#include "kite/base/ref.hpp"

namespace kite {

Ref::~Ref() {
    if (weak_ != nullptr) {
        weak_->object = nullptr;
        if (weak_->weakCount == 0) {
            delete weak_;
        }
    }
}

detail::WeakControl* Ref::weakControl() {
    if (weak_ == nullptr) {
        weak_ = new detail::WeakControl{this, 0};
    }
    return weak_;
}

}  // namespace kite
