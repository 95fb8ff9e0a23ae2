#pragma once
// What the desktop shows while a request is out: the screen dimmed under a spinning ring,
// taking every touch so nothing below can be pressed meanwhile.

#include "kite/base/ref.hpp"
#include "kite/core/event.hpp"
#include "kite/core/node.hpp"

namespace quibo {

class BusyIndicator : public kite::Node {
  public:
    BusyIndicator();
    static kite::Ptr<BusyIndicator> create();

    void onEnter() override;
    void onExit() override;

  private:
    void drawSpinner();

    kite::Ptr<kite::EventListenerTouchOneByOne> listener_;
};

}  // namespace quibo
