/*
 * Reads typed values out of parsed JSON. Lookups go through member(), which answers null for a
 * missing key or a value that is not an object, and the typed readers then check the kind and
 * range before converting. Numbers pass through asFloat(), so the same limits hold for single
 * values, pairs, colours and rectangles. A compound value is given whole or not at all.
 */
#include "json_values.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kite/base/log.hpp"
#include "kite/gfx/sprite_sheet.hpp"

namespace kite::scenes {
namespace {

// The range is checked as a double, because converting a value too large for float is undefined:
// 1e39 is refused, since a float ends near 3.4e38.
std::optional<float> asFloat(const Json& v) {
    if (!v.is_number()) {
        return std::nullopt;
    }
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(d);
}

// Takes an array of exactly two numbers or an object with both named members; [1, 2, 3] or a
// single bad half gives nullopt.
std::optional<std::pair<float, float>> pair(const Json& v, const char* a, const char* b) {
    if (v.is_array() && v.size() == 2) {
        auto x = asFloat(v[0]);
        auto y = asFloat(v[1]);
        if (x && y) {
            return std::pair{*x, *y};
        }
    } else if (v.is_object()) {
        auto x = floatMember(v, a);
        auto y = floatMember(v, b);
        if (x && y) {
            return std::pair{*x, *y};
        }
    }
    return std::nullopt;
}

}  // namespace

// The pointer leads into `object` and is good only while that value lives unchanged.
const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    auto it = object.find(key);
    return it != object.end() ? &*it : nullptr;
}

std::optional<float> floatMember(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    return v != nullptr ? asFloat(*v) : std::nullopt;
}

std::optional<int> intMember(const Json& object, std::string_view key) {
    auto f = floatMember(object, key);
    // The limit keeps the rounded value inside a 32-bit int, whose maximum is 2147483647. Halves
    // round away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (!f || std::abs(*f) > 2.0e9F) {
        return std::nullopt;
    }
    return static_cast<int>(std::lround(*f));
}

// Only a JSON true or false counts; 1 or "true" is treated as absent.
std::optional<bool> boolMember(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    if (v == nullptr || !v->is_boolean()) {
        return std::nullopt;
    }
    return v->get<bool>();
}

std::optional<std::string> stringMember(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    if (v == nullptr || !v->is_string()) {
        return std::nullopt;
    }
    return v->get<std::string>();
}

std::optional<Vec2> vec2Member(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    auto p = v != nullptr ? pair(*v, "x", "y") : std::nullopt;
    return p ? std::optional<Vec2>(Vec2{p->first, p->second}) : std::nullopt;
}

std::optional<Size> sizeMember(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    auto p = v != nullptr ? pair(*v, "width", "height") : std::nullopt;
    // One negative side discards the whole size, while zero is accepted.
    if (!p || p->first < 0.0F || p->second < 0.0F) {
        return std::nullopt;
    }
    return Size{p->first, p->second};
}

std::optional<Color4B> color4Member(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    if (v == nullptr || !v->is_array() || v->size() < 3 || v->size() > 4) {
        return std::nullopt;
    }
    // Starting at 255 makes a three-channel colour opaque.
    std::uint8_t channels[4] = {255, 255, 255, 255};
    for (std::size_t i = 0; i < v->size(); ++i) {
        auto c = asFloat((*v)[i]);
        if (!c) {
            return std::nullopt;
        }
        // Clamping comes first so the result fits a byte: 300 gives 255, -5 gives 0 and 127.5
        // gives 128.
        channels[i] = static_cast<std::uint8_t>(std::lround(std::clamp(*c, 0.0F, 255.0F)));
    }
    return Color4B{channels[0], channels[1], channels[2], channels[3]};
}

// A fourth channel is accepted and checked, then dropped.
std::optional<Color3B> colorMember(const Json& object, std::string_view key) {
    auto c = color4Member(object, key);
    return c ? std::optional<Color3B>(Color3B{c->r, c->g, c->b}) : std::nullopt;
}

std::optional<Rect> rectMember(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    if (v == nullptr || !v->is_array() || v->size() != 4) {
        return std::nullopt;
    }
    float n[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        auto f = asFloat((*v)[i]);
        if (!f) {
            return std::nullopt;
        }
        n[i] = *f;
    }
    return Rect{n[0], n[1], n[2], n[3]};
}

std::optional<std::string> assetMember(const Json& object, std::string_view key,
                                       std::string_view context) {
    auto name = stringMember(object, key);
    if (name && !isSafeAssetName(*name)) {
        // A string_view need not end in a zero byte, so its length is passed along with the
        // pointer.
        log("scene %.*s: %.*s names a file outside the asset tree; ignored",
            static_cast<int>(context.size()), context.data(), static_cast<int>(key.size()),
            key.data());
        return std::nullopt;
    }
    return name;
}

}  // namespace kite::scenes
