/*
 * Turns each request into one call of a static Java method on the host activity's class. A call
 * opens an EnvScope to get the thread's JNIEnv, lets findStatic look up the class and method by
 * name, invokes the method and drops the class reference. When the environment or the method can't
 * be had, it logs that and returns without entering Java. The VM pointer and the class path are
 * shared by all calls, so setJavaVM has to run before the first one.
 */
#include "interface_jni.hpp"

#include <cstdint>
#include <vector>

#include "kite/base/log.hpp"
#include "kite/base/utf8.hpp"

#ifndef QUIBO_HOST_ACTIVITY_CLASS
#define QUIBO_HOST_ACTIVITY_CLASS "com/quibo/puzzle/AppActivity"
#endif

namespace quibo {

namespace {

JavaVM* gVm = nullptr;

// A function-local static is built on first use, so the path is ready even for a caller that runs
// during static initialization. The reference returned is what setHostClassPath assigns through.
std::string& classPath() {
    static std::string path = QUIBO_HOST_ACTIVITY_CLASS;
    return path;
}

// The calling thread's environment, attaching the thread for the duration of one call when it
// is not attached yet.
class EnvScope {
  public:
    EnvScope() {
        if (gVm == nullptr) {
            kite::log("InterfaceJNI: no Java VM");
            return;
        }
        void* env = nullptr;
        if (gVm->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK) {
            env_ = static_cast<JNIEnv*>(env);
            return;
        }
        if (gVm->AttachCurrentThread(&env, nullptr) == JNI_OK) {
            env_ = static_cast<JNIEnv*>(env);
            attached_ = true;
            return;
        }
        kite::log("InterfaceJNI: cannot attach the thread to the Java VM");
    }
    // Detaches only what this scope attached. A thread that already had an environment, such as
    // one that came from Java, still needs it after the call.
    ~EnvScope() {
        if (attached_) {
            gVm->DetachCurrentThread();
        }
    }
    // A copy would carry attached_ along and detach the thread twice.
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

    JNIEnv* env() const { return env_; }

  private:
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

struct StaticMethod {
    jclass klass = nullptr;
    jmethodID id = nullptr;
};

// Success is a non-null id. The class may be found while the method is not, so callers release
// klass in both cases.
StaticMethod findStatic(JNIEnv* env, const char* name, const char* signature) {
    StaticMethod m;
    m.klass = env->FindClass(classPath().c_str());
    if (m.klass != nullptr) {
        m.id = env->GetStaticMethodID(m.klass, name, signature);
    }
    if (env->ExceptionCheck() == JNI_TRUE) {
        // A missing class or method raises a Java error we do not want to leak into the host.
        env->ExceptionClear();
    }
    return m;
}

void releaseClass(JNIEnv* env, StaticMethod& m) {
    if (m.klass != nullptr) {
        env->DeleteLocalRef(m.klass);
    }
}

// The name is both the Java method looked up and the prefix of the log lines.
void callVoid(const char* name) {
    kite::log("InterfaceJNI %s", name);
    EnvScope scope;
    JNIEnv* env = scope.env();
    if (env == nullptr) {
        return;
    }
    StaticMethod m = findStatic(env, name, "()V");
    if (m.id == nullptr) {
        kite::log("%s FAIL GET METHOD STATIC", name);
    } else {
        env->CallStaticVoidMethod(m.klass, m.id);
        kite::log("%s Done", name);
    }
    releaseClass(env, m);
}

// Java strings are UTF-16; going through it (not the JVM's modified UTF-8) keeps every
// character, also those outside the basic plane, as it was.
std::vector<jchar> toUtf16(const std::string& utf8) {
    std::vector<jchar> out;
    std::size_t at = 0;
    while (at < utf8.size()) {
        std::size_t length = 0;
        char32_t cp = kite::utf8::decode(utf8, at, length);
        // A decoded length of zero still moves on by one byte, otherwise the loop would never end.
        at += length == 0 ? 1 : length;
        // Splits into a surrogate pair. U+1F600 becomes 0xF600 after the subtraction; its upper
        // bits give 0xD800 + 0x3D = 0xD83D and its lower ten 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000U) {
            cp -= 0x10000U;
            out.push_back(static_cast<jchar>(0xD800U + (cp >> 10U)));
            out.push_back(static_cast<jchar>(0xDC00U + (cp & 0x3FFU)));
        } else {
            out.push_back(static_cast<jchar>(cp));
        }
    }
    return out;
}

jstring newJavaString(JNIEnv* env, const std::string& utf8) {
    const std::vector<jchar> chars = toUtf16(utf8);
    return env->NewString(chars.data(), static_cast<jsize>(chars.size()));
}

}  // namespace

void InterfaceJNI::setJavaVM(JavaVM* vm) {
    gVm = vm;
}

void InterfaceJNI::setHostClassPath(std::string path) {
    // Takes effect with the next call, because the class is looked up each time and not cached.
    classPath() = std::move(path);
}

const std::string& InterfaceJNI::hostClassPath() {
    return classPath();
}

int InterfaceJNI::isInternetConnected() {
    kite::log("InterfaceJNI isInternetConnected");
    EnvScope scope;
    JNIEnv* env = scope.env();
    if (env == nullptr) {
        return 0;
    }
    // The Java method's name differs from the C++ one. Both the name and the int-returning
    // signature must match the Java side, or the lookup fails and the result stays 0.
    StaticMethod m = findStatic(env, "isInternetConnection", "()I");
    int value = 0;
    if (m.id == nullptr) {
        kite::log("isInternetConnected FAIL GET METHOD STATIC");
    } else {
        value = env->CallStaticIntMethod(m.klass, m.id);
        kite::log("isInternetConnected Done, value is: %d", value);
    }
    releaseClass(env, m);
    return value;
}

void InterfaceJNI::drawActivity() {
    callVoid("drawActivity");
}

void InterfaceJNI::hideActivity() {
    callVoid("hideActivity");
}

void InterfaceJNI::drawExitPopup(const std::string& title, const std::string& message) {
    kite::log("InterfaceJNI drawExitPopup");
    EnvScope scope;
    JNIEnv* env = scope.env();
    if (env == nullptr) {
        return;
    }
    StaticMethod m = findStatic(env, "drawExitPopup", "(Ljava/lang/String;Ljava/lang/String;)V");
    if (m.id == nullptr) {
        kite::log("drawExitPopup FAIL GET METHOD STATIC");
    } else {
        jstring jTitle = newJavaString(env, title);
        jstring jMessage = newJavaString(env, message);
        env->CallStaticVoidMethod(m.klass, m.id, jTitle, jMessage);
        // Frees both string references at once instead of leaving them until the thread returns to
        // Java or detaches.
        env->DeleteLocalRef(jTitle);
        env->DeleteLocalRef(jMessage);
        kite::log("drawExitPopup Done");
    }
    releaseClass(env, m);
}

}  // namespace quibo
