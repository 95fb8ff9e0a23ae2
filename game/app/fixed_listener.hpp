#pragma once
// Touch listeners at a fixed priority belong to no node, so the nodes that use them (overlays,
// the host's dialogs outside the running scene) register them while they are in the tree.

#include "kite/base/ref.hpp"
#include "kite/core/event.hpp"

namespace quibo {

// Fixed touch priorities, lowest first: the host's dialogs before the game's own overlays.
inline constexpr int kExitConfirmPriority = -1100;
inline constexpr int kBusyIndicatorPriority = -1000;
inline constexpr int kInternetErrorPriority = -129;

// Both do nothing without a director, or when already done.
void attachFixedListener(const kite::Ptr<kite::EventListenerTouchOneByOne>& listener, int priority);
void detachFixedListener(const kite::Ptr<kite::EventListenerTouchOneByOne>& listener);

}  // namespace quibo
