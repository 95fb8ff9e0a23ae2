// Idle frames must not allocate: a frame that does shows up as a steady drip of heap traffic
// on phones. The global allocator is replaced with a counting one, so this runs alone.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "kite/core/director.hpp"
#include "kite/core/scene.hpp"
#include "kite/core/texture.hpp"
#include "kite/gfx/layer_color.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/testing/driver.hpp"

namespace {
// Replaces the global operator new and delete with malloc and free plus a counter, then checks
// that steady frames and touches leave that counter unchanged. allocationsDuring compares the
// counter before and after a piece of work. The tests that expect zero call warmUp first, so that
// what the engine allocates once, on first use, stays out of the measurement. The counter covers
// the whole process, other threads included.
std::atomic<long> gAllocations{0};

// malloc(0) may return null, which would be taken for exhausted memory, while operator new must
// give a valid pointer even for size 0; hence at least one byte.
void* counted(std::size_t size) {
    // Relaxed order is enough: only the total matters, and no other data is handed over through
    // it.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
// Does not go through counted, whose exception would end the program in a noexcept function; here
// a failed malloc is simply returned as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
// Memory from the operators above comes from malloc, so free is its match. Releases are not
// counted.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace kite {
namespace {

template <class F>
long allocationsDuring(F&& work) {
    // Only the difference counts, so earlier allocations by the test framework do not matter. The
    // counter never goes down: a block allocated and freed within one frame still counts as 1.
    const long before = gAllocations.load();
    work();
    return gAllocations.load() - before;
}

// A title-like screen: a background, a few pictures and a button listening for touches.
class IdleFrameTest : public ::testing::Test {
  protected:
    IdleFrameTest() {
        auto scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B{20, 40, 60, 255}));
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(pixels, nullptr, SDL_MapRGBA(pixels->format, 250, 200, 0, 255));
        auto texture = Texture::createFromSurface(*driver.app().renderer(), pixels,
                                                  PixelFormat::RGBA8888, "tile");
        SDL_FreeSurface(pixels);
        for (int i = 0; i < 4; ++i) {
            auto sprite = Sprite::create(texture);
            sprite->setPosition(200.0F + 200.0F * static_cast<float>(i), 1300.0F);
            scene->addChild(sprite, i % 2);
        }
        auto button = Node::create();
        scene->addChild(button);
        auto listener = EventListenerTouchOneByOne::create();
        // Each press and release on the button adds 2 to the count, one here and one in
        // onTouchEnded.
        listener->onTouchBegan = [this](Touch&) {
            ++touches;
            return true;
        };
        listener->onTouchEnded = [this](Touch&) { ++touches; };
        driver.director().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                      button.get());
        driver.runScene(scene);
    }

    // Goes through the same paths the tests measure: logic steps, drawn frames, presses and
    // releases. It leaves touches at 20 (10 rounds of 2), which is why the touch test works with a
    // difference.
    void warmUp() {
        for (int i = 0; i < 10; ++i) {
            driver.step();
            driver.app().step(1.0F / 60.0F, true);
            driver.press({600, 1300});
            driver.release({600, 1300});
        }
    }

    testing::Driver driver;
    int touches = 0;
};

TEST_F(IdleFrameTest, CounterSeesTheEnginesAllocations) {
    // Otherwise every zero below would pass with a hook that is not installed.
    EXPECT_GT(allocationsDuring([&] { driver.scene()->addChild(Node::create()); }), 0);
}

TEST_F(IdleFrameTest, LogicStepsAllocateNothing) {
    warmUp();
    EXPECT_EQ(allocationsDuring([&] { driver.stepFrames(120); }), 0);
}

TEST_F(IdleFrameTest, DrawnFramesAllocateNothing) {
    warmUp();
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < 60; ++i) {
                      driver.app().step(1.0F / 60.0F, true);
                  }
              }),
              0);
}

TEST_F(IdleFrameTest, TouchesToExistingListenersAllocateNothing) {
    warmUp();
    const int before = touches;
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < 50; ++i) {
                      driver.press({600, 1300});
                      // The listener has no handler for moves, so this adds nothing to touches.
                      driver.move({610, 1310});
                      driver.release({610, 1310});
                  }
              }),
              0);
    // 50 presses and 50 releases. Without this check, touches that reached no listener would also
    // pass as free of allocations.
    EXPECT_EQ(touches - before, 100);
}

}  // namespace
}  // namespace kite

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
