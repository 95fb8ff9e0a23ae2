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

    // Calls `callback` every frame with the frame time; lower priorities run first, equal
    // ones in the order they were scheduled. Scheduling a target again replaces its update.
    // A paused target's new update starts paused.
    void scheduleUpdate(const void* target, int priority, SchedulerCallback callback);
    void unscheduleUpdate(const void* target);

    // Calls `callback` after `delay`, then every `interval` seconds (0 = every frame),
    // `repeat` more times (kScheduleRepeatForever for ever). The callback receives the
    // interval (or the frame time when the interval is 0). Re-scheduling a key replaces it.
    // Without a delay the first call comes after one interval. A long frame owes every call
    // it spans (catch-up). `paused` pauses the whole target, as pauseTarget does.
    // Anything scheduled from inside a callback starts counting with the next frame.
    void schedule(SchedulerCallback callback, const void* target, float interval, unsigned repeat,
                  float delay, bool paused, std::string_view key);
    void scheduleOnce(SchedulerCallback callback, const void* target, float delay,
                      std::string_view key);
    void unschedule(std::string_view key, const void* target);
    // Also forgets the target's pause, since another object may later have its address.
    void unscheduleAllForTarget(const void* target);
    // Every timer and every update except the system ones (the action manager keeps running).
    void unscheduleAll();
    bool isScheduled(std::string_view key, const void* target) const;

    // A paused target's updates and timers do not run and its timers' time stands still;
    // the pause holds for what is scheduled on it later, until resumeTarget.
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
