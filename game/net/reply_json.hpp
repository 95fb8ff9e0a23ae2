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

}  // namespace quibo
