/*
 * Collects tasks from any thread and runs them, in the order posted, on the thread that calls
 * drain().
 */
#include "kite/base/main_thread.hpp"

namespace kite {

MainThreadQueue& MainThreadQueue::instance() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> task) {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
}

std::size_t MainThreadQueue::drain() {
    {
        const std::lock_guard lock(mutex_);
        if (queue_.empty()) {
            return 0;
        }
        // Tasks run outside the lock so that they can post more; those wait for the next drain.
        running_.swap(queue_);
    }
    const std::size_t count = running_.size();
    for (auto& task : running_) {
        task();
    }
    running_.clear();
    return count;
}

std::size_t MainThreadQueue::pending() const {
    const std::lock_guard lock(mutex_);
    // Tasks already taken by a running drain() aren't counted.
    return queue_.size();
}

void MainThreadQueue::clear() {
    const std::lock_guard lock(mutex_);
    queue_.clear();
}

}  // namespace kite
