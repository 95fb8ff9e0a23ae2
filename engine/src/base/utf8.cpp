/*
 * Walks, counts, cuts and cleans UTF-8 text that may be malformed. The other functions rest on one
 * checked decoder, which consumes a single byte when a sequence is bad, so loops advance past any
 * input and agree on what counts as one unit. Positions passed in must lie inside the string.
 */
#include "kite/base/utf8.hpp"

namespace kite::utf8 {
namespace {

unsigned byteAt(std::string_view s, std::size_t i) {
    // Going through unsigned char keeps bytes from 0x80 up from turning negative where char is
    // signed.
    return static_cast<unsigned char>(s[i]);
}

bool isContinuation(unsigned byte) {
    return (byte & 0xC0U) == 0x80U;
}

// Decodes one sequence; `ok` is false for bad bytes, which then count as one unit.
char32_t decodeChecked(std::string_view s, std::size_t at, std::size_t& length, bool& ok) {
    // Preset for failure, so each early return below consumes exactly one byte.
    length = 1;
    ok = false;
    const unsigned lead = byteAt(s, at);
    if (lead < 0x80U) {
        ok = true;
        return lead;
    }
    std::size_t need = 0;
    char32_t cp = 0;
    // The lead byte tells how many continuation bytes follow. For E2 82 AC, two are needed and cp
    // starts at 2, then grows to 0x82 and 0x20AC.
    if ((lead & 0xE0U) == 0xC0U) {
        need = 1;
        cp = lead & 0x1FU;
    } else if ((lead & 0xF0U) == 0xE0U) {
        need = 2;
        cp = lead & 0x0FU;
    } else if ((lead & 0xF8U) == 0xF0U) {
        need = 3;
        cp = lead & 0x07U;
    } else {
        return U'\uFFFD';
    }
    // The text ends before the sequence does.
    if (at + need >= s.size()) {
        return U'\uFFFD';
    }
    for (std::size_t i = 1; i <= need; ++i) {
        const unsigned byte = byteAt(s, at + i);
        if (!isContinuation(byte)) {
            return U'\uFFFD';
        }
        cp = (cp << 6U) | (byte & 0x3FU);
    }
    // Overlong forms, surrogates and values past U+10FFFF are as bad as broken bytes.
    static constexpr char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    // C0 80, for example, decodes to 0, below the two-byte minimum of 0x80, and is rejected.
    if (cp < kMinimum[need] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        return U'\uFFFD';
    }
    length = need + 1;
    ok = true;
    return cp;
}

}  // namespace

std::size_t sequenceLength(std::string_view s, std::size_t at) {
    std::size_t length = 0;
    bool ok = false;
    decodeChecked(s, at, length, ok);
    // Unlike decode(), this reports a bad sequence as 0, so callers can tell it from a valid one.
    return ok ? length : 0;
}

char32_t decode(std::string_view s, std::size_t at, std::size_t& length) {
    bool ok = false;
    // Bad input gives U+FFFD with length 1, whereas a real U+FFFD in the text has length 3.
    return decodeChecked(s, at, length, ok);
}

std::size_t countCodePoints(std::string_view s) {
    std::size_t count = 0;
    // A truncated E2 82 counts as two, one for each stray byte.
    for (std::size_t at = 0; at < s.size(); ++count) {
        std::size_t length = 0;
        decode(s, at, length);
        at += length;
    }
    return count;
}

std::string_view cutToCodePoints(std::string_view s, std::size_t count) {
    std::size_t at = 0;
    // Stops at the end of the text if `count` is larger. The result is a view into `s` and never
    // splits a valid sequence.
    for (std::size_t n = 0; n < count && at < s.size(); ++n) {
        std::size_t length = 0;
        decode(s, at, length);
        at += length;
    }
    return s.substr(0, at);
}

bool popLastCodePoint(std::string& s) {
    if (s.empty()) {
        return false;
    }
    std::size_t at = s.size() - 1;
    // Step back over at most three continuation bytes to the lead byte.
    while (at > 0 && s.size() - at < 4 && isContinuation(byteAt(s, at))) {
        --at;
    }
    std::size_t length = 0;
    // For "a" followed by E2 82, `at` is 1 and the length 1, which doesn't reach the end at 3, so
    // only the last byte goes.
    decode(s, at, length);
    // A broken tail is removed one byte at a time, like it was counted.
    s.erase(at + length == s.size() ? at : s.size() - 1);
    return true;
}

std::string sanitizeSingleLine(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t at = 0; at < s.size();) {
        std::size_t length = 0;
        bool ok = false;
        const char32_t cp = decodeChecked(s, at, length, ok);
        // Judged by the flag and not by U+FFFD, so that a genuine U+FFFD in the text is kept.
        const bool broken = !ok;
        // Tabs, line breaks and DEL are dropped without a space in their place: "a", tab, "b"
        // becomes "ab".
        const bool control = cp < 0x20 || cp == 0x7F;
        if (!broken && !control) {
            out.append(s.substr(at, length));
        }
        at += length;
    }
    return out;
}

}  // namespace kite::utf8
