#pragma once
// Reading the server's reply texts: JSON objects whose "TYPE" names them.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quibo {

// The parsed document, or nullopt with a description of where parsing failed in `error`. The
// description gives a position only, never a piece of the text (replies carry IDs).
std::optional<nlohmann::json> parseReply(std::string_view text, std::string* error = nullptr);

// The reply's "TYPE" when it is an object with a "TYPE" text.
std::optional<std::string> replyType(const nlohmann::json& reply);

// Only the JSON literal true counts as success.
bool replySucceeded(const nlohmann::json& reply);

// Readers of one member of a reply object, shared by every screen that reads replies, so that
// they all agree on what a missing or odd member means: a missing number, or one of another
// type, reads 0 (a value beyond int reads as the nearest int); a missing string, or one of
// another type, reads empty; a boolean is true only for the JSON literal true. Each also takes
// a value that is not an object and then reads the same as a missing member.
int intMember(const nlohmann::json& reply, std::string_view key);
std::string stringMember(const nlohmann::json& reply, std::string_view key);
bool boolMember(const nlohmann::json& reply, std::string_view key);
// The same rule for one value of its own (an element of an array member).
int intValue(const nlohmann::json& value);
// The array member, or an empty array when it is missing or not an array.
const nlohmann::json& arrayMember(const nlohmann::json& reply, std::string_view key);

}  // namespace quibo
