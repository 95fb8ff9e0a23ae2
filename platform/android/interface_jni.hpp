#pragma once
// The bridge to the phone's host activity: four static Java methods for the network state, the
// busy indicator and the exit confirmation, called through the Java Native Interface.

#include <jni.h>

#include <string>

namespace quibo {

class InterfaceJNI {
  public:
    // The virtual machine the app runs in (given by the host when it loads the library).
    static void setJavaVM(JavaVM* vm);
    // Slash-separated class of the host activity; defaults to the build's setting.
    static void setHostClassPath(std::string classPath);
    static const std::string& hostClassPath();

    // The host's network state: -1 without a network; 0 when the host cannot be reached.
    static int isInternetConnected();
    static void drawActivity();
    static void hideActivity();
    // Hands both texts (UTF-8) to the host's exit confirmation, title first.
    static void drawExitPopup(const std::string& title, const std::string& message);
};

}  // namespace quibo
