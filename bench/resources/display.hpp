#pragma once
// A display to open windows on: the one in $DISPLAY, or an Xvfb of our own on a free display
// number, stopped when this goes away.

#include <sys/types.h>

#include <memory>
#include <string>

namespace bench {

class Display {
  public:
    // Null (with the reason in `why`) when there is no $DISPLAY and Xvfb cannot be started;
    // `why` then says whether Xvfb is missing.
    static std::unique_ptr<Display> open(std::string& why);
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    ~Display();

    // ":N", also set as $DISPLAY for the programs started after.
    const std::string& name() const { return name_; }
    bool ownServer() const { return server_ > 0; }

  private:
    Display(std::string name, pid_t server) : name_(std::move(name)), server_(server) {}

    std::string name_;
    pid_t server_;
};

}  // namespace bench
