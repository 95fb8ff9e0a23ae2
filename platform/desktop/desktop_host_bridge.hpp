#pragma once
// The desktop's answers to what the game asks of its host: the network state from the
// machine's interfaces, and the busy indicator and exit confirmation drawn by the engine.

#include <string>

#include "app/host_bridge.hpp"
#include "host_overlay.hpp"

namespace quibo {

class DesktopHostBridge final : public HostBridge {
  public:
    int isInternetConnected() override;
    void drawActivity() override;
    void hideActivity() override;
    void drawExitPopup(const std::string& title, const std::string& message) override;

    HostOverlay& overlay() { return overlay_; }

  private:
    HostOverlay overlay_;
};

}  // namespace quibo
