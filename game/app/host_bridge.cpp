/*
 * Holds the one bridge to the platform. It starts with a silent bridge, so hostBridge has an
 * object to return from the first call on, and setHostBridge takes ownership of its replacement.
 */
#include "app/host_bridge.hpp"

namespace quibo {

namespace {

class SilentBridge final : public HostBridge {
  public:
    int isInternetConnected() override { return 1; }
    void drawActivity() override {}
    void hideActivity() override {}
    void drawExitPopup(const std::string& /*title*/, const std::string& /*message*/) override {}
};

std::unique_ptr<HostBridge>& current() {
    static std::unique_ptr<HostBridge> bridge = std::make_unique<SilentBridge>();
    return bridge;
}

}  // namespace

HostBridge& hostBridge() {
    return *current();
}

void setHostBridge(std::unique_ptr<HostBridge> bridge) {
    // Null brings the silent bridge back. The old bridge is destroyed here, so a reference from an
    // earlier hostBridge call must not be kept.
    current() = bridge ? std::move(bridge) : std::make_unique<SilentBridge>();
}

}  // namespace quibo
