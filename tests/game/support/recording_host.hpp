#pragma once
// A host for the game that writes down what the game asks of it, in order.

#include <string>
#include <vector>

#include "app/host_bridge.hpp"

namespace quibo::testing {

class RecordingHost final : public HostBridge {
  public:
    explicit RecordingHost(std::vector<std::string>& calls) : calls_(calls) {}
    int isInternetConnected() override { return 1; }
    void drawActivity() override { calls_.emplace_back("drawActivity"); }
    void hideActivity() override { calls_.emplace_back("hideActivity"); }
    void drawExitPopup(const std::string& title, const std::string& message) override {
        calls_.push_back("exit " + title + "|" + message);
    }

  private:
    std::vector<std::string>& calls_;
};

}  // namespace quibo::testing
