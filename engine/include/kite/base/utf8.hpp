#pragma once
// UTF-8 by code point: what text fields count, cut and delete. Bad bytes are never passed
// on: each one counts as a single (dropped) unit so lengths stay predictable.

#include <cstddef>
#include <string>
#include <string_view>

namespace kite::utf8 {

// Bytes of the well-formed sequence starting at `s[at]`, or 0 when it is malformed.
std::size_t sequenceLength(std::string_view s, std::size_t at);
// The code point at `s[at]` (with its byte length in `length`), or U+FFFD for bad bytes.
char32_t decode(std::string_view s, std::size_t at, std::size_t& length);

std::size_t countCodePoints(std::string_view s);
// The first `count` code points of `s`.
std::string_view cutToCodePoints(std::string_view s, std::size_t count);
// Removes the last code point; false when `s` was empty.
bool popLastCodePoint(std::string& s);
// Well-formed text only: malformed bytes and control characters (newlines, tabs) removed.
std::string sanitizeSingleLine(std::string_view s);

}  // namespace kite::utf8
