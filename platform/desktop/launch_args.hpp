#pragma once
// The command line of the desktop program, which doubles as the developer launcher.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/app_delegate.hpp"

namespace quibo {

struct DesktopArgs {
    std::filesystem::path assets;  // empty: the default tree
    LaunchOptions launch;
    bool headless = false;
    int frames = 0;  // 0: run until the game ends
    std::string screenshot;
    std::uint32_t seed = 0;  // 0: from the clock
    int windowWidth = 540;
    int windowHeight = 1170;
    bool help = false;
};

// Null (with the reason in `error`) when the line is not understood.
std::optional<DesktopArgs> parseDesktopArgs(int argc, const char* const* argv, std::string& error);

const char* desktopUsage();

}  // namespace quibo
