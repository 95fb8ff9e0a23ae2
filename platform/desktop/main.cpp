// The game on the desktop: a window (or a headless run), the desktop's host bridge and the
// developer shortcuts of the command line.

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

#include "app/app_delegate.hpp"
#include "app/host_bridge.hpp"
#include "desktop_host_bridge.hpp"
#include "kite/app/application.hpp"
#include "kite/audio/audio_engine.hpp"
#include "kite/base/log.hpp"
#include "kite/core/director.hpp"
#include "kite/core/renderer.hpp"
#include "kite/files/files.hpp"
#include "kite/files/missing_assets.hpp"
#include "launch_args.hpp"

namespace {

constexpr int kScreenshotFrames = 120;
constexpr float kFrameSeconds = 1.0F / 60.0F;

std::filesystem::path executableFolder() {
    std::array<char, 4096> buffer{};
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        return std::filesystem::current_path();
    }
    return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length)))
        .parent_path();
}

// The build's baked tree while it exists (a moved program looks beside itself instead).
std::filesystem::path defaultAssets() {
#ifdef QUIBO_RESOURCES_DIR
    std::error_code ec;
    if (std::filesystem::is_directory(QUIBO_RESOURCES_DIR, ec)) {
        return QUIBO_RESOURCES_DIR;
    }
#endif
    return executableFolder() / "Resources";
}

kite::ApplicationOptions applicationOptions(const quibo::DesktopArgs& args) {
    kite::ApplicationOptions options;
    options.headless = args.headless;
    options.windowWidth = args.windowWidth;
    options.windowHeight = args.windowHeight;
    options.windowTitle = quibo::kWindowName;
    options.assetRoot = (args.assets.empty() ? defaultAssets() : args.assets).string();
    options.randomSeed = args.seed;
    return options;
}

int saveScreenshot(kite::Application& app, const std::string& path) {
    kite::Renderer* renderer = app.renderer();
    if (renderer == nullptr) {
        kite::log("quibo: no renderer, so no screenshot");
        return 1;
    }
    renderer->setPixelOffset(app.view().getViewportOffset());
    app.director().drawFrame(false);
    if (!renderer->saveScreenshot(path)) {
        kite::log("quibo: cannot write %s", path.c_str());
        return 1;
    }
    return 0;
}

// Frames keep the game's own pace, also headless: pictures decode and replies arrive in real
// time, so N frames show what a player would see after N / 60 seconds.
int runFrames(kite::Application& app, int frames, bool draw) {
    const auto frameTime = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(kFrameSeconds));
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < frames && !app.director().isEnding(); ++i) {
        app.step(kFrameSeconds, draw);
        next += frameTime;
        std::this_thread::sleep_until(next);
    }
    return 0;
}

// Names the assets the run asked for and did not find, so a run's log shows an incomplete
// asset tree.
void logMissingAssets() {
    for (const std::string& name : kite::missing_assets::names()) {
        kite::log("quibo: missing asset %s", name.c_str());
    }
}

int runGame(const quibo::DesktopArgs& args) {
    kite::Files::instance().setAppName("quibo");
    if (args.headless) {
        kite::AudioEngine::installNullInstance();
    }
    quibo::setHostBridge(std::make_unique<quibo::DesktopHostBridge>());
    quibo::AppDelegate delegate(args.launch);
    const kite::ApplicationOptions options = applicationOptions(args);
    std::error_code ec;
    if (!std::filesystem::is_directory(options.assetRoot, ec)) {
        kite::log("quibo: no asset folder at %s (bake the assets or pass --assets)",
                  options.assetRoot.c_str());
    }
    kite::Application app(delegate, options);
    if (!app.start()) {
        return 1;
    }
    int frames = args.frames;
    if (frames == 0 && !args.screenshot.empty()) {
        frames = kScreenshotFrames;
    }
    int code = frames > 0 ? runFrames(app, frames, !args.headless) : app.run();
    if (code == 0 && !args.screenshot.empty()) {
        code = saveScreenshot(app, args.screenshot);
    }
    logMissingAssets();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<quibo::DesktopArgs> args = quibo::parseDesktopArgs(argc, argv, error);
    if (!args) {
        std::fprintf(stderr, "quibo: %s\n%s", error.c_str(), quibo::desktopUsage());
        return 2;
    }
    if (args->help) {
        std::fputs(quibo::desktopUsage(), stdout);
        return 0;
    }
    if (!quibo::resolveLaunchAccount(*args, error)) {
        std::fprintf(stderr, "quibo: %s\n", error.c_str());
        return 2;
    }
    const int code = runGame(*args);
    // The host bridge draws with engine nodes; let it go before the engine's statics do.
    quibo::setHostBridge(nullptr);
    return code;
}
