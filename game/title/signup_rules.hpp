#pragma once
// The rules a new account's ID, password and nickname must keep before anything is sent.
// Lengths count characters (code points), so a Korean syllable counts once, not three times.

#include <optional>
#include <string>
#include <string_view>

namespace quibo {

inline constexpr std::size_t kShortestName = 4;
inline constexpr std::size_t kLongestName = 8;

// The localization key of the first rule the ID, password and retyped password break, in a
// fixed order (empty fields, passwords that differ, password length, ID length); nullopt when
// they keep them all.
std::optional<std::string> checkSignUpInput(std::string_view id, std::string_view password,
                                            std::string_view retyped);

// "SHORT_NICKNAME" or "LONG_NICKNAME" for a nickname outside 4..8 characters; else nullopt.
std::optional<std::string> checkNickname(std::string_view nickname);

}  // namespace quibo
