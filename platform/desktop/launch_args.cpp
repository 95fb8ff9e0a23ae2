/*
 * Turns the command line into DesktopArgs in two steps. parseDesktopArgs reads the options one by
 * one, checks each value as it is stored, and then checks the combinations once the whole line is
 * known. resolveLaunchAccount runs afterwards on the accepted result and decides who logs in,
 * reading a password only when a user was named. Both report failure through the return value with
 * a message in error, and a failed parse hands out no partly filled arguments.
 */
#include "launch_args.hpp"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "app/language_choice.hpp"
#include "data/game_data.hpp"
#include "minigames/minigame_launch.hpp"

namespace quibo {

namespace {

// Accepts a number only if it takes up the whole text and lies within low and high, both included.
// "12x", " 12", "+12" and an empty text all fail, as does a value too large for Int. On failure
// out keeps its old value.
template <class Int>
bool parseNumber(std::string_view text, Int low, Int high, Int& out) {
    Int value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// Splits at the first x, so "800x600" gives 800 and 600, while "800x600x2" leaves "600x2" for the
// height and fails. Each side must be from 16 to 16384. The width may already be stored when the
// height fails, which does no harm because the caller then discards args.
bool parseWindow(std::string_view text, DesktopArgs& args) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) {
        return false;
    }
    constexpr int kMaxSide = 16384;
    return parseNumber(text.substr(0, x), 16, kMaxSide, args.windowWidth) &&
           parseNumber(text.substr(x + 1), 16, kMaxSide, args.windowHeight);
}

// Applies one option that takes a value; false when the value is bad.
bool applyValue(std::string_view option, std::string_view value, DesktopArgs& args) {
    // Several branches store the value before judging it. That works because a false result makes
    // parseDesktopArgs drop the whole args object.
    if (option == "--assets") {
        args.assets = std::filesystem::path(std::string(value));
        return !value.empty();
    }
    if (option == "--language") {
        args.launch.language = std::string(value);
        return isKnownLanguage(value);
    }
    if (option == "--stage") {
        int stage = 0;
        // Stages count from 0, so the highest is kStageCount - 1. The local keeps launch.stage
        // unset until the number has passed.
        if (!parseNumber(value, 0, kStageCount - 1, stage)) {
            return false;
        }
        args.launch.stage = stage;
        return true;
    }
    if (option == "--cartoon") {
        args.launch.cartoon = std::string(value);
        return value == "prologue" || value == "epilogue";
    }
    if (option == "--minigame") {
        args.launch.minigame = std::string(value);
        return isMiniGameName(value);
    }
    if (option == "--cleared") {
        int cleared = 0;
        // This is a count and not an index, so kStageCount itself is allowed: with 100 stages, 100
        // means all of them cleared.
        if (!parseNumber(value, 0, kStageCount, cleared)) {
            return false;
        }
        args.launch.mapCleared = cleared;
        return true;
    }
    if (option == "--frames") {
        // Zero is refused because DesktopArgs uses 0 for running until the game ends, which is
        // what leaving the option out gives.
        return parseNumber(value, 1, 100000000, args.frames);
    }
    if (option == "--screenshot") {
        args.screenshot = std::string(value);
        return !value.empty();
    }
    if (option == "--seed") {
        // The full 32-bit range is allowed, so 4294967295 passes and 4294967296 overflows and
        // fails. A seed of 0 is accepted but means the same as giving none: the clock is used.
        return parseNumber<std::uint32_t>(value, 0U, UINT32_MAX, args.seed);
    }
    if (option == "--window") {
        return parseWindow(value, args);
    }
    if (option == "--user") {
        args.user = std::string(value);
        return !value.empty();
    }
    if (option == "--password-file") {
        args.passwordFile = std::filesystem::path(std::string(value));
        return !value.empty();
    }
    // Reached only by an option that takesValue lists but no branch above handles; the user would
    // see it reported as a bad value.
    return false;
}

// Must list the same options as the branches in applyValue. One missing here is rejected as
// unknown before applyValue ever sees it.
bool takesValue(std::string_view option) {
    for (std::string_view known :
         {"--assets", "--language", "--stage", "--frames", "--screenshot", "--seed", "--window",
          "--user", "--password-file", "--cleared", "--cartoon", "--minigame"}) {
        if (option == known) {
            return true;
        }
    }
    return false;
}

// The account options only make sense for a stage, and not together with --offline.
bool checkedAccountOptions(const DesktopArgs& args, std::string& error) {
    // Runs after the whole line has been read, so the order of options doesn't matter. The first
    // rule broken sets the message and the rest go unchecked.
    const bool accountGiven = !args.user.empty() || !args.passwordFile.empty();
    if ((accountGiven || args.offline) && !args.launch.stage && !args.launch.map) {
        error = "--user, --password-file and --offline go with --stage or --map";
        return false;
    }
    if (args.launch.mapCleared && !args.launch.map) {
        error = "--cleared goes with --map";
        return false;
    }
    if (args.launch.minigame && !args.launch.map) {
        error = "--minigame goes with --map";
        return false;
    }
    // "--cartoon prologue --language en" passes; leaving out the language or adding --map or
    // --stage fails.
    if (args.launch.cartoon && (args.launch.map || args.launch.stage || !args.launch.language)) {
        error = "--cartoon goes with --language alone, not with --map or --stage";
        return false;
    }
    if (args.launch.map && args.launch.stage) {
        error = "--map and --stage open different screens: give one";
        return false;
    }
    if (accountGiven && args.offline) {
        error = "--offline plays with no account: leave out --user and --password-file";
        return false;
    }
    // The reverse is allowed: a user without a file may still get the password from the
    // environment, which resolveLaunchAccount looks into later.
    if (!args.passwordFile.empty() && args.user.empty()) {
        error = "--password-file needs --user";
        return false;
    }
    return true;
}

// The first line of the file, without its line end.
std::optional<std::string> passwordFromFile(const DesktopArgs& args, std::string& error) {
    std::ifstream file(args.passwordFile);
    std::string line;
    // Catches a file that can't be opened as well as one with no content at all. A file that
    // starts with an empty line gets past this and is refused below.
    if (!file || !std::getline(file, line)) {
        error = "cannot read a password from " + args.passwordFile.string();
        return std::nullopt;
    }
    // getline removes only the newline, so a file with CRLF line ends leaves a carriage return
    // that would become part of the password. Spaces are kept as they are.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.empty()) {
        error = "the first line of " + args.passwordFile.string() + " is empty";
        return std::nullopt;
    }
    return line;
}

std::optional<std::string> passwordFromEnvironment(std::string& error) {
    const char* value = std::getenv(kPasswordVariable);
    // A variable that is set but empty counts as not set.
    if (value == nullptr || *value == '\0') {
        error = std::string("--user needs a password: --password-file FILE or the variable ") +
                kPasswordVariable;
        return std::nullopt;
    }
    // Copied into a string because the memory getenv points to belongs to the environment and may
    // change later.
    return std::string(value);
}

}  // namespace

std::optional<DesktopArgs> parseDesktopArgs(int argc, const char* const* argv, std::string& error) {
    DesktopArgs args;
    // Starts at 1 because argv[0] is the program's name. When an option is repeated, the later
    // value replaces the earlier one.
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--headless") {
            args.headless = true;
        } else if (option == "--map") {
            args.launch.map = true;
        } else if (option == "--offline") {
            args.offline = true;
        } else if (option == "--help" || option == "-h") {
            args.help = true;
        } else if (takesValue(option)) {
            if (i + 1 >= argc) {
                error = std::string(option) + " needs a value";
                return std::nullopt;
            }
            // The next argument is the value whatever it looks like, and advancing i here keeps
            // the loop from reading it again as an option.
            const std::string_view value = argv[++i];
            if (!applyValue(option, value, args)) {
                error = "bad value for " + std::string(option) + ": " + std::string(value);
                return std::nullopt;
            }
        } else {
            error = "unknown option " + std::string(option);
            return std::nullopt;
        }
    }
    return checkedAccountOptions(args, error) ? std::optional<DesktopArgs>(args) : std::nullopt;
}

// Expects args that parseDesktopArgs has accepted. Without a stage or map, or with --offline,
// launch.account is left as it was and the call succeeds.
bool resolveLaunchAccount(DesktopArgs& args, std::string& error) {
    if ((!args.launch.stage && !args.launch.map) || args.offline) {
        return true;
    }
    if (args.user.empty()) {
        // A default LaunchAccount stands for the guest, which differs from leaving the account
        // unset as --offline does.
        args.launch.account = LaunchAccount{};
        return true;
    }
    // Only one source is asked. A named file takes precedence, and if it can't be read the call
    // fails without falling back to the variable.
    std::optional<std::string> password =
        args.passwordFile.empty() ? passwordFromEnvironment(error) : passwordFromFile(args, error);
    if (!password) {
        return false;
    }
    args.launch.account = LaunchAccount{args.user, std::move(*password)};
    return true;
}

// The ranges, defaults and variable name are written out as plain text here, so a change to
// kStageCount, kPasswordVariable or the defaults in DesktopArgs has to be repeated by hand.
const char* desktopUsage() {
    return "usage: quibo [options]\n"
           "  --assets DIR       asset tree (default: the baked Resources folder)\n"
           "  --language kr|en   skip the language screen, as if this one was chosen\n"
           "  --stage N          open stage N (0..99) through the loading screen, after\n"
           "                     logging in to the configured server as a new guest\n"
           "  --user ID          with --stage: log in as this account instead; the password\n"
           "                     is the first line of --password-file FILE, else the\n"
           "                     variable QUIBO_PASSWORD (never on the command line)\n"
           "  --password-file F  the file holding --user's password\n"
           "  --map              open the world map through its loading screen, after the\n"
           "                     same log-in as --stage\n"
           "  --cleared N        with --map: play as if N stages (0..100) were cleared\n"
           "  --minigame NAME    with --map: once the map is up, open the card game (pairing)\n"
           "                     or the current land's jigsaw (jigsaw) over it\n"
           "  --cartoon NAME     with --language: play the prologue or the epilogue through\n"
           "                     its loading screen, then the map's loading screen follows\n"
           "  --offline          with --stage or --map: no log-in; the stage's requests are "
           "refused\n"
           "  --headless         no window, no sound device\n"
           "  --frames N         run N frames of 1/60 s, then stop\n"
           "  --screenshot PNG   write the last frame (after --frames, default 120)\n"
           "  --seed S           seed of the random source (default: the clock)\n"
           "  --window WxH       window size in pixels (default 540x1170)\n";
}

}  // namespace quibo
