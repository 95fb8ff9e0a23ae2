#pragma once
// Tests without a director drain kite::MainThreadQueue themselves: these drain in a loop with a
// short sleep until a condition holds or a safety deadline passes.

#include <chrono>
#include <functional>

namespace quibo::test {

// True when done() held before the deadline. done() is checked after every drain.
bool pumpMainThreadUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds deadline = std::chrono::seconds(5));

// Keeps draining for a while (to show that something does NOT arrive).
void pumpMainThreadFor(std::chrono::milliseconds duration);

}  // namespace quibo::test
