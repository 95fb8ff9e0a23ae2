/*
 * Turns a raw query string into decoded name and value pairs, then hands out values through
 * readers that check type and range. Query::parse tests the raw text first, because some faults
 * can't be seen after decoding, and lets uriparser split it. Each reader starts with find and
 * builds on it: name adds a check to text, which relies on the UTF-8 helpers. Failures return an
 * empty result and put a message in `error`; success leaves `error` as it was.
 */
#include "query.hpp"

#include <uriparser/Uri.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>

namespace quibo::server {
namespace {

// Bytes 0x80..0xBF continue a sequence.
bool continuation(unsigned char c) {
    return (c & 0xC0U) == 0x80U;
}

// Length of the sequence starting at text[i], 0 when it is not valid UTF-8.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // Leads 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After 0xF0, a second byte below 0x90 would encode a point under U+10000, which fits in
        // three bytes.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused here, before the reads below could pass
    // the end.
    if (text.size() - i < length) {
        return 0;
    }
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) {
        return 0;
    }
    // Only the second byte has a narrowed range; later ones may be any continuation byte.
    for (std::size_t k = 2; k < length; ++k) {
        if (!continuation(static_cast<unsigned char>(text[i + k]))) {
            return 0;
        }
    }
    return length;
}

bool hasControl(std::string_view text) {
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            return true;
        }
    }
    return false;
}

// A '%' not followed by two hex digits: liburiparser would pass it on as literal text.
bool hasBadEscape(std::string_view raw) {
    const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t at = raw.find('%'); at != std::string_view::npos; at = raw.find('%', at + 1)) {
        // The size test comes first so that both following characters exist: a final "%4" has only
        // two characters left and is bad.
        if (raw.size() - at < 3 || !hex(raw[at + 1]) || !hex(raw[at + 2])) {
            return true;
        }
    }
    return false;
}

// The code point of the sequence at text[i] (valid UTF-8 of `length` bytes).
char32_t codePoint(std::string_view text, std::size_t i, std::size_t length) {
    // Indexed by sequence length, the mask keeps the lead byte's payload bits. For E2 80 8B the
    // point grows from 0x2 to 0x80 to 0x200B, a zero-width space.
    constexpr unsigned char kLeadMasks[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t point = static_cast<unsigned char>(text[i]) & kLeadMasks[length];
    for (std::size_t k = 1; k < length; ++k) {
        point = (point << 6U) | (static_cast<unsigned char>(text[i + k]) & 0x3FU);
    }
    return point;
}

// Characters that show nothing or turn the text around: a name made with them looks like
// another player's, or reads backwards. C1 controls, soft hyphen, zero-width characters and
// joiners, bidirectional marks, embeddings, overrides and isolates, line and paragraph
// separators, invisible operators and the byte order mark.
bool invisibleOrBidi(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0xAD || c == 0x061C || c == 0x180E ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// A literal "%00" would decode to a zero byte and silently cut the C text uriparser returns.
bool encodesZeroByte(std::string_view raw) {
    // "%2500" passes: its only '%' is followed by 25, so it decodes to the harmless text "%00".
    for (std::size_t at = raw.find('%'); at != std::string_view::npos; at = raw.find('%', at + 1)) {
        if (raw.size() - at >= 3 && raw[at + 1] == '0' && raw[at + 2] == '0') {
            return true;
        }
    }
    return false;
}

// uriparser allocates the list, so its own function must free it, nodes and strings included.
struct QueryListDeleter {
    void operator()(UriQueryListA* list) const { uriFreeQueryListA(list); }
};

}  // namespace

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// Counts the bytes that begin a character, so two-byte "é" counts as one. The result is meaningful
// only for valid UTF-8.
std::size_t utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        count += continuation(static_cast<unsigned char>(c)) ? 0 : 1;
    }
    return count;
}

std::optional<Query> Query::parse(std::string_view raw, std::string& error) {
    Query query;
    if (raw.empty()) {
        return query;
    }
    if (hasBadEscape(raw)) {
        error = "the query holds a '%' that is not followed by two hex digits";
        return std::nullopt;
    }
    if (encodesZeroByte(raw)) {
        error = "the query holds a zero byte";
        return std::nullopt;
    }
    UriQueryListA* head = nullptr;
    int count = 0;
    // URI_TRUE turns '+' into a space; URI_BR_DONT_TOUCH leaves line breaks as they were sent.
    if (uriDissectQueryMallocExA(&head, &count, raw.data(), raw.data() + raw.size(), URI_TRUE,
                                 URI_BR_DONT_TOUCH) != URI_SUCCESS) {
        error = "the query string is malformed";
        return std::nullopt;
    }
    // Owns the list from here on, so the early return for a duplicate frees it too.
    const std::unique_ptr<UriQueryListA, QueryListDeleter> list(head);
    for (const UriQueryListA* item = head; item != nullptr; item = item->next) {
        const std::string key = item->key != nullptr ? item->key : "";
        if (key.empty()) {
            continue;  // a stray '&'
        }
        // Names are compared after decoding, so "a=1&%61=2" gives `a` twice and is refused. A name
        // without '=' is stored with an empty value.
        if (!query.values_.emplace(key, item->value != nullptr ? item->value : "").second) {
            error = "parameter '" + key + "' is given twice";
            return std::nullopt;
        }
    }
    return query;
}

// The returned pointer refers to the stored value and is good only while this Query lives.
const std::string* Query::find(std::string_view name, std::string& error) const {
    const auto found = values_.find(name);
    if (found == values_.end()) {
        error = "parameter '" + std::string(name) + "' is missing";
        return nullptr;
    }
    return &found->second;
}

std::optional<std::string> Query::text(std::string_view name, std::size_t minChars,
                                       std::size_t maxChars, std::string& error) const {
    const std::string* value = find(name, error);
    if (value == nullptr) {
        return std::nullopt;
    }
    const std::string label = "parameter '" + std::string(name) + "'";
    // Validity comes first because the character count below depends on it; the limits are in
    // characters, not bytes.
    if (!isValidUtf8(*value)) {
        error = label + " is not valid UTF-8";
        return std::nullopt;
    }
    if (hasControl(*value)) {
        error = label + " holds a control character";
        return std::nullopt;
    }
    const std::size_t length = utf8Length(*value);
    if (length < minChars || length > maxChars) {
        error = label + " must have " + std::to_string(minChars) + " to " +
                std::to_string(maxChars) + " characters";
        return std::nullopt;
    }
    return *value;
}

std::optional<std::string> Query::name(std::string_view name, std::size_t minChars,
                                       std::size_t maxChars, std::string& error) const {
    auto value = text(name, minChars, maxChars, error);
    if (!value) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < value->size();) {
        // text() has already accepted the value as valid UTF-8, so the length is never 0 and the
        // loop moves on.
        const std::size_t length = sequenceLength(*value, i);
        if (invisibleOrBidi(codePoint(*value, i, length))) {
            error = "parameter '" + std::string(name) +
                    "' holds an invisible or direction-changing character";
            return std::nullopt;
        }
        i += length;
    }
    return value;
}

std::optional<std::int64_t> Query::integer(std::string_view name, std::int64_t low,
                                           std::int64_t high, std::string& error) const {
    const std::string* value = find(name, error);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::int64_t number = 0;
    const char* end = value->data() + value->size();
    const auto parsed = std::from_chars(value->data(), end, number);
    // from_chars stops at the first character that doesn't fit, so "12x" parses as 12 but leaves
    // the end unreached. Leading spaces and '+' are refused, '-' is allowed, and a number beyond
    // 64 bits sets `ec`.
    if (value->empty() || parsed.ec != std::errc{} || parsed.ptr != end) {
        error = "parameter '" + std::string(name) + "' is not a whole number";
        return std::nullopt;
    }
    if (number < low || number > high) {
        error = "parameter '" + std::string(name) + "' must be from " + std::to_string(low) +
                " to " + std::to_string(high);
        return std::nullopt;
    }
    return number;
}

std::optional<double> Query::decimal(std::string_view name, double high, std::string& error) const {
    const std::string* value = find(name, error);
    if (value == nullptr) {
        return std::nullopt;
    }
    double number = 0;
    const char* end = value->data() + value->size();
    // The fixed format takes no exponent: "1e3" stops at the 'e' and fails the end check.
    const auto parsed = std::from_chars(value->data(), end, number, std::chars_format::fixed);
    // from_chars also reads "inf" and "nan"; a NaN would slip through both range comparisons,
    // hence isfinite.
    if (value->empty() || parsed.ec != std::errc{} || parsed.ptr != end || !std::isfinite(number) ||
        number < 0 || number > high) {
        error = "parameter '" + std::string(name) + "' must be a decimal number from 0";
        return std::nullopt;
    }
    return number;
}

}  // namespace quibo::server
