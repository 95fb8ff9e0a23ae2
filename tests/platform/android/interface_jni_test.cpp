/*
 * Runs the InterfaceJNI bridge against a real Java VM inside the test process. A global
 * environment creates the VM and hands it to the bridge before the first test; the helpers then
 * read and write static fields of a Java host class over plain JNI, so a test sets a field or
 * calls the bridge and compares the two sides. Those fields live as long as the VM and keep their
 * values from test to test, which is why counters are compared with a reading taken first. The
 * bridge's host class path is process-wide too, and the fixture sets it again before each test.
 */
#include "interface_jni.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/globals.hpp"
#include "app/host_bridge.hpp"
#include "jni_host_bridge.hpp"
#include "kite/base/log.hpp"
#include "kite/files/files.hpp"

namespace quibo {
namespace {

// One Java VM per process: created once for every test of this binary.
class JavaVmEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // The option holds only a pointer into this string, so the string has to live until
        // JNI_CreateJavaVM has returned.
        std::string classPath = std::string("-Djava.class.path=") + QUIBO_TEST_CLASS_PATH;
        JavaVMOption options[2];
        options[0].optionString = classPath.data();
        options[1].optionString = const_cast<char*>("-Xrs");  // leave signals to the test
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = 2;
        args.options = options;
        void* env = nullptr;
        // Creating the VM also attaches the calling thread, which is why env() works in the test
        // bodies without attaching first.
        ASSERT_EQ(JNI_CreateJavaVM(&vm, &env, &args), JNI_OK);
        InterfaceJNI::setJavaVM(vm);
    }
    static JavaVM* vm;
};
JavaVM* JavaVmEnvironment::vm = nullptr;

// googletest takes ownership of the environment and deletes it, so nothing here may.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new JavaVmEnvironment);

// GetEnv finds the environment of the calling thread only and yields null on a thread that is not
// attached. Call this from the test thread, not from the workers started below.
JNIEnv* env() {
    void* e = nullptr;
    JavaVmEnvironment::vm->GetEnv(&e, JNI_VERSION_1_6);
    return static_cast<JNIEnv*>(e);
}

// Names the class itself, so the helpers keep looking at this host even when a test points the
// bridge at another one.
jclass hostClass() {
    return env()->FindClass("com/quibo/puzzle/AppActivity");
}

int staticInt(const char* name) {
    return env()->GetStaticIntField(hostClass(), env()->GetStaticFieldID(hostClass(), name, "I"));
}

void setStaticInt(const char* name, int value) {
    env()->SetStaticIntField(hostClass(), env()->GetStaticFieldID(hostClass(), name, "I"), value);
}

// The field must already hold a string. The characters are copied before the release, after which
// the pointer is no longer valid.
std::string staticString(const char* name) {
    auto field = env()->GetStaticFieldID(hostClass(), name, "Ljava/lang/String;");
    auto text = static_cast<jstring>(env()->GetStaticObjectField(hostClass(), field));
    const char* chars = env()->GetStringUTFChars(text, nullptr);
    std::string out(chars);
    env()->ReleaseStringUTFChars(text, chars);
    return out;
}

class InterfaceJniTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InterfaceJNI::setHostClassPath("com/quibo/puzzle/AppActivity");
        kite::setLogSink([this](std::string_view line) { log.emplace_back(line); });
    }
    // The sink captures this fixture, which is destroyed right after TearDown; a log line arriving
    // later would write into a dead vector.
    void TearDown() override { kite::setLogSink(nullptr); }
    std::vector<std::string> log;
};

TEST_F(InterfaceJniTest, NetworkStateComesBackUnchanged) {
    // 0 is also the bridge's fallback, so the other values are the ones that prove the host was
    // asked.
    for (int state : {-1, 0, 1, 7}) {
        setStaticInt("network", state);
        EXPECT_EQ(InterfaceJNI::isInternetConnected(), state);
    }
}

TEST_F(InterfaceJniTest, ActivityCallsReachTheHost) {
    const int draws = staticInt("drawCount");
    const int hides = staticInt("hideCount");
    InterfaceJNI::drawActivity();
    InterfaceJNI::hideActivity();
    InterfaceJNI::hideActivity();
    EXPECT_EQ(staticInt("drawCount"), draws + 1);
    EXPECT_EQ(staticInt("hideCount"), hides + 2);
}

TEST_F(InterfaceJniTest, ExitPopupTextsArriveUnchanged) {
    const std::string title = "알림";
    const std::string message = "게임을 종료하시겠습니까? 🙂";
    InterfaceJNI::drawExitPopup(title, message);
    EXPECT_EQ(staticString("title"), title);
    // GetStringUTFChars gives modified UTF-8, which differs only outside the basic plane.
    const std::string got = staticString("message");
    // The emoji fills the last 4 bytes in UTF-8 but 6 in modified UTF-8 (two surrogates of 3
    // bytes), so only the text before it is compared as bytes.
    EXPECT_EQ(got.substr(0, message.size() - 4), message.substr(0, message.size() - 4));
    auto field = env()->GetStaticFieldID(hostClass(), "message", "Ljava/lang/String;");
    auto text = static_cast<jstring>(env()->GetStaticObjectField(hostClass(), field));
    const jsize length = env()->GetStringLength(text);
    std::vector<jchar> units(static_cast<std::size_t>(length));
    env()->GetStringRegion(text, 0, length, units.data());
    ASSERT_GE(units.size(), 2U);
    // 0x1F642 - 0x10000 = 0xF642; its upper ten bits 0x3D give 0xD800 + 0x3D, its lower ten bits
    // 0x242 give 0xDC00 + 0x242.
    EXPECT_EQ(units[units.size() - 2], 0xD83D);  // U+1F642 as a surrogate pair
    EXPECT_EQ(units[units.size() - 1], 0xDE42);
}

TEST_F(InterfaceJniTest, HostWithoutTheMethodsGivesTheFallback) {
    InterfaceJNI::setHostClassPath("com/quibo/puzzle/BareActivity");
    EXPECT_EQ(InterfaceJNI::isInternetConnected(), 0);
    InterfaceJNI::drawActivity();
    InterfaceJNI::drawExitPopup("a", "b");
    EXPECT_NE(std::find(log.begin(), log.end(), "isInternetConnected FAIL GET METHOD STATIC"),
              log.end());
    // A failed method lookup leaves a Java exception pending, and most JNI calls are not allowed
    // until it is cleared.
    EXPECT_EQ(env()->ExceptionCheck(), JNI_FALSE);
}

TEST_F(InterfaceJniTest, MissingClassGivesTheFallback) {
    InterfaceJNI::setHostClassPath("com/quibo/puzzle/NoSuchActivity");
    EXPECT_EQ(InterfaceJNI::isInternetConnected(), 0);
    EXPECT_EQ(env()->ExceptionCheck(), JNI_FALSE);
}

TEST_F(InterfaceJniTest, WorksFromAThreadNotYetAttached) {
    setStaticInt("network", 4);
    int seen = 0;
    std::thread worker([&] { seen = InterfaceJNI::isInternetConnected(); });
    // Joining first makes the worker's write to seen visible here without a lock.
    worker.join();
    EXPECT_EQ(seen, 4);
    // The bridge detached the thread it attached: a new thread attaches afresh.
    std::thread again([&] { seen = InterfaceJNI::isInternetConnected(); });
    again.join();
    EXPECT_EQ(seen, 4);
}

TEST_F(InterfaceJniTest, GlobalsReachTheHostThroughTheInstalledBridge) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("quibo_jni_globals_" + std::to_string(::getpid()));
    kite::Files::instance().setWritablePath(folder);
    installJniHostBridge();
    setStaticInt("network", -1);
    const int draws = staticInt("drawCount");
    Globals* globals = Globals::getInstance();
    EXPECT_EQ(globals->check3GWifi(), -1);
    globals->drawActivity();
    globals->drawActivity();
    globals->hideActivity();
    // Two draws in a row reach the host as one through Globals, while the bridge called directly
    // passes on each call, as the two hides above show.
    EXPECT_EQ(staticInt("drawCount"), draws + 1);
    globals->drawExitPopup("알림", "종료할까요?");
    EXPECT_EQ(staticString("title"), "알림");
    // Globals and the bridge would outlast this test, so both are dropped here, Globals first
    // while its bridge and folder still exist.
    Globals::destroyInstance();
    setHostBridge(nullptr);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quibo
