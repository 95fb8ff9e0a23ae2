#pragma once
// The server's clock in whole seconds. A manual clock (tests only) stands still until advanced,
// so bulb regeneration and log-in delays can be driven without waiting.

#include <cstdint>
#include <ctime>

namespace quibo::server {

class GameClock {
  public:
    explicit GameClock(bool manual) : manual_(manual), base_(std::time(nullptr)) {}

    std::int64_t now() const { return (manual_ ? base_ : std::time(nullptr)) + offset_; }
    bool manual() const { return manual_; }
    void advance(std::int64_t seconds) { offset_ += seconds; }

  private:
    bool manual_;
    std::int64_t base_;
    std::int64_t offset_ = 0;
};

}  // namespace quibo::server
