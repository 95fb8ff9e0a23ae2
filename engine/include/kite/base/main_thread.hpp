#pragma once
// Hands work from worker threads to the main thread. The director drains the queue once at
// the start of every frame; work posted during a frame (even from the main thread) runs on
// the next one, in the order it was posted.

#include <functional>
#include <mutex>
#include <vector>

namespace kite {

class MainThreadQueue {
  public:
    static MainThreadQueue& instance();

    void post(std::function<void()> task);
    // Runs what was posted before this call; returns how many tasks ran.
    std::size_t drain();
    std::size_t pending() const;
    // Drops queued work (engine shutdown).
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::function<void()>> running_;
};

inline void runOnMainThread(std::function<void()> task) {
    MainThreadQueue::instance().post(std::move(task));
}

}  // namespace kite
