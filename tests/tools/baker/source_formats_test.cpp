// The small readers every source goes through: asset names that must stay in the tree, TSV
// details that editors produce (CRLF, a byte-order mark, notes), and cell values.

#include <gtest/gtest.h>

#include "bake_fixture.hpp"
#include "output_tree.hpp"
#include "safe_path.hpp"
#include "table_encoder.hpp"
#include "tsv.hpp"

namespace quibo::baker::testing {
namespace {

TEST(AssetNames, OnlyRelativeNamesInsideTheTreePass) {
    // The name "a..b/c" passes because its dots are part of a longer segment; what is refused is a
    // segment that is exactly "..".
    for (const char* good : {"a.png", "images/ui/a.png", "data/x.data", "a..b/c"}) {
        EXPECT_TRUE(isSafeAssetName(good)) << good;
    }
    // Empty segments fail wherever they stand: as the whole name, in the middle of "images//a.png"
    // and at the end of "images/". "images/./a.png" is refused although it would stay inside the
    // tree.
    for (const char* bad : {"", "/etc/passwd", "../a.png", "images/../../a", "images//a.png",
                            "images/./a.png", "images/", "c:/a.png", "images\\a.png", ".."}) {
        EXPECT_FALSE(isSafeAssetName(bad)) << bad;
    }
}

TEST(AssetNames, TheTreeRefusesToWriteOutsideItself) {
    TempDir temp;
    // The tree's root is one level below the temporary directory, so a write that did escape would
    // land at temp/escaped.txt, where the test looks.
    OutputTree tree(temp.path() / "out");
    Diagnostics diagnostics;
    EXPECT_FALSE(
        tree.write("../escaped.txt", std::string_view("x"), "content/a.json", diagnostics));
    EXPECT_FALSE(fs::exists(temp.path() / "escaped.txt"));
    ASSERT_EQ(diagnostics.all().size(), 1U);
    EXPECT_EQ(diagnostics.all()[0].text(),
              "content/a.json: asset name '../escaped.txt' leaves the asset tree");
    // The same asset made by two sources is a fault of the second.
    EXPECT_TRUE(tree.write("a.txt", std::string_view("1"), "content/one.tsv", diagnostics));
    EXPECT_FALSE(tree.write("a.txt", std::string_view("2"), "content/two.tsv", diagnostics));
    EXPECT_EQ(diagnostics.all().back().text(),
              "content/two.tsv: asset 'a.txt' is also made by content/one.tsv");
    // The refused second write must leave the first source's content untouched.
    EXPECT_EQ(readText(temp.path() / "out/a.txt"), "1");
}

TEST(Tsv, ReadsWhatEditorsWrite) {
    Diagnostics diagnostics;
    const auto table =
        parseTsv("\xEF\xBB\xBFkey\ttext\r\n# a note\r\n\r\nA\tline one\\nline two\r\nB\t\r\n",
                 "t.tsv", diagnostics);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->columns, (std::vector<std::string>{"key", "text"}));
    ASSERT_EQ(table->rows.size(), 2U);
    EXPECT_EQ(table->rows[0].line, 4);
    // The source cell holds a backslash followed by an n, two characters, which the reader turns
    // into one line break.
    EXPECT_EQ(table->rows[0].cells[1], "line one\nline two");
    // The carriage return belongs to the line ending, so B's last cell is empty and does not hold
    // a stray "\r".
    EXPECT_EQ(table->rows[1].cells[1], "");
    EXPECT_TRUE(diagnostics.ok());
}

TEST(Tsv, BrokenUtf8IsAFaultOfItsLine) {
    Diagnostics diagnostics;
    // 0xC3 opens a two-byte sequence, but 0x28 is not a continuation byte. One such line refuses
    // the whole table.
    EXPECT_FALSE(parseTsv("a\tb\nok\t\xC3\x28\n", "t.tsv", diagnostics));
    ASSERT_EQ(diagnostics.all().size(), 1U);
    EXPECT_EQ(diagnostics.all()[0].text(), "t.tsv:2: line is not valid UTF-8");
    EXPECT_TRUE(isValidUtf8("한국어 English"));
    // These are the first two bytes of a three-byte sequence, so text cut off in mid-character is
    // invalid too.
    EXPECT_FALSE(isValidUtf8("\xE2\x82"));
}

TEST(Cells, NumbersFractionsAndLists) {
    EXPECT_EQ(parseWholeNumber("-1"), -1);
    EXPECT_EQ(parseWholeNumber("+25"), 25);
    EXPECT_EQ(parseWholeNumber("2147483647"), 2147483647);
    // 2147483648 is one past the largest 32-bit signed value and must be refused, not wrapped.
    // "1.0" is refused for its form, though its value is whole.
    for (const char* bad : {"", " 1", "1 ", "1.0", "2147483648", "abc", "--1"}) {
        EXPECT_FALSE(parseWholeNumber(bad)) << bad;
    }
    const auto half = parseFraction("1.5");
    ASSERT_TRUE(half);
    // The quotient is compared, so 15/10 and 3/2 would both do here. The negative case below pins
    // the exact pair: -0.25 is -25 over 100, not reduced, with the sign on the dividend.
    EXPECT_FLOAT_EQ(static_cast<float>(half->dividend) / static_cast<float>(half->divisor), 1.5F);
    const auto negative = parseFraction("-0.25");
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->dividend, -25);
    EXPECT_EQ(negative->divisor, 100);
    EXPECT_FALSE(parseFraction("1."));
    EXPECT_FALSE(parseFraction("1.2.3"));
    // An empty cell is a list of no values, while an empty item between or after commas is a
    // fault.
    EXPECT_TRUE(isIntList(""));
    EXPECT_TRUE(isIntList("150,300,-1"));
    EXPECT_FALSE(isIntList("1,,2"));
    EXPECT_FALSE(isIntList("1,2,"));
    EXPECT_EQ(intListValues("150,300,450"), (std::vector<std::int32_t>{150, 300, 450}));
}

}  // namespace
}  // namespace quibo::baker::testing
