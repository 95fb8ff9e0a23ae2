#pragma once
// Drives the engine headless for tests: a stepped clock, a seeded random source, touches
// injected at design coordinates, nodes found by name path, screenshots.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kite/app/application.hpp"
#include "kite/base/math.hpp"
#include "kite/base/ref.hpp"
#include "kite/core/event.hpp"

namespace kite {
class Node;
class Scene;
}  // namespace kite

namespace kite::testing {

struct DriverOptions {
    int windowWidth = 600;  // pixels of the offscreen surface
    int windowHeight = 1300;
    float designWidth = 1200.0F;
    float designHeight = 2600.0F;
    std::uint32_t seed = 1;
    std::string assetRoot = ".";
    float frameTime = 1.0F / 60.0F;
};

class Driver {
  public:
    // Starts the engine headless. With a delegate, it launches the game; otherwise the
    // design resolution of the options is set with the fixed-width policy.
    explicit Driver(DriverOptions options = {}, AppDelegate* delegate = nullptr);
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;
    ~Driver();

    Application& app();
    Director& director();

    void runScene(Ptr<Scene> scene);
    Scene* scene() const;

    // One frame of options.frameTime (or dt).
    void step();
    void step(float dt);
    void stepFrames(int frames);
    // Steps whole frames until `seconds` have passed.
    void advance(double seconds);

    void press(Vec2 design);
    void move(Vec2 design);
    void release(Vec2 design);
    void cancel();
    // press, a few moves along the line and release, one frame apart.
    void drag(Vec2 from, Vec2 to, int steps = 4);
    // press, one frame, release, one frame.
    void tap(Vec2 design);
    // Press and release, then one frame.
    void key(KeyCode code);

    // Node of the running scene at a path of names separated by '/', searching each name
    // anywhere below the previous one. Null when missing.
    Node* find(std::string_view path) const;

    // Draws the current frame and writes it as PNG. False on failure.
    bool screenshot(const std::string& path);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kite::testing
