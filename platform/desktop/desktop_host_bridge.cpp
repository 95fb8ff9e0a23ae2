/*
 * Answers the network question with 1 or -1 from hasNetworkInterfaceUp, and passes the display
 * requests on to the HostOverlay it owns.
 */
#include "desktop_host_bridge.hpp"

#include "network_interfaces.hpp"

namespace quibo {

int DesktopHostBridge::isInternetConnected() {
    return hasNetworkInterfaceUp() ? 1 : -1;
}

void DesktopHostBridge::drawActivity() {
    overlay_.showBusy();
}

void DesktopHostBridge::hideActivity() {
    overlay_.hideBusy();
}

void DesktopHostBridge::drawExitPopup(const std::string& title, const std::string& message) {
    overlay_.showExitConfirm(title, message);
}

}  // namespace quibo
