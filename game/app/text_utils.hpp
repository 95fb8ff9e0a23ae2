#pragma once
// Small text helpers shared by the settings object, the data loaders and the server client.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quibo {

// Pieces of `text` between separators: "1,,2," gives "1", "", "2"; an empty text gives none;
// a separator at the very end adds no empty piece.
std::vector<std::string> tokenizeText(std::string_view text, char separator);

// Percent-encodes a query value byte by byte: letters, digits and - . / : @ \ _ stay, every
// other byte becomes %xx in lowercase hex. A null text gives no result.
std::optional<std::string> qURLencode(const char* text);

// The C library's decimal reading of a token: leading blanks, an optional sign, digits up to
// the first non-digit; no digits gives 0. Values beyond int are clamped.
int decimalValue(std::string_view token);

// The comma-separated numbers of a list column, each read as decimalValue.
std::vector<int> parseIntList(std::string_view text);

}  // namespace quibo
