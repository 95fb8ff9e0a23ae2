/*
 * Adds and removes fixed-priority touch listeners, with the listener's own isRegistered as the
 * only state, so callers need no flag of their own.
 */
#include "app/fixed_listener.hpp"

#include "kite/core/director.hpp"

namespace quibo {

void attachFixedListener(const kite::Ptr<kite::EventListenerTouchOneByOne>& listener,
                         int priority) {
    kite::Director* director = kite::Director::getInstance();
    // Keeps a node that enters twice from adding its listener twice. The listener itself must not
    // be null.
    if (director != nullptr && !listener->isRegistered()) {
        director->getEventDispatcher().addEventListenerWithFixedPriority(listener, priority);
    }
}

void detachFixedListener(const kite::Ptr<kite::EventListenerTouchOneByOne>& listener) {
    kite::Director* director = kite::Director::getInstance();
    if (director != nullptr && listener->isRegistered()) {
        director->getEventDispatcher().removeEventListener(listener.get());
    }
}

}  // namespace quibo
