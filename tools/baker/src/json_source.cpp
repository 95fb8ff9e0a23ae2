/*
 * Turns JSON text into values and gives the picture drawers typed reads of a recipe's fields. A
 * read that fails reports a fault, clears the good flag and still returns a usable stand-by value,
 * so a drawer can carry on and gather further faults in one run. The caller must therefore check
 * good() before it uses the result.
 */
#include "json_source.hpp"

#include <algorithm>
#include <charconv>

namespace quibo::baker {

std::optional<nlohmann::json> parseJsonSource(std::string_view text, const std::string& source,
                                              Diagnostics& diagnostics) {
    nlohmann::json out;
    std::string problem;
    std::size_t offset = 0;
    try {
        out = nlohmann::json::parse(text);
        return out;
    } catch (const nlohmann::json::parse_error& e) {
        offset = e.byte;
        problem = e.what();
    }
    const auto upTo = text.substr(0, std::min(offset, text.size()));
    const int line = 1 + static_cast<int>(std::count(upTo.begin(), upTo.end(), '\n'));
    // Drops the library's own prefix, whose position would repeat the line reported here.
    const std::size_t cut = problem.find("syntax error");
    diagnostics.error(
        source, line,
        "not valid JSON: " + (cut == std::string::npos ? problem : problem.substr(cut)));
    return std::nullopt;
}

std::optional<Rgba> parseColor(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text.front() != '#') {
        return std::nullopt;
    }
    double parts[4] = {0, 0, 0, 255};
    // Runs three times for #rrggbb, leaving alpha at 255, and four times for #rrggbbaa.
    // "#ffffffb0" ends with 176, an alpha of about 0.69.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        unsigned value = 0;
        const char* begin = text.data() + 1 + i * 2;
        const auto [ptr, ec] = std::from_chars(begin, begin + 2, value, 16);
        // from_chars may stop after one digit, as in "0x", so both characters must have been used.
        if (ec != std::errc() || ptr != begin + 2) {
            return std::nullopt;
        }
        parts[i] = value;
    }
    return Rgba{parts[0] / 255.0, parts[1] / 255.0, parts[2] / 255.0, parts[3] / 255.0};
}

// Keeps references to the JSON and the diagnostics, so both must outlive this object. A non-object
// is reported but not thrown, which is why the reads test is_object() again.
RecipeFields::RecipeFields(const nlohmann::json& json, std::string source, std::string what,
                           Diagnostics& diagnostics)
    : json_(json), source_(std::move(source)), what_(std::move(what)), diagnostics_(diagnostics) {
    if (!json_.is_object()) {
        fault("must be an object");
    }
}

void RecipeFields::fault(const std::string& message) const {
    // Parsed values carry no position, so the line is 0 and `what_` tells which entry is meant.
    diagnostics_.error(source_, 0, what_ + ": " + message);
    good_ = false;
}

std::string RecipeFields::text(std::string_view key, std::string_view fallback) const {
    if (!json_.is_object() || !json_.contains(key)) {
        return std::string(fallback);
    }
    const auto& value = json_[std::string(key)];
    if (!value.is_string()) {
        fault("'" + std::string(key) + "' must be a text");
        return std::string(fallback);
    }
    return value.get<std::string>();
}

// An empty text that is present passes without a fault; callers that mind must test for it.
std::string RecipeFields::requiredText(std::string_view key) const {
    if (!json_.is_object() || !json_.contains(key)) {
        fault("'" + std::string(key) + "' is missing");
        return {};
    }
    return text(key);
}

double RecipeFields::number(std::string_view key, double fallback) const {
    if (!json_.is_object() || !json_.contains(key)) {
        return fallback;
    }
    const auto& value = json_[std::string(key)];
    if (!value.is_number()) {
        fault("'" + std::string(key) + "' must be a number");
        return fallback;
    }
    return value.get<double>();
}

int RecipeFields::whole(std::string_view key, int fallback) const {
    const double value = number(key, fallback);
    // Checked before the cast, since converting a double that does not fit an int is undefined.
    // The cast drops the fraction: 2.7 gives 2.
    if (value < -1e6 || value > 1e6) {
        fault("'" + std::string(key) + "' is out of range");
        return fallback;
    }
    return static_cast<int>(value);
}

bool RecipeFields::flag(std::string_view key, bool fallback) const {
    if (!json_.is_object() || !json_.contains(key)) {
        return fallback;
    }
    const auto& value = json_[std::string(key)];
    if (!value.is_boolean()) {
        fault("'" + std::string(key) + "' must be true or false");
        return fallback;
    }
    return value.get<bool>();
}

// The fallback is parsed too, so a mistyped default is also reported. After a fault the colour is
// opaque black.
Rgba RecipeFields::color(std::string_view key, std::string_view fallback) const {
    const std::string value = text(key, fallback);
    const auto parsed = parseColor(value);
    if (!parsed) {
        fault("'" + std::string(key) + "' must be a colour like #ffaa00, not '" + value + "'");
        return {};
    }
    return *parsed;
}

std::pair<int, int> RecipeFields::size(std::string_view key) const {
    if (!json_.is_object() || !json_.contains(key)) {
        fault("'" + std::string(key) + "' is missing");
        return {1, 1};
    }
    const auto& value = json_[std::string(key)];
    const auto inRange = [](const nlohmann::json& v) {
        return v.is_number_integer() && v.get<int>() >= 1 && v.get<int>() <= 4096;
    };
    if (!value.is_array() || value.size() != 2 || !inRange(value[0]) || !inRange(value[1])) {
        fault("'" + std::string(key) + "' must be [width, height] in 1..4096");
        // One pixel rather than zero, so a canvas can still be made and the drawer can go on
        // checking.
        return {1, 1};
    }
    return {value[0].get<int>(), value[1].get<int>()};
}

std::vector<std::string> RecipeFields::texts(std::string_view key) const {
    std::vector<std::string> out;
    if (!json_.is_object() || !json_.contains(key)) {
        return out;
    }
    const auto& value = json_[std::string(key)];
    if (!value.is_array()) {
        fault("'" + std::string(key) + "' must be a list of texts");
        return out;
    }
    for (const auto& item : value) {
        if (!item.is_string()) {
            fault("'" + std::string(key) + "' must be a list of texts");
            // One bad item discards the whole list, texts already read included.
            return {};
        }
        out.push_back(item.get<std::string>());
    }
    return out;
}

}  // namespace quibo::baker
