#pragma once
// The one random source of the engine and the game. Seeded, so a run can be replayed;
// tests seed it, the desktop host seeds it from the clock.

#include <cstdint>
#include <random>

namespace kite {

class Random {
  public:
    explicit Random(std::uint32_t seed = 5489U) : engine_(seed) {}
    void seed(std::uint32_t s) { engine_.seed(s); }
    // An unsigned 32-bit number.
    std::uint32_t next() { return static_cast<std::uint32_t>(engine_()); }
    // A number in [0, 1).
    double nextUnit() { return next() / 4294967296.0; }

  private:
    std::mt19937 engine_;
};

// The process-wide source (the engine's "system random source").
Random& randomSource();
inline std::uint32_t randomU32() {
    return randomSource().next();
}
void setRandomSeed(std::uint32_t seed);

}  // namespace kite
