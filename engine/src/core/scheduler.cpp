#include "kite/core/scheduler.hpp"

#include <algorithm>
#include <unordered_set>

namespace kite {
namespace {

// Timers compare accumulated time with this slack, like actions, so a 1 s timer stepped by
// float frames of 1/60 s fires on frame 60, not 61.
constexpr double kTimerEpsilon = 1e-6;

struct UpdateEntry {
    const void* target = nullptr;
    int priority = 0;
    SchedulerCallback callback;
    bool paused = false;
    bool removed = false;
};

struct Timer {
    const void* target = nullptr;
    std::string key;
    SchedulerCallback callback;
    double interval = 0.0;
    double delay = 0.0;
    double elapsed = 0.0;
    unsigned repeat = 0;
    unsigned fired = 0;
    bool useDelay = false;
    bool paused = false;
    bool removed = false;
};

// Moves the callbacks of removed entries into `dead` before erasing the entries: destroying a
// callback may destroy what it captured (a node, whose destructor unschedules itself), which
// must not happen while the lists are being rearranged.
template <class Entry>
void sweep(std::vector<Entry>& entries, std::vector<SchedulerCallback>& dead) {
    for (auto& e : entries) {
        if (e.removed) {
            dead.push_back(std::move(e.callback));
        }
    }
    std::erase_if(entries, [](const Entry& e) { return e.removed; });
}

}  // namespace

struct Scheduler::Impl {
    // Sorted by priority; equal priorities keep the order they were scheduled in.
    std::vector<UpdateEntry> updates;
    std::vector<Timer> timers;
    // Scheduled while callbacks run; joined after the frame's callbacks, so the lists being
    // walked never move.
    std::vector<UpdateEntry> pendingUpdates;
    std::vector<Timer> pendingTimers;
    std::unordered_set<const void*> pausedTargets;
    std::vector<SchedulerCallback> dead;  // kept for its capacity
    bool updating = false;
    bool sweeping = false;
    bool dirty = false;

    bool isPaused(const void* target) const { return pausedTargets.contains(target); }

    void insertUpdate(UpdateEntry entry) {
        auto at = std::upper_bound(
            updates.begin(), updates.end(), entry.priority,
            [](int priority, const UpdateEntry& e) { return priority < e.priority; });
        updates.insert(at, std::move(entry));
    }

    void markRemoved(bool& removed) {
        if (!removed) {
            removed = true;
            dirty = true;
        }
    }

    template <class Pred>
    void removeUpdatesIf(Pred pred) {
        for (auto* list : {&updates, &pendingUpdates}) {
            for (auto& e : *list) {
                if (!e.removed && pred(e)) {
                    markRemoved(e.removed);
                }
            }
        }
    }

    template <class Pred>
    void removeTimersIf(Pred pred) {
        for (auto* list : {&timers, &pendingTimers}) {
            for (auto& t : *list) {
                if (!t.removed && pred(t)) {
                    markRemoved(t.removed);
                }
            }
        }
    }

    // Outside callbacks nothing can be running, so removed entries go at once.
    void sweepIfIdle() {
        if (!updating && dirty) {
            sweepAll();
        }
    }

    void sweepAll() {
        if (sweeping) {
            return;  // a dying callback unscheduled more; the loop below picks it up
        }
        sweeping = true;
        while (dirty) {
            dirty = false;
            sweep(updates, dead);
            sweep(timers, dead);
            sweep(pendingUpdates, dead);
            sweep(pendingTimers, dead);
            dead.clear();
        }
        sweeping = false;
    }

    void joinPending() {
        for (auto& e : pendingUpdates) {
            insertUpdate(std::move(e));
        }
        pendingUpdates.clear();
        for (auto& t : pendingTimers) {
            timers.push_back(std::move(t));
        }
        pendingTimers.clear();
    }

    void setPaused(const void* target, bool paused) {
        for (auto* list : {&updates, &pendingUpdates}) {
            for (auto& e : *list) {
                if (e.target == target) {
                    e.paused = paused;
                }
            }
        }
        for (auto* list : {&timers, &pendingTimers}) {
            for (auto& t : *list) {
                if (t.target == target) {
                    t.paused = paused;
                }
            }
        }
    }

    // Calls the timer once; the last call unschedules it first, so the callback may schedule
    // the same key anew.
    static void fire(Impl& self, Timer& t, float arg) {
        ++t.fired;
        if (t.repeat != kScheduleRepeatForever && t.fired > t.repeat) {
            self.markRemoved(t.removed);
        }
        t.callback(arg);
    }

    void runTimer(Timer& t, double dt) {
        t.elapsed += dt;
        if (t.useDelay) {
            if (t.elapsed + kTimerEpsilon < t.delay) {
                return;
            }
            t.elapsed -= t.delay;
            t.useDelay = false;
            fire(*this, t,
                 t.interval > 0.0 ? static_cast<float>(t.interval) : static_cast<float>(dt));
            if (t.interval <= 0.0) {
                t.elapsed = 0.0;
                return;
            }
        } else if (t.interval <= 0.0) {
            t.elapsed = 0.0;
            fire(*this, t, static_cast<float>(dt));
            return;
        }
        // Catch up: a long frame owes every call it spans; the remainder carries over so
        // the timer never drifts.
        while (!t.removed && !t.paused && t.elapsed + kTimerEpsilon >= t.interval) {
            t.elapsed -= t.interval;
            fire(*this, t, static_cast<float>(t.interval));
        }
    }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}

Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(const void* target, int priority, SchedulerCallback callback) {
    if (target == nullptr || !callback) {
        return;
    }
    impl_->removeUpdatesIf([target](const UpdateEntry& e) { return e.target == target; });
    UpdateEntry entry{target, priority, std::move(callback), impl_->isPaused(target), false};
    if (impl_->updating) {
        impl_->pendingUpdates.push_back(std::move(entry));
    } else {
        impl_->sweepIfIdle();
        impl_->insertUpdate(std::move(entry));
    }
}

void Scheduler::unscheduleUpdate(const void* target) {
    impl_->removeUpdatesIf([target](const UpdateEntry& e) { return e.target == target; });
    impl_->sweepIfIdle();
}

void Scheduler::schedule(SchedulerCallback callback, const void* target, float interval,
                         unsigned repeat, float delay, bool paused, std::string_view key) {
    if (target == nullptr || !callback) {
        return;
    }
    if (paused) {
        pauseTarget(target);
    }
    impl_->removeTimersIf(
        [target, key](const Timer& t) { return t.target == target && t.key == key; });
    Timer timer;
    timer.target = target;
    timer.key = std::string(key);
    timer.callback = std::move(callback);
    timer.interval = std::max(static_cast<double>(interval), 0.0);
    timer.delay = std::max(static_cast<double>(delay), 0.0);
    timer.repeat = repeat;
    timer.useDelay = delay > 0.0F;
    timer.paused = impl_->isPaused(target);
    if (impl_->updating) {
        impl_->pendingTimers.push_back(std::move(timer));
    } else {
        impl_->sweepIfIdle();
        impl_->timers.push_back(std::move(timer));
    }
}

void Scheduler::scheduleOnce(SchedulerCallback callback, const void* target, float delay,
                             std::string_view key) {
    schedule(std::move(callback), target, 0.0F, 0, delay, false, key);
}

void Scheduler::unschedule(std::string_view key, const void* target) {
    impl_->removeTimersIf(
        [target, key](const Timer& t) { return t.target == target && t.key == key; });
    impl_->sweepIfIdle();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    impl_->removeUpdatesIf([target](const UpdateEntry& e) { return e.target == target; });
    impl_->removeTimersIf([target](const Timer& t) { return t.target == target; });
    // Another object may later live at this address; it must not start paused.
    impl_->pausedTargets.erase(target);
    impl_->sweepIfIdle();
}

void Scheduler::unscheduleAll() {
    // The system updates (the action manager) stay: they belong to the engine, not a target.
    impl_->removeUpdatesIf([](const UpdateEntry& e) { return e.priority > kPrioritySystem; });
    impl_->removeTimersIf([](const Timer&) { return true; });
    impl_->pausedTargets.clear();
    impl_->sweepIfIdle();
}

bool Scheduler::isScheduled(std::string_view key, const void* target) const {
    for (const auto* list : {&impl_->timers, &impl_->pendingTimers}) {
        for (const auto& t : *list) {
            if (!t.removed && t.target == target && t.key == key) {
                return true;
            }
        }
    }
    return false;
}

void Scheduler::pauseTarget(const void* target) {
    if (target == nullptr) {
        return;
    }
    impl_->pausedTargets.insert(target);
    impl_->setPaused(target, true);
}

void Scheduler::resumeTarget(const void* target) {
    if (impl_->pausedTargets.erase(target) > 0) {
        impl_->setPaused(target, false);
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    return impl_->isPaused(target);
}

void Scheduler::update(float dt) {
    Impl& s = *impl_;
    if (s.updating) {
        return;  // a callback stepping the scheduler again would run everything twice
    }
    const float scaled = dt * timeScale_;
    s.updating = true;
    // Indices: the lists do not grow while walked (new entries wait in the pending lists),
    // and removed entries stay in place until the sweep below.
    for (std::size_t i = 0; i < s.updates.size(); ++i) {
        UpdateEntry& e = s.updates[i];
        if (!e.removed && !e.paused) {
            e.callback(scaled);
        }
    }
    for (std::size_t i = 0; i < s.timers.size(); ++i) {
        Timer& t = s.timers[i];
        if (!t.removed && !t.paused) {
            s.runTimer(t, static_cast<double>(scaled));
        }
    }
    s.updating = false;
    if (s.dirty) {
        s.sweepAll();
    }
    s.joinPending();
}

}  // namespace kite
