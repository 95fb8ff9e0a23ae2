/*
 * Keeps one generator for the whole process and reseeds it in place.
 */
#include "kite/base/random.hpp"

namespace kite {

Random& randomSource() {
    static Random source;
    return source;
}

void setRandomSeed(std::uint32_t seed) {
    randomSource().seed(seed);
}

}  // namespace kite
