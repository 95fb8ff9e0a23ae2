/*
 * Splits separated text, reads decimal numbers from it and percent-encodes bytes, with no state
 * kept between calls. parseIntList joins two of the steps: tokenizeText cuts at the commas and
 * decimalValue reads each piece, so an empty piece between commas still holds its position in the
 * result, as 0.
 */
#include "app/text_utils.hpp"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace quibo {

std::vector<std::string> tokenizeText(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, end - start));
        // Stepping past a final separator makes start equal to the size, which ends the loop
        // before an empty last piece is added.
        start = end + 1;
    }
    return pieces;
}

namespace {
bool keptAsIs(unsigned char byte) {
    // isalnum depends on the C locale and may accept bytes from 0x80 up; the second test keeps
    // those encoded.
    if (std::isalnum(byte) != 0 && byte < 0x80) {
        return true;
    }
    switch (byte) {
        case '-':
        case '.':
        case '/':
        case ':':
        case '@':
        case '\\':
        case '_':
            return true;
        default:
            return false;
    }
}
}  // namespace

std::optional<std::string> qURLencode(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        // A plain char may be signed, and a negative value would break both isalnum and the table
        // index below.
        const auto byte = static_cast<unsigned char>(*p);
        if (keptAsIs(byte)) {
            out.push_back(*p);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

int decimalValue(std::string_view token) {
    // strtol needs a terminating zero, which a string_view does not promise.
    const std::string copy(token);
    const long value = std::strtol(copy.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

std::vector<int> parseIntList(std::string_view text) {
    std::vector<int> values;
    for (const std::string& token : tokenizeText(text, ',')) {
        values.push_back(decimalValue(token));
    }
    return values;
}

}  // namespace quibo
