/*
 * Parses the command line into a complete set of options or one error text. The arguments are
 * walked once: a word without leading dashes is the scene, and any other takes the next word as
 * its value. Rules that span several options are checked after the walk, since options may come in
 * any order. The first fault ends the parse.
 */
#include "viewer_options.hpp"

#include <charconv>
#include <string_view>

namespace quibo::viewer {

namespace {

std::optional<int> wholeNumber(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "12x" fails, as do empty text and numbers too large for
    // an int.
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// "600x1300": window pixels, each side 16..4096.
bool parseSize(std::string_view text, ViewerOptions& options) {
    // Splits at the first 'x'. A second one stays in the height part and makes it fail, so
    // "600x1300x2" is refused.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) {
        return false;
    }
    const auto w = wholeNumber(text.substr(0, x), 16, 4096);
    const auto h = wholeNumber(text.substr(x + 1), 16, 4096);
    if (!w || !h) {
        return false;
    }
    // Written once both sides have passed, so a bad size leaves the options unchanged.
    options.width = *w;
    options.height = *h;
    return true;
}

// One option with its value; an error text when it is not usable.
std::string applyOption(std::string_view key, std::string_view value, ViewerOptions& options) {
    if (key == "--frame" || key == "--land" || key == "--board" || key == "--seed") {
        // The lower bound of 0 keeps -1 free to mean "not given" for frame, land and board. The
        // upper bound keeps the board's seed * 10 + land well inside an int.
        const auto number = wholeNumber(value, 0, 1000000);
        if (!number) {
            return std::string(key) + " takes a whole number, not '" + std::string(value) + "'";
        }
        // The reference picks the field to write; by the test above, the last case can only be
        // --seed.
        int& target = key == "--frame"   ? options.frame
                      : key == "--land"  ? options.land
                      : key == "--board" ? options.board
                                         : options.seed;
        target = *number;
        return {};
    }
    if (key == "--size") {
        return parseSize(value, options) ? std::string() : "--size takes WxH pixels, like 600x1300";
    }
    if (key == "--out") {
        options.out = value;
    } else if (key == "--base") {
        options.base = value;
    } else if (key == "--assets") {
        options.assets = value;
    } else {
        return "unknown option " + std::string(key);
    }
    return {};
}

}  // namespace

std::string defaultAssetRoot() {
    return QUIBO_VIEWER_DEFAULT_ASSETS;
}

std::string viewerUsage() {
    return "usage: quibo_viewer SCENE.csb [--frame N] [--out FILE.png] [--assets DIR] "
           "[--size WxH] [--land L --board N] [--seed S] [--base UNDER.csb]";
}

ParsedOptions parseViewerOptions(const std::vector<std::string>& arguments) {
    ViewerOptions options;
    // Set before the walk, so that --assets can replace it.
    options.assets = defaultAssetRoot();
    bool haveScene = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        if (argument.rfind("--", 0) != 0) {
            if (haveScene) {
                return {std::nullopt, "only one scene file, not also '" + argument + "'"};
            }
            options.scene = argument;
            haveScene = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            return {std::nullopt, argument + " needs a value"};
        }
        std::string error = applyOption(argument, arguments[i + 1], options);
        if (!error.empty()) {
            return {std::nullopt, std::move(error)};
        }
        // Steps over the value just used; the loop's own step then reaches the next option.
        ++i;
    }
    if (!haveScene) {
        return {std::nullopt, "no scene file given"};
    }
    // Unset values are negative, so this catches one given without the other: land 3 with board -1
    // compares false with true.
    if ((options.land < 0) != (options.board < 0)) {
        return {std::nullopt, "--land and --board go together"};
    }
    // Checked here because the shared number range above reaches 1000000. A single digit also
    // keeps the board seeds of different lands apart.
    if (options.land > 9) {
        return {std::nullopt, "--land is 0..9"};
    }
    return {std::move(options), {}};
}

}  // namespace quibo::viewer
