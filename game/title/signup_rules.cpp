/*
 * Checks sign-up texts and returns the text key of the first broken rule, or nullopt; both length
 * limits are themselves allowed.
 */
#include "title/signup_rules.hpp"

#include "kite/base/utf8.hpp"

namespace quibo {

namespace {

// Lengths count code points, not bytes: four Korean syllables are 12 bytes in UTF-8 but count as
// 4.
std::size_t characters(std::string_view text) {
    return kite::utf8::countCodePoints(text);
}

}  // namespace

std::optional<std::string> checkSignUpInput(std::string_view id, std::string_view password,
                                            std::string_view retyped) {
    if (id.empty() || password.empty() || retyped.empty()) {
        return "NO_INPUT_DATA";
    }
    // Comparing the passwords first means the length checks below need to look at only one of
    // them.
    if (password != retyped) {
        return "INVALID_PASSWORD";
    }
    if (characters(password) < kShortestName) {
        return "SHORT_PASSWORD";
    }
    if (characters(password) > kLongestName) {
        return "LONG_PASSWORD";
    }
    if (characters(id) < kShortestName) {
        return "SHORT_ID";
    }
    if (characters(id) > kLongestName) {
        return "LONG_ID";
    }
    return std::nullopt;
}

std::optional<std::string> checkNickname(std::string_view nickname) {
    if (characters(nickname) < kShortestName) {
        return "SHORT_NICKNAME";
    }
    if (characters(nickname) > kLongestName) {
        return "LONG_NICKNAME";
    }
    return std::nullopt;
}

}  // namespace quibo
