/*
 * Forwards each host request unchanged to the static InterfaceJNI functions, so the bridge object
 * holds no state of its own.
 */
#include "jni_host_bridge.hpp"

#include <memory>

#include "interface_jni.hpp"

namespace quibo {

int JniHostBridge::isInternetConnected() {
    return InterfaceJNI::isInternetConnected();
}

void JniHostBridge::drawActivity() {
    InterfaceJNI::drawActivity();
}

void JniHostBridge::hideActivity() {
    InterfaceJNI::hideActivity();
}

void JniHostBridge::drawExitPopup(const std::string& title, const std::string& message) {
    InterfaceJNI::drawExitPopup(title, message);
}

void installJniHostBridge() {
    // Ownership of the new bridge passes to setHostBridge.
    setHostBridge(std::make_unique<JniHostBridge>());
}

}  // namespace quibo
