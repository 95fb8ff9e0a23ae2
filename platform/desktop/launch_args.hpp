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
    // Who plays a --stage: a guest unless --user names an account; no one with --offline.
    std::string user;
    std::filesystem::path passwordFile;
    bool offline = false;
};

// Where --user finds its password when no --password-file is given. A password never goes on
// the command line, where every user of the machine can read it.
inline constexpr const char* kPasswordVariable = "QUIBO_PASSWORD";

// Null (with the reason in `error`) when the line is not understood.
std::optional<DesktopArgs> parseDesktopArgs(int argc, const char* const* argv, std::string& error);

// Fills args.launch.account for a --stage run: a guest by default, the --user account with its
// password from the file or the environment, none with --offline. False (with the reason in
// `error`, which never holds the password) when the password cannot be had.
bool resolveLaunchAccount(DesktopArgs& args, std::string& error);

const char* desktopUsage();

}  // namespace quibo
