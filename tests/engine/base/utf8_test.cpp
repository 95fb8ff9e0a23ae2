#include "kite/base/utf8.hpp"

#include <gtest/gtest.h>

namespace kite::utf8 {
namespace {

TEST(Utf8Test, CountsCodePointsNotBytes) {
    struct Case {
        std::string_view text;
        std::size_t count;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xEC\x95\x88\xEB\x85\x95\xED\x95\x98", 3},  // 안녕하 (3 bytes each)
        {"a\xC3\xA9\xF0\x9F\x98\x80", 3},             // a, é, an emoji of 4 bytes
        {"\xFF\xFE", 2},                              // bad bytes count one each
        {"\xEC\x95", 2},                              // a cut-off sequence
    };
    for (const Case& c : cases) {
        EXPECT_EQ(countCodePoints(c.text), c.count) << c.text;
    }
}

TEST(Utf8Test, CutsAndPopsWholeCharacters) {
    const std::string korean = "\xEC\x95\x88\xEB\x85\x95\xED\x95\x98";
    EXPECT_EQ(cutToCodePoints(korean, 2), "\xEC\x95\x88\xEB\x85\x95");
    EXPECT_EQ(cutToCodePoints(korean, 10), korean);
    EXPECT_EQ(cutToCodePoints(korean, 0), "");

    std::string s = "a\xF0\x9F\x98\x80";
    EXPECT_TRUE(popLastCodePoint(s));
    EXPECT_EQ(s, "a");
    EXPECT_TRUE(popLastCodePoint(s));
    EXPECT_FALSE(popLastCodePoint(s));

    std::string broken = "ab\x95";  // a stray continuation byte goes alone
    EXPECT_TRUE(popLastCodePoint(broken));
    EXPECT_EQ(broken, "ab");
}

TEST(Utf8Test, SanitizingDropsControlsAndBrokenBytes) {
    EXPECT_EQ(sanitizeSingleLine("line\none\t\xFF!"), "lineone!");
    // An overlong slash and a surrogate are rejected, a real syllable kept.
    EXPECT_EQ(sanitizeSingleLine("\xC0\xAF\xED\xA0\x80\xEA\xB0\x80"), "\xEA\xB0\x80");
}

}  // namespace
}  // namespace kite::utf8
