#pragma once
// The phone's answers to what the game asks of its host, through the host activity's static
// Java methods.

#include <string>

#include "app/host_bridge.hpp"

namespace quibo {

class JniHostBridge final : public HostBridge {
  public:
    int isInternetConnected() override;
    void drawActivity() override;
    void hideActivity() override;
    void drawExitPopup(const std::string& title, const std::string& message) override;
};

// Makes the JNI bridge the one the game uses (called once the Java VM is known).
void installJniHostBridge();

}  // namespace quibo
