// Steady frames of game logic allocate nothing: an idle frame, a frame where actions only
// advance, and a frame where existing timers and updates tick. Counts every global operator
// new of the process, so it runs in a process of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/core/director.hpp"
#include "kite/core/scene.hpp"
#include "kite/core/view.hpp"

namespace {
// Steps a Director directly, frame by frame, and checks through a counting operator new that the
// steps allocate nothing. Each test takes one step before it measures, so the work of the first
// frame is not counted. The second test loads the scene with actions, updates and timers, then
// confirms that callbacks really ran.
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array is counted once and size 0 is handled there.
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t /*size*/) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t /*size*/) noexcept {
    std::free(p);
}

namespace {

constexpr float kFrame = 1.0F / 60.0F;

class Ticker : public kite::Node {
  public:
    // Runs only for nodes that called scheduleUpdate.
    void update(float dt) override { age += dt; }
    float age = 0.0F;
};

long allocationsDuring(kite::Director& director, int frames) {
    const long before = gAllocations.load();
    for (int i = 0; i < frames; ++i) {
        director.stepFrame(kFrame, false);
    }
    return gAllocations.load() - before;
}

TEST(LogicFrameAllocations, IdleFrameAllocatesNothing) {
    kite::View view;
    kite::Director director(view);
    director.runWithScene(kite::Scene::create());
    director.stepFrame(kFrame, false);
    EXPECT_EQ(allocationsDuring(director, 120), 0);
}

TEST(LogicFrameAllocations, RunningActionsAndTimersAllocateNothing) {
    kite::View view;
    kite::Director director(view);
    auto scene = kite::Scene::create();
    director.runWithScene(scene);
    int calls = 0;
    for (int i = 0; i < 50; ++i) {
        auto node = kite::make<Ticker>();
        scene->addChild(node);
        // One pass lasts 0.2 + 0.1 + 0.05 = 0.35 s, and the 240 measured frames last 4 s, so each
        // sequence starts over about 11 times and its restart is measured too.
        node->runAction(kite::RepeatForever::create(kite::Sequence::create(
            kite::MoveBy::create(0.2, {1, 0}), kite::ScaleTo::create(0.1, 2.0F),
            kite::DelayTime::create(0.05), kite::CallFunc::create([&calls] { ++calls; }))));
        node->scheduleUpdate();
        // At 0.1 s this fires about every sixth frame, some 40 times while measuring.
        node->schedule([&calls](float) { ++calls; }, 0.1F, "tick");
    }
    director.getScheduler().schedule([&calls](float) { ++calls; }, &director, 0.0F,
                                     kite::kScheduleRepeatForever, 0.0F, false, "every-frame");
    director.stepFrame(kFrame, false);
    EXPECT_EQ(allocationsDuring(director, 240), 0);
    // A count of zero allocations would mean nothing if no action or timer had fired.
    EXPECT_GT(calls, 0);
    EXPECT_GT(gAllocations.load(), 0) << "the counting hook is live";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
