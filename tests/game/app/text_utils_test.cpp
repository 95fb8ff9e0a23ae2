/*
 * Pins down the edge cases of the text helpers: splitting, URL encoding and lenient number
 * parsing.
 */
#include "app/text_utils.hpp"

#include <gtest/gtest.h>

namespace quibo {
namespace {

// An empty field between two separators is kept, but a separator at the end opens no further
// field: "1,,2," gives three pieces and "," gives one empty piece.
TEST(TokenizeText, SplitsLikeReadingFieldsFromAStream) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    const std::vector<Case> cases = {
        {"", {}},    {"5", {"5"}},         {"1,2,3", {"1", "2", "3"}}, {"1,,2,", {"1", "", "2"}},
        {",", {""}}, {"1,2,", {"1", "2"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tokenizeText(c.text, ','), c.pieces) << '"' << c.text << '"';
    }
}

// Encoding works byte by byte with lowercase hex, so a three-byte UTF-8 character becomes three
// escapes. A null pointer gives no value, while an empty string gives an empty string.
TEST(QUrlEncode, KeepsLettersDigitsAndSevenMarks) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    const Case cases[] = {
        {"a b", "a%20b"},
        {"~", "%7e"},
        {"AZaz09-./:@\\_", "AZaz09-./:@\\_"},
        {"\xEA\xB0\x80", "%ea%b0%80"},
        {"&=?+", "%26%3d%3f%2b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qURLencode(c.text).value_or("<null>"), c.encoded) << c.text;
    }
    EXPECT_FALSE(qURLencode(nullptr).has_value());
}

TEST(DecimalValue, ReadsLikeTheCLibrary) {
    EXPECT_EQ(decimalValue("  42x"), 42);
    EXPECT_EQ(decimalValue("-7"), -7);
    EXPECT_EQ(decimalValue(""), 0);
    EXPECT_EQ(decimalValue("abc"), 0);
    // The empty middle piece is kept and reads as 0, so later numbers keep their positions.
    EXPECT_EQ(parseIntList("10,,20"), (std::vector<int>{10, 0, 20}));
}

}  // namespace
}  // namespace quibo
