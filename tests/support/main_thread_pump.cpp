/*
 * Alternates draining the queue with 2 ms sleeps; the condition is tested before the clock, so
 * even a zero deadline gets one drain and one check.
 */
#include "main_thread_pump.hpp"

#include <thread>

#include "kite/base/main_thread.hpp"

namespace quibo::test {

bool pumpMainThreadUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        kite::MainThreadQueue::instance().drain();
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void pumpMainThreadFor(std::chrono::milliseconds duration) {
    // A condition that never holds turns the deadline into the running time.
    pumpMainThreadUntil([] { return false; }, duration);
}

}  // namespace quibo::test
