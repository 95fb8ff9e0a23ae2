/*
 * Makes a language code current in the global settings and saves it, then hands the stored copy to
 * the game data's loader.
 */
#include "app/language_choice.hpp"

#include "app/globals.hpp"
#include "data/game_data.hpp"

namespace quibo {

bool isKnownLanguage(std::string_view code) {
    return code == kLanguageKorean || code == kLanguageEnglish;
}

void storeLanguage(std::string_view code) {
    Globals* globals = Globals::getInstance();
    globals->language = std::string(code);
    globals->saveLanguage();
    GameData::getInstance()->loadLanguage(globals->language);
}

}  // namespace quibo
