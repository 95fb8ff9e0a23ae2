/*
 * Shows and removes the busy indicator and the exit dialog as named children of one root node,
 * which is set as the director's notification node. Showing goes through root(), which creates
 * that node when needed, while queries and removal go through child(), which never creates
 * anything. No flags are kept: whether a dialog is shown is read from the tree.
 */
#include "host_overlay.hpp"

#include "busy_indicator.hpp"
#include "exit_confirm.hpp"
#include "kite/base/log.hpp"
#include "kite/core/director.hpp"

namespace quibo {

namespace {
// These must equal the names the two nodes give themselves in their constructors. If they differ,
// child() finds nothing and dialogs could neither be hidden nor be kept to one at a time.
constexpr const char* kBusyName = "busyIndicator";
constexpr const char* kExitName = "exitConfirm";
// Places the exit dialog above the busy indicator, which is added without an order of its own,
// whichever comes first.
constexpr int kExitConfirmZ = 1;
}  // namespace

kite::Node* HostOverlay::root() {
    kite::Director* director = kite::Director::getInstance();
    if (director == nullptr) {
        kite::log("host overlay: no director to draw with");
        return nullptr;
    }
    // Also true when the director holds some other node, in which case a fresh root takes its
    // place and dialogs under the old root no longer count as shown.
    if (!root_ || director->getNotificationNode() != root_.get()) {
        root_ = kite::Node::create();
        root_->setName("hostOverlay");
        director->setNotificationNode(root_);
    }
    return root_.get();
}

kite::Node* HostOverlay::child(const char* name) const {
    const kite::Director* director = kite::Director::getInstance();
    if (!root_ || director == nullptr || director->getNotificationNode() != root_.get()) {
        return nullptr;
    }
    return root_->getChildByName(name);
}

void HostOverlay::showBusy() {
    if (isBusyShown()) {
        return;
    }
    if (kite::Node* parent = root()) {
        parent->addChild(BusyIndicator::create());
    }
}

void HostOverlay::hideBusy() {
    if (kite::Node* busy = child(kBusyName)) {
        busy->removeFromParent();
    }
}

bool HostOverlay::isBusyShown() const {
    return child(kBusyName) != nullptr;
}

void HostOverlay::showExitConfirm(const std::string& title, const std::string& message) {
    // An open dialog can't change its texts, so it is removed and a new one built.
    closeExitConfirm();
    if (kite::Node* parent = root()) {
        parent->addChild(ExitConfirm::create(title, message), kExitConfirmZ);
    }
}

void HostOverlay::closeExitConfirm() {
    if (kite::Node* confirm = child(kExitName)) {
        confirm->removeFromParent();
    }
}

bool HostOverlay::isExitConfirmShown() const {
    return child(kExitName) != nullptr;
}

}  // namespace quibo
