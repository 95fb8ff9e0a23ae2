#pragma once
// Making a language current: remembered in the settings for the next start and loaded into
// the game data's localization table.

#include <string>
#include <string_view>

namespace quibo {

inline constexpr std::string_view kLanguageKorean = "kr";
inline constexpr std::string_view kLanguageEnglish = "en";

bool isKnownLanguage(std::string_view code);

// Sets `code` as the current language, stores it and loads its localization table.
void storeLanguage(std::string_view code);

}  // namespace quibo
