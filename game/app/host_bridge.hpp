#pragma once
// What the game asks of the platform it runs on: the network state, a busy indicator while a
// request is out, and the exit confirmation. The phone answers through its host activity, the
// desktop with its own stand-ins; the game reaches either only through Globals.

#include <memory>
#include <string>

namespace quibo {

class HostBridge {
  public:
    virtual ~HostBridge() = default;
    // -1 without a network; any other value means a network is present.
    virtual int isInternetConnected() = 0;
    virtual void drawActivity() = 0;
    virtual void hideActivity() = 0;
    virtual void drawExitPopup(const std::string& title, const std::string& message) = 0;
};

// The bridge in use. Until a platform installs its own, a silent one reports a network and
// shows nothing, so the game logic runs anywhere.
HostBridge& hostBridge();
void setHostBridge(std::unique_ptr<HostBridge> bridge);

}  // namespace quibo
