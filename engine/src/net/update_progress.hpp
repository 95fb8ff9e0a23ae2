#pragma once
// Progress arithmetic shared by the updater's checking and downloading.

#include <cmath>
#include <cstdint>

namespace kite::net_detail {

inline float percentOf(std::uint64_t part, std::uint64_t whole) {
    return whole == 0
               ? 100.0F
               : static_cast<float>(static_cast<double>(part) * 100.0 / static_cast<double>(whole));
}

// Says when to report: each time the whole-number percent moves, so a large file sends ~100
// events rather than one per network read.
class Throttle {
  public:
    bool due(float percent) {
        const int whole = static_cast<int>(std::floor(percent));
        if (whole == last_) {
            return false;
        }
        last_ = whole;
        return true;
    }

  private:
    int last_ = -1;
};

// Downloads land here (below the storage folder) first and move into place only once
// verified, so a broken or half-finished file is never found by the search paths.
inline constexpr const char* kTempFolder = ".kite-download";

}  // namespace kite::net_detail
