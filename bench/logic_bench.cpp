// A frame of game logic without drawing: 2,000 nodes in a running scene, each repeating a
// move, a scale, a pause and a callback, each with its own per-frame update, plus one global
// timer. Measures Director::stepFrame(1/60) headless; the goal is well under 500 us a frame.
// BM_IdleFrame is the floor: a frame with a scene but no actions or updates. The Time
// column is the cost of one frame in microseconds.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/core/director.hpp"
#include "kite/core/node.hpp"
#include "kite/core/scene.hpp"
#include "kite/core/view.hpp"

namespace {

constexpr int kNodes = 2000;
constexpr float kFrame = 1.0F / 60.0F;

class Ticker : public kite::Node {
  public:
    void update(float dt) override { age_ += dt; }

  private:
    float age_ = 0.0F;
};

// The view's visible area, touched here so that the static link pulls in the view before
// the core library that needs it.
kite::Size visibleArea(const kite::View& view) {
    const kite::Vec2 origin = view.getVisibleOrigin();
    const kite::Size size = view.getVisibleSize();
    return {size.width + origin.x, size.height + origin.y};
}

void BM_LogicFrame(benchmark::State& state) {
    kite::View view;
    benchmark::DoNotOptimize(visibleArea(view));
    kite::Director director(view);
    auto scene = kite::Scene::create();
    director.runWithScene(scene);
    std::uint64_t callbacks = 0;
    for (int i = 0; i < kNodes; ++i) {
        auto node = kite::make<Ticker>();
        node->setPosition(static_cast<float>(i % 40) * 30.0F, static_cast<float>(i / 40) * 50.0F);
        scene->addChild(node);
        // Different lengths so the nodes reach their callbacks on different frames.
        const double pause = 0.1 + 0.01 * (i % 17);
        node->runAction(kite::RepeatForever::create(
            kite::Sequence::create(kite::MoveBy::create(0.3, {12.0F, -4.0F}),
                                   kite::ScaleTo::create(0.2, 1.2F), kite::DelayTime::create(pause),
                                   kite::CallFunc::create([&callbacks] { ++callbacks; }))));
        node->scheduleUpdate();
    }
    std::uint64_t ticks = 0;
    director.getScheduler().schedule([&ticks](float) { ++ticks; }, &director, 0.25F,
                                     kite::kScheduleRepeatForever, 0.0F, false, "tick");
    director.stepFrame(kFrame, false);  // settle first-frame work outside the loop
    for (auto _ : state) {
        director.stepFrame(kFrame, false);
    }
    benchmark::DoNotOptimize(callbacks);
    benchmark::DoNotOptimize(ticks);
    state.counters["callbacks"] = static_cast<double>(callbacks);
}
BENCHMARK(BM_LogicFrame)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame(benchmark::State& state) {
    kite::View view;
    kite::Director director(view);
    director.runWithScene(kite::Scene::create());
    for (auto _ : state) {
        director.stepFrame(kFrame, false);
    }
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
