#pragma once
// The host dialogs a platform without native ones draws with the engine: the busy indicator
// and the exit confirmation, kept above every scene (and across scene changes) as the
// director's notification node.

#include <string>

#include "kite/base/ref.hpp"
#include "kite/core/node.hpp"

namespace quibo {

class HostOverlay {
  public:
    void showBusy();
    void hideBusy();
    bool isBusyShown() const;

    // A second request while one is open replaces its texts.
    void showExitConfirm(const std::string& title, const std::string& message);
    void closeExitConfirm();
    bool isExitConfirmShown() const;

  private:
    // The root set as notification node, made again when a new director runs.
    kite::Node* root();
    kite::Node* child(const char* name) const;

    kite::Ptr<kite::Node> root_;
};

}  // namespace quibo
