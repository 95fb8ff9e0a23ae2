/*
 * Turns a reply text into a JSON document without throwing, and reads single members with a fixed
 * fallback for whatever is missing or of the wrong type. A text goes through parseReply once, and
 * its document is then handed to the readers. Each of them tests the type before it converts,
 * because the library's get throws on a mismatch. When a parse fails and the caller wants the
 * reason, the text is walked a second time by a handler that only notes the position.
 */
#include "net/reply_json.hpp"

#include <climits>

namespace quibo {

namespace {

using nlohmann::json;

// Reads nothing; it only keeps where the parser gave up.
class ParseErrorWitness final : public nlohmann::json_sax<json> {
  public:
    // True tells the parser to go on, so the walk ends at the end of the text or at its first
    // syntax error.
    bool null() override { return true; }
    bool boolean(bool /*value*/) override { return true; }
    bool number_integer(number_integer_t /*value*/) override { return true; }
    bool number_unsigned(number_unsigned_t /*value*/) override { return true; }
    bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return true; }
    bool string(string_t& /*value*/) override { return true; }
    bool binary(binary_t& /*value*/) override { return true; }
    bool start_object(std::size_t /*elements*/) override { return true; }
    bool key(string_t& /*value*/) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t /*elements*/) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& /*lastToken*/,
                     const nlohmann::detail::exception& /*error*/) override {
        position_ = position;
        return false;
    }

    std::size_t position() const { return position_; }

  private:
    std::size_t position_ = 0;
};

std::string describeParseError(std::string_view text) {
    ParseErrorWitness witness;
    json::sax_parse(text, &witness);
    if (text.empty()) {
        return "empty text";
    }
    return "syntax error at byte " + std::to_string(witness.position()) + " of " +
           std::to_string(text.size());
}

}  // namespace

std::optional<json> parseReply(std::string_view text, std::string* error) {
    // The last argument turns exceptions off: malformed text gives a discarded value instead. The
    // valid text "null" is not discarded; it comes back as a JSON null, which the member readers
    // treat as having no members.
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        if (error != nullptr) {
            *error = describeParseError(text);
        }
        return std::nullopt;
    }
    return parsed;
}

std::optional<std::string> replyType(const json& reply) {
    if (!reply.is_object()) {
        return std::nullopt;
    }
    const auto found = reply.find("TYPE");
    if (found == reply.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

bool replySucceeded(const json& reply) {
    if (!reply.is_object()) {
        return false;
    }
    const auto found = reply.find("SUCCESS");
    // The type is tested before get, so "SUCCESS": 1 or "SUCCESS": "true" reads false and does not
    // throw.
    return found != reply.end() && found->is_boolean() && found->get<bool>();
}

namespace {

// The member, or nullptr when the reply is no object or has none of that name.
const json* findMember(const json& reply, std::string_view key) {
    if (!reply.is_object()) {
        return nullptr;
    }
    const auto found = reply.find(key);
    return found == reply.end() ? nullptr : &*found;
}

}  // namespace

int intValue(const json& value) {
    // Unsigned comes first because the parser stores non-negative integers that way, and one above
    // the long long range would turn negative if read as signed. So 3000000000 gives 2147483647,
    // -3000000000 gives INT_MIN, and 2.5, a float, falls through to 0.
    if (value.is_number_unsigned()) {
        const auto number = value.get<unsigned long long>();
        return number > static_cast<unsigned long long>(INT_MAX) ? INT_MAX
                                                                 : static_cast<int>(number);
    }
    if (!value.is_number_integer()) {
        return 0;
    }
    const auto number = value.get<long long>();
    return number < INT_MIN ? INT_MIN : (number > INT_MAX ? INT_MAX : static_cast<int>(number));
}

int intMember(const json& reply, std::string_view key) {
    const json* member = findMember(reply, key);
    return member == nullptr ? 0 : intValue(*member);
}

std::string stringMember(const json& reply, std::string_view key) {
    const json* member = findMember(reply, key);
    return member != nullptr && member->is_string() ? member->get<std::string>() : std::string();
}

bool boolMember(const json& reply, std::string_view key) {
    const json* member = findMember(reply, key);
    return member != nullptr && member->is_boolean() && member->get<bool>();
}

const json& arrayMember(const json& reply, std::string_view key) {
    // Static, because a reference to it is returned. The other result points into `reply` and is
    // good only while that document lives unchanged.
    static const json empty = json::array();
    const json* member = findMember(reply, key);
    return member != nullptr && member->is_array() ? *member : empty;
}

}  // namespace quibo
