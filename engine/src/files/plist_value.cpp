/*
 * Converts a stored plist value to the type the caller asks for, and gives the caller's fallback
 * when no conversion fits. Each as-accessor tests which alternative the variant holds; numbers and
 * booleans convert directly, while strings go through text parsers that refuse trailing
 * characters. Containers do not convert: array, dict and find give access to the value's own
 * contents, which stay good only while it is alive and unchanged.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "kite/files/plist.hpp"

namespace kite {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Accepts the text only if all of it is one integer that fits 64 bits: 12 with blanks around it
// gives 12, while 3.7 and 12px give nothing.
std::optional<std::int64_t> intFromText(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The same whole-text rule for reals, so 2.5 and 1e3 pass and 2.5x does not.
std::optional<double> realFromText(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Reals out of range (or NaN) have no integer; they give the fallback rather than UB.
std::optional<std::int64_t> intFromReal(double d) {
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // NaN makes the comparisons false, so the negated test catches it as well. The upper bound is
    // strict because 2^63 itself does not fit; the cast then cuts the fraction, 3.7 to 3.
    if (!(d > -kLimit - 1.0 && d < kLimit)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(d);
}

std::string lowered(std::string_view text) {
    std::string out(trimmed(text));
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        // Changes ASCII letters only, so the current locale has no influence.
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

std::string realToText(double d) {
    std::array<char, 32> buffer{};
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 2.0 becomes 2; 32 characters are enough for that.
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), d);
    return ec == std::errc{} ? std::string(buffer.data(), end) : std::string{};
}

}  // namespace

bool PlistValue::asBool(bool fallback) const {
    if (const auto* b = std::get_if<bool>(&value_)) {
        return *b;
    }
    if (const auto* i = std::get_if<std::int64_t>(&value_)) {
        return *i != 0;
    }
    if (const auto* d = std::get_if<double>(&value_)) {
        return *d != 0.0;
    }
    if (const auto* s = std::get_if<std::string>(&value_)) {
        const std::string word = lowered(*s);
        if (word == "true" || word == "yes") {
            return true;
        }
        if (word == "false" || word == "no") {
            return false;
        }
        // Other text counts if it is a number: 0.0 is false, 1 is true, while maybe gives the
        // fallback.
        if (const auto real = realFromText(word)) {
            return *real != 0.0;
        }
    }
    return fallback;
}

std::int64_t PlistValue::asInt(std::int64_t fallback) const {
    if (const auto* i = std::get_if<std::int64_t>(&value_)) {
        return *i;
    }
    if (const auto* d = std::get_if<double>(&value_)) {
        return intFromReal(*d).value_or(fallback);
    }
    if (const auto* b = std::get_if<bool>(&value_)) {
        return *b ? 1 : 0;
    }
    if (const auto* s = std::get_if<std::string>(&value_)) {
        // Tried before the real parser because doubles skip integers above 2^53: 9007199254740993
        // would come back as 9007199254740992.
        if (const auto i = intFromText(*s)) {
            return *i;
        }
        // Catches text such as 3.7, which gives 3, and 1e3, which gives 1000. An integer of 2^63
        // or more also ends up here, fails the range test and gives the fallback.
        if (const auto real = realFromText(*s)) {
            return intFromReal(*real).value_or(fallback);
        }
    }
    return fallback;
}

double PlistValue::asReal(double fallback) const {
    if (const auto* d = std::get_if<double>(&value_)) {
        return *d;
    }
    if (const auto* i = std::get_if<std::int64_t>(&value_)) {
        return static_cast<double>(*i);
    }
    if (const auto* b = std::get_if<bool>(&value_)) {
        return *b ? 1.0 : 0.0;
    }
    if (const auto* s = std::get_if<std::string>(&value_)) {
        return realFromText(*s).value_or(fallback);
    }
    return fallback;
}

std::string PlistValue::asString(std::string_view fallback) const {
    if (const auto* s = std::get_if<std::string>(&value_)) {
        return *s;
    }
    if (const auto* i = std::get_if<std::int64_t>(&value_)) {
        return std::to_string(*i);
    }
    if (const auto* d = std::get_if<double>(&value_)) {
        return realToText(*d);
    }
    if (const auto* b = std::get_if<bool>(&value_)) {
        return *b ? "true" : "false";
    }
    return std::string(fallback);
}

const PlistValue::Array& PlistValue::array() const {
    // A static empty container lets callers loop over a value of another kind without a check and
    // keeps the returned reference valid.
    static const Array kEmpty;
    const auto* a = std::get_if<Array>(&value_);
    return a != nullptr ? *a : kEmpty;
}

const PlistValue::Dict& PlistValue::dict() const {
    static const Dict kEmpty;
    const auto* d = std::get_if<Dict>(&value_);
    return d != nullptr ? *d : kEmpty;
}

const PlistValue* PlistValue::find(std::string_view key) const {
    const auto* d = std::get_if<Dict>(&value_);
    // Null means either that this is not a dict or that the key is absent; the caller cannot tell
    // which from the result.
    if (d == nullptr) {
        return nullptr;
    }
    const auto it = d->find(key);
    return it != d->end() ? &it->second : nullptr;
}

}  // namespace kite
