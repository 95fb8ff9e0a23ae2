// The baked items page calls every item by the name the rest of the game gives it, in both
// languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "data/localization.hpp"
#include "support/baked_game_fixture.hpp"

namespace quibo {
namespace {

std::string lower(std::string text) {
    // The cast to unsigned char matters for the Korean text: its UTF-8 bytes are above 127,
    // negative where char is signed, and std::tolower is undefined for such values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

using BakedTutorialWordsTest = testing::BakedGame;

TEST_F(BakedTutorialWordsTest, TheItemsPageNamesEachItemAsTheGameDoes) {
    // Called for its effect alone, before the game data is read.
    Globals::getInstance();
    const GameData& data = *GameData::getInstance();
    struct Language {
        const char* code;
        // Pointers to members let one loop read the Korean or the English fields of the same
        // record.
        std::string TutorialData::*title;
        std::string TutorialData::*text;
    };
    const Language languages[] = {{"kr", &TutorialData::titleKr, &TutorialData::textKr},
                                  {"en", &TutorialData::titleEn, &TutorialData::textEn}};
    for (const Language& language : languages) {
        SCOPED_TRACE(language.code);
        Localization words;
        ASSERT_TRUE(words.loadLanguage(language.code));
        const auto page = std::find_if(
            data.tutorialList.begin(), data.tutorialList.end(),
            [&](const auto& record) { return (*record).*language.title == words.text("ITEM"); });
        ASSERT_NE(page, data.tutorialList.end());
        // The page is found by its title, not its position, so it may move in the list. Both sides
        // are lowered because a name can stand inside a sentence without its capital.
        const std::string text = lower((**page).*language.text);
        for (int item = 0; item < 4; ++item) {
            const std::string name = lower(words.text("ITEM_NAME_" + std::to_string(item)));
            EXPECT_NE(text.find(name), std::string::npos) << name << " in: " << text;
        }
    }
}

}  // namespace
}  // namespace quibo
