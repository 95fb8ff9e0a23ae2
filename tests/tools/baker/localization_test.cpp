// Both languages hold the same keys, and every key the game looks up.
//
// The game's lookups are found by a plain scan of game/**/*.cpp for text("KEY") and
// localization.text("KEY") calls whose key is an upper-case literal; keys built at run time
// ("MISSION_%d", "ITEM_NAME_%d") are listed below by hand with their ranges.

#include "data/localization.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "bake_fixture.hpp"
#include "kite/files/files.hpp"
#include "kite/files/plist.hpp"
#include "tsv.hpp"

namespace quibo::baker::testing {
namespace {

// Checks the baked texts from two sides: against the keys the game needs, and against the table
// they are baked from. The needed keys are those this scan finds in the game's sources joined with
// a hand-written list, and keysOf then asks each loaded language for them. The scan keeps the
// pattern's first group, and the closing bracket must follow the literal: text("OK") gives OK,
// while text("ITEM_NAME_" + n) gives nothing. BakedTexts loads both languages before each test.
std::set<std::string> keysUsedByTheGame() {
    static const std::regex kLookup(R"re(\btext\(\s*"([A-Z][A-Z0-9_]*)"\s*\))re");
    std::set<std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(QUIBO_GAME_SOURCE_DIR)) {
        if (entry.path().extension() != ".cpp") {
            continue;
        }
        const std::string text = readText(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), kLookup), end; it != end; ++it) {
            keys.insert((*it)[1]);
        }
    }
    return keys;
}

// Keys the first screens and the stage panel need, including those formed with a number.
std::set<std::string> keysOfTheFirstScreens() {
    std::set<std::string> keys{"NOTICE",
                               "EXIT_MESSAGE",
                               "INTERNET_ERROR",
                               "NO_INTERNET",
                               "SERVER_ERROR",
                               "OK",
                               "SCORE",
                               "GOAL",
                               "MOVE",
                               "NO_MOVE",
                               "PAUSE",
                               "PAUSE_CONTINUE",
                               "PAUSE_EXIT",
                               "MISSION_SUCCESS",
                               "MISSION_FAIL",
                               "STAGE_CLEAR",
                               "STAGE_FAIL",
                               "STAGE",
                               "WON"};
    // Adds MISSION_0 to MISSION_3; a further mission in the game needs this bound raised, as the
    // scan cannot find it.
    for (int mission = 0; mission < 4; ++mission) {
        keys.insert("MISSION_" + std::to_string(mission));
    }
    for (int item = 0; item < 4; ++item) {
        keys.insert("ITEM_NAME_" + std::to_string(item));
    }
    return keys;
}

// Returns the candidates the table holds rather than a yes or no, so a failed comparison with the
// full set prints which keys are missing. Keys in the table that nobody asked for go unnoticed
// here.
std::set<std::string> keysOf(const Localization& table, const std::set<std::string>& candidates) {
    std::set<std::string> present;
    for (const auto& key : candidates) {
        if (table.contains(key)) {
            present.insert(key);
        }
    }
    return present;
}

class BakedTexts : public ::testing::Test {
  protected:
    void SetUp() override {
        // Files is one shared instance, so the root has to be set before any language is loaded;
        // plistKeys reads through it as well.
        kite::Files::instance().setAssetRoot(QUIBO_RESOURCES_DIR);
        ASSERT_TRUE(korean_.loadLanguage("kr"));
        ASSERT_TRUE(english_.loadLanguage("en"));
    }
    Localization korean_;
    Localization english_;
};

TEST_F(BakedTexts, EveryKeyTheGameUsesIsInBothLanguages) {
    std::set<std::string> needed = keysUsedByTheGame();
    const std::set<std::string> first = keysOfTheFirstScreens();
    needed.insert(first.begin(), first.end());
    EXPECT_EQ(keysOf(korean_, needed), needed) << "missing in kr";
    EXPECT_EQ(keysOf(english_, needed), needed) << "missing in en";
}

// Reads the keys from the property list itself, without going through Localization. A file that
// does not load records a failure and gives an empty set.
std::set<std::string> plistKeys(const std::string& file) {
    const kite::PlistResult result = kite::loadPlist(kite::Files::instance(), file);
    EXPECT_TRUE(result.value && result.value->isDict()) << file << ": " << result.error;
    std::set<std::string> keys;
    if (result.value) {
        for (const auto& [key, value] : result.value->dict()) {
            EXPECT_TRUE(value.isString()) << file << ": " << key;
            keys.insert(key);
        }
    }
    return keys;
}

TEST_F(BakedTexts, BothLanguagesHaveTheSameKeysAndRealTexts) {
    const std::set<std::string> korean = plistKeys("data/localization/kr.plist");
    // Two empty sets would compare equal below, so at least one key is required first.
    EXPECT_FALSE(korean.empty());
    EXPECT_EQ(korean, plistKeys("data/localization/en.plist"));
    const fs::path source = fs::path(QUIBO_CONTENT_DIR) / "text/localization.tsv";
    Diagnostics diagnostics;
    const auto table = parseTsv(readText(source), "localization.tsv", diagnostics);
    ASSERT_TRUE(table);
    // The loop below shows that each row reached the tables; the count also catches an entry that
    // no row accounts for.
    EXPECT_EQ(table->rows.size(), korean_.size());
    for (const TsvRow& row : table->rows) {
        EXPECT_EQ(korean_.text(row.cells[0]), row.cells[1]);
        EXPECT_EQ(english_.text(row.cells[0]), row.cells[2]);
        // Only the Korean cell must differ from its key, since an English text may rightly equal
        // it, as "OK" does.
        EXPECT_NE(row.cells[1], row.cells[0]) << row.cells[0] << " is not translated";
    }
}

TEST_F(BakedTexts, EscapesBecomeLineBreaksInThePropertyList) {
    // Looks for a real line break character; a backslash followed by an n would not pass.
    EXPECT_NE(korean_.text("INTERNET_ERROR").find('\n'), std::string::npos);
    EXPECT_EQ(english_.text("OK"), "OK");
    EXPECT_EQ(korean_.text("OK"), "확인");
}

}  // namespace
}  // namespace quibo::baker::testing
