// The phone loads the game's library into its Java VM; from then on the game reaches the host
// activity through the JNI bridge.
#include <jni.h>

#include "interface_jni.hpp"
#include "jni_host_bridge.hpp"

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    quibo::InterfaceJNI::setJavaVM(vm);
    quibo::installJniHostBridge();
    return JNI_VERSION_1_6;
}
