#pragma once
// Per-frame updates and timed callbacks. Targets are opaque keys (a node's address, or any
// object's for the global scheduler); a target must unschedule itself before it dies
// (nodes do so on cleanup and destruction).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kite {

using SchedulerCallback = std::function<void(float dt)>;
inline constexpr unsigned kScheduleRepeatForever = 0xFFFFFFFEU;

class Scheduler {
public:
    // Priorities below this run before every game update (the action manager uses it).
    static constexpr int kPrioritySystem = -2147483647 - 1;

    Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // Calls `callback` every frame with the frame time; lower priorities run first.
    void scheduleUpdate(const void* target, int priority, SchedulerCallback callback);
    void unscheduleUpdate(const void* target);

    // Calls `callback` after `delay`, then every `interval` seconds (0 = every frame),
    // `repeat` more times (kScheduleRepeatForever for ever). The callback receives the
    // interval (or the frame time when the interval is 0). Re-scheduling a key replaces it.
    void schedule(SchedulerCallback callback, const void* target, float interval,
                  unsigned repeat, float delay, bool paused, std::string_view key);
    void scheduleOnce(SchedulerCallback callback, const void* target, float delay,
                      std::string_view key);
    void unschedule(std::string_view key, const void* target);
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();
    bool isScheduled(std::string_view key, const void* target) const;

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Time scale for every callback and update (1 = real time).
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float timeScale_ = 1.0F;
};

}  // namespace kite
