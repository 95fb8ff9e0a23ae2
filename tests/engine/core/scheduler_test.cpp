// Per-frame updates and timers: order, exact firing under a stepped clock, pausing, and
// changes made from inside callbacks.

#include "kite/core/scheduler.hpp"

#include <string>
#include <vector>

#include "action_fixture.hpp"
#include "kite/core/actions_interval.hpp"

namespace kite::test {
namespace {

class SchedulerTest : public ::testing::Test {
  protected:
    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            scheduler.update(dt);
        }
    }
    // Records the frame number of every call.
    SchedulerCallback recordInto(std::vector<int>& calls) {
        return [this, &calls](float /*dt*/) { calls.push_back(frame); };
    }

    Scheduler scheduler;
    int frame = 0;
    int a = 0;  // addresses used as targets
    int b = 0;
};

TEST_F(SchedulerTest, OneSecondTimerFiresEverySixtyFramesWithoutDrift) {
    std::vector<int> calls;
    scheduler.schedule(recordInto(calls), &a, 1.0F, kScheduleRepeatForever, 0.0F, false, "tick");
    frames(6000);
    ASSERT_EQ(calls.size(), 100U);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i], static_cast<int>(60 * (i + 1))) << "call " << i;
    }
}

struct TimerCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    float dt;
    int frames;
    std::vector<int> expected;  // frames on which the callback runs
};

class TimerCases : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerCases, FireOnTheExpectedFrames) {
    const TimerCase& c = GetParam();
    std::vector<int> calls;
    scheduler.schedule(recordInto(calls), &a, c.interval, c.repeat, c.delay, false, "t");
    frames(c.frames, c.dt);
    EXPECT_EQ(calls, c.expected);
    const bool finite = c.repeat != kScheduleRepeatForever;
    if (finite && calls.size() == c.repeat + 1) {
        EXPECT_FALSE(scheduler.isScheduled("t", &a)) << "a finished timer unschedules itself";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Timers, TimerCases,
    ::testing::Values(
        TimerCase{"EveryFrame", 0.0F, kScheduleRepeatForever, 0.0F, 0.1F, 3, {1, 2, 3}},
        TimerCase{"RepeatCountsCallsAfterTheFirst", 0.25F, 2, 0.0F, 0.125F, 12, {2, 4, 6}},
        TimerCase{
            "DelayThenInterval", 0.5F, kScheduleRepeatForever, 1.0F, 0.25F, 10, {4, 6, 8, 10}},
        TimerCase{"CatchUpInOneLongFrame",
                  0.1F,
                  kScheduleRepeatForever,
                  0.0F,
                  0.35F,
                  2,
                  {1, 1, 1, 2, 2, 2, 2}},
        TimerCase{"CatchUpStopsAtTheRepeatCount", 0.1F, 1, 0.0F, 1.0F, 3, {1, 1}},
        TimerCase{"DelayedEveryFrame", 0.0F, 1, 0.5F, 0.25F, 5, {2, 3}},
        TimerCase{"OnceAfterDelay", 0.0F, 0, 0.3F, 0.1F, 10, {3}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SchedulerTest, ScheduleOnceFiresOnceWithTheFrameTime) {
    std::vector<float> got;
    scheduler.scheduleOnce([&](float dt) { got.push_back(dt); }, &a, 0.5F, "once");
    frames(29);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(scheduler.isScheduled("once", &a));
    frames(31);
    ASSERT_EQ(got.size(), 1U);
    EXPECT_FLOAT_EQ(got[0], kFrame);
    EXPECT_FALSE(scheduler.isScheduled("once", &a));
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenTimers) {
    std::vector<std::string> order;
    int c = 0;
    int d = 0;
    auto say = [&](const char* what) { return [&order, what](float) { order.push_back(what); }; };
    scheduler.schedule(say("timer"), &a, 0.0F, kScheduleRepeatForever, 0.0F, false, "t");
    scheduler.scheduleUpdate(&a, 5, say("p5"));
    scheduler.scheduleUpdate(&b, 0, say("p0-first"));
    scheduler.scheduleUpdate(&c, -1, say("p-1"));
    scheduler.scheduleUpdate(&d, 0, say("p0-second"));
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"p-1", "p0-first", "p0-second", "p5", "timer"}));
    // Scheduling a target again replaces its update, at the new priority.
    scheduler.scheduleUpdate(&b, 10, say("p10"));
    order.clear();
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"p-1", "p0-second", "p5", "p10", "timer"}));
}

TEST_F(SchedulerTest, PausedTargetSkipsUpdatesAndTimersAndKeepsItsPhase) {
    std::vector<int> timer;
    int updates = 0;
    scheduler.schedule(recordInto(timer), &a, 0.5F, kScheduleRepeatForever, 0.0F, false, "t");
    scheduler.scheduleUpdate(&a, 0, [&](float) { ++updates; });
    frames(20, 0.1F);  // the timer fires on 5, 10, 15, 20
    scheduler.pauseTarget(&a);
    EXPECT_TRUE(scheduler.isTargetPaused(&a));
    frames(100, 0.1F);
    EXPECT_EQ(updates, 20);
    scheduler.resumeTarget(&a);
    frames(5, 0.1F);
    EXPECT_EQ(updates, 25);
    EXPECT_EQ(timer, (std::vector<int>{5, 10, 15, 20, 125}));
}

TEST_F(SchedulerTest, ScheduledOnAPausedTargetStaysPaused) {
    int calls = 0;
    scheduler.pauseTarget(&a);
    scheduler.schedule([&](float) { ++calls; }, &a, 0.0F, kScheduleRepeatForever, 0.0F, false, "t");
    scheduler.scheduleUpdate(&b, 0, [&](float) { ++calls; });
    scheduler.schedule([&](float) { ++calls; }, &b, 0.0F, kScheduleRepeatForever, 0.0F, true,
                       "paused-from-the-start");
    frames(3);
    EXPECT_EQ(calls, 0) << "the paused flag pauses the whole target";
    scheduler.resumeTarget(&a);
    frames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleAndScheduleFromInside) {
    std::vector<std::string> log;
    scheduler.schedule(
        [&](float) {
            log.push_back("self");
            scheduler.unschedule("self", &a);
            // Re-using its own key from inside: the new timer starts with the next frame.
            scheduler.schedule([&](float) { log.push_back("new"); }, &a, 0.0F,
                               kScheduleRepeatForever, 0.0F, false, "self");
        },
        &a, 0.0F, kScheduleRepeatForever, 0.0F, false, "self");
    scheduler.scheduleUpdate(&a, 0, [&](float) {
        log.push_back("update-a");
        scheduler.unscheduleUpdate(&b);  // later in this same frame: must not run
        scheduler.unscheduleUpdate(&a);
    });
    scheduler.scheduleUpdate(&b, 1, [&](float) { log.push_back("update-b"); });
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"update-a", "self", "new", "new"}));
}

TEST_F(SchedulerTest, TimerUnschedulingAllInsideItsCallbackStopsCatchUp) {
    int calls = 0;
    scheduler.schedule(
        [&](float) {
            ++calls;
            scheduler.unscheduleAllForTarget(&a);
        },
        &a, 0.1F, kScheduleRepeatForever, 0.0F, false, "t");
    frames(1, 1.0F);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, ReschedulingAKeyReplacesIt) {
    std::vector<std::string> log;
    scheduler.schedule([&](float) { log.push_back("old"); }, &a, 0.0F, kScheduleRepeatForever, 0.0F,
                       false, "k");
    scheduler.schedule([&](float) { log.push_back("new"); }, &a, 0.0F, kScheduleRepeatForever, 0.0F,
                       false, "k");
    scheduler.schedule([&](float) { log.push_back("other"); }, &b, 0.0F, kScheduleRepeatForever,
                       0.0F, false, "k");
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"new", "other"}));
    scheduler.unschedule("k", &a);
    EXPECT_FALSE(scheduler.isScheduled("k", &a));
    EXPECT_TRUE(scheduler.isScheduled("k", &b));
}

TEST_F(SchedulerTest, TimeScaleStretchesTimersAndScalesUpdates) {
    std::vector<int> calls;
    float seen = 0.0F;
    scheduler.schedule(recordInto(calls), &a, 1.0F, kScheduleRepeatForever, 0.0F, false, "t");
    scheduler.scheduleUpdate(&b, 0, [&](float dt) { seen = dt; });
    scheduler.setTimeScale(0.5F);
    frames(240);
    EXPECT_EQ(calls, (std::vector<int>{120, 240}));
    EXPECT_FLOAT_EQ(seen, kFrame * 0.5F);
}

TEST_F(SchedulerTest, UnscheduleAllKeepsSystemUpdatesAndForgetsPauses) {
    int system = 0;
    int game = 0;
    scheduler.scheduleUpdate(&a, Scheduler::kPrioritySystem, [&](float) { ++system; });
    scheduler.scheduleUpdate(&b, 0, [&](float) { ++game; });
    scheduler.pauseTarget(&b);
    scheduler.unscheduleAll();
    EXPECT_FALSE(scheduler.isTargetPaused(&b));
    frames(2);
    EXPECT_EQ(system, 2);
    EXPECT_EQ(game, 0);
}

TEST_F(SchedulerTest, UnscheduleAllForTargetForgetsItsPause) {
    // A later object at the same address must not start paused.
    scheduler.pauseTarget(&a);
    scheduler.unscheduleAllForTarget(&a);
    int calls = 0;
    scheduler.scheduleUpdate(&a, 0, [&](float) { ++calls; });
    frames(1);
    EXPECT_EQ(calls, 1);
}

// Node-level scheduling through the running engine.
using NodeScheduling = EngineTest;

TEST_F(NodeScheduling, NodeTimersWaitUntilTheNodeRunsAndStopOnCleanup) {
    auto node = Node::create();
    int calls = 0;
    node->schedule([&](float) { ++calls; }, 0.5F, "tick");
    frames(60);
    EXPECT_EQ(calls, 0) << "not in the scene yet";
    scene->addChild(node);
    frames(60);
    EXPECT_EQ(calls, 2);
    node->pause();
    frames(60);
    EXPECT_EQ(calls, 2);
    node->resume();
    frames(30);
    EXPECT_EQ(calls, 3);
    node->removeFromParent();
    EXPECT_FALSE(node->isScheduled("tick"));
    scene->addChild(node);
    frames(60);
    EXPECT_EQ(calls, 3);
}

TEST_F(NodeScheduling, CallbackHoldingTheLastReferenceToANodeMayBeDropped) {
    // Dropping such a callback destroys the node, whose destructor unschedules its own
    // callbacks from inside the scheduler's clean-up.
    Scheduler& scheduler = director.getScheduler();
    int owner = 0;
    int calls = 0;
    WeakPtr<Node> watchA;
    WeakPtr<Node> watchB;
    {
        auto a = Node::create();
        auto b = Node::create();
        watchA = a;
        watchB = b;
        a->schedule([&calls](float) { ++calls; }, 0.0F, "a-own");
        b->schedule([&calls](float) { ++calls; }, 0.0F, "b-own");
        scheduler.schedule([a](float) {}, &owner, 0.0F, kScheduleRepeatForever, 0.0F, false,
                           "holds-a");
        scheduler.scheduleOnce([b, &calls](float) { ++calls; }, &owner, 0.0F, "holds-b");
    }
    scheduler.unschedule("holds-a", &owner);
    EXPECT_TRUE(watchA.expired());
    frames(2);  // the once-timer ends and lets go of b at the end of the frame
    EXPECT_TRUE(watchB.expired());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(scheduler.isScheduled("holds-b", &owner));
}

TEST_F(NodeScheduling, UpdateRunsAfterActionsInTheSameFrame) {
    class Probe : public Node {
      public:
        void update(float /*dt*/) override { seenX.push_back(getPositionX()); }
        std::vector<float> seenX;
    };
    auto probe = make<Probe>();
    scene->addChild(probe);
    probe->scheduleUpdate();
    probe->runAction(MoveBy::create(0.1, {10, 0}));
    frames(2, 0.05F);
    ASSERT_EQ(probe->seenX.size(), 2U);
    EXPECT_NEAR(probe->seenX[0], 5.0F, 1e-4F);
    EXPECT_FLOAT_EQ(probe->seenX[1], 10.0F);
}

}  // namespace
}  // namespace kite::test
