/*
 * Checks how plist XML becomes a tree of PlistValue, how bad input is reported and how values
 * convert between kinds. parsePlist() works on text, while loadPlist() first reads the text
 * through a Files object and puts the file name into its errors. Both return a PlistResult, where
 * a failure has no value and an error text that says why. Tests therefore assert that the value is
 * present before they dereference it. The conversion tests build PlistValue objects directly,
 * without any XML.
 */
#include "kite/files/plist.hpp"

#include <gtest/gtest.h>

#include "kite/files/files.hpp"
#include "temp_dir.hpp"

namespace kite {
namespace {

// Puts the usual header in front of the body and closes the plist element after it. The header
// adds lines of its own, so a test that checks line numbers has to spell out its XML instead.
std::string wrap(std::string_view body) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">)") +
           std::string(body) + "</plist>\n";
}

TEST(PlistParse, ReadsEveryKindOfValue) {
    // The odd spots are deliberate input: spaces around -42, a string of spaces only, data split
    // over two lines, and "count" given twice. The first count must still parse although 7
    // replaces it.
    const PlistResult result = parsePlist(wrap(R"(
<dict>
  <key>name</key><string>Tom &amp; Jerry</string>
  <key>blank</key><string>  </string>
  <key>empty</key><string/>
  <key>count</key><integer> -42 </integer>
  <key>scale</key><real>0.5</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>when</key><date>2026-12-23T09:00:00Z</date>
  <key>blob</key><data>
    aGVs
    bG8=
  </data>
  <key>frames</key>
  <array>
    <dict><key>x</key><integer>1</integer></dict>
    <array/>
    <string>third</string>
  </array>
  <key>count</key><integer>7</integer>
</dict>)"));
    ASSERT_TRUE(result.value.has_value()) << result.error;
    EXPECT_TRUE(result.error.empty());
    const PlistValue& root = *result.value;
    ASSERT_TRUE(root.isDict());
    EXPECT_EQ(root.find("name")->asString(), "Tom & Jerry");
    // White space is content in a string, so both spaces stay, while around a number it is
    // ignored.
    EXPECT_EQ(root.find("blank")->asString(), "  ");
    EXPECT_TRUE(root.find("empty")->isString());
    EXPECT_EQ(root.find("count")->asInt(), 7);  // the later of two equal keys wins
    EXPECT_TRUE(root.find("scale")->isReal());
    EXPECT_DOUBLE_EQ(root.find("scale")->asReal(), 0.5);
    EXPECT_TRUE(root.find("on")->isBool());
    EXPECT_TRUE(root.find("on")->asBool());
    // The fallback is the opposite of the stored value, so a false result can only come from the
    // file.
    EXPECT_FALSE(root.find("off")->asBool(true));
    EXPECT_EQ(root.find("when")->asString(), "2026-12-23T09:00:00Z");
    // Data stays as its encoded text with the line breaks and indentation taken out: "aGVs" and
    // "bG8=" are joined, not decoded.
    EXPECT_EQ(root.find("blob")->asString(), "aGVsbG8=");
    const PlistValue::Array& frames = root.find("frames")->array();
    ASSERT_EQ(frames.size(), 3U);
    EXPECT_EQ(frames[0].find("x")->asInt(), 1);
    EXPECT_TRUE(frames[1].isArray());
    EXPECT_TRUE(frames[1].array().empty());
    EXPECT_EQ(frames[2].asString(), "third");
    EXPECT_EQ(root.find("absent"), nullptr);
    // find() on a value that is not a dict also gives null, so a caller can test the pointer
    // without checking the kind first.
    EXPECT_EQ(frames[2].find("x"), nullptr);
}

TEST(PlistParse, RootMayBeAnyValue) {
    // Neither the XML declaration nor the DOCTYPE is required.
    const PlistResult array = parsePlist("<plist><array><integer>3</integer></array></plist>");
    ASSERT_TRUE(array.value.has_value()) << array.error;
    EXPECT_EQ(array.value->array().at(0).asInt(), 3);
    const PlistResult text = parsePlist("<plist><string>hi</string></plist>");
    ASSERT_TRUE(text.value.has_value()) << text.error;
    EXPECT_EQ(text.value->asString(), "hi");
}

TEST(PlistParse, BadInputGivesAClearError) {
    struct Case {
        const char* what;
        std::string xml;
        const char* expected;  // part of the error text
    };
    // The first three cases fail as XML, the rest are well formed but break the plist rules. In
    // "key then key" the error names "a", the key left without a value, and not "b", which stands
    // where the value was expected.
    const Case cases[] = {
        {"malformed", "<plist><dict><key>a</key><string>x</dict></plist>", "malformed XML"},
        {"not xml", "hello", "malformed XML"},
        {"empty input", "", "malformed XML"},
        {"wrong root", "<dict><key>a</key><true/></dict>", "expected <plist>"},
        {"empty plist", "<plist version=\"1.0\"></plist>", "holds no value"},
        {"two values", "<plist><true/><false/></plist>", "more than one value"},
        {"key at end", wrap("<dict><key>lonely</key></dict>"), "key \"lonely\" has no value"},
        {"key then key", wrap("<dict><key>a</key><key>b</key><true/></dict>"),
         "key \"a\" has no value"},
        {"value without key", wrap("<dict><string>x</string></dict>"), "expected <key>"},
        {"unknown element", wrap("<dict><key>a</key><colour>red</colour></dict>"),
         "unknown element <colour>"},
        {"unknown nested", wrap("<array><array><blob/></array></array>"), "unknown element <blob>"},
        {"bad integer", wrap("<integer>12abc</integer>"), "bad integer \"12abc\""},
        {"empty integer", wrap("<integer/>"), "bad integer"},
        {"bad real", wrap("<real>half</real>"), "bad real"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlistResult result = parsePlist(c.xml);
        EXPECT_FALSE(result.value.has_value());
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
    }
}

TEST(PlistParse, ErrorNamesTheLine) {
    // Line counting starts at 1: plist, dict and key take the first three lines, so the unknown
    // element is on the fourth.
    const PlistResult result =
        parsePlist("<plist>\n<dict>\n<key>a</key>\n<wrong/>\n</dict>\n</plist>");
    ASSERT_FALSE(result.value.has_value());
    EXPECT_NE(result.error.find("line 4"), std::string::npos) << result.error;
}

TEST(PlistParse, DeepNestingIsAnErrorNotACrash) {
    std::string body;
    for (int i = 0; i < 5000; ++i) {
        body += "<array>";
    }
    // Every array is closed again, so the XML is well formed and only the depth can be the reason
    // for the error.
    for (int i = 0; i < 5000; ++i) {
        body += "</array>";
    }
    const PlistResult result = parsePlist(wrap(body));
    EXPECT_FALSE(result.value.has_value());
    EXPECT_NE(result.error.find("nesting"), std::string::npos) << result.error;
}

TEST(PlistValue, ConvertsLeniently) {
    const PlistValue text42(std::string("42"));
    const PlistValue textReal(std::string(" 2.75 "));
    const PlistValue textWord(std::string("banana"));
    const PlistValue textYes(std::string("YES"));
    const PlistValue real(3.9);
    const PlistValue huge(1e300);
    const PlistValue integer(std::int64_t{-5});
    const PlistValue yes(true);
    const PlistValue none;
    const PlistValue dict{PlistValue::Dict{}};

    EXPECT_EQ(text42.asInt(), 42);
    EXPECT_DOUBLE_EQ(text42.asReal(), 42.0);
    // The spaces are trimmed and the fraction is cut off, not rounded: 2.75 gives 2, and 3.9 below
    // gives 3.
    EXPECT_EQ(textReal.asInt(), 2);
    EXPECT_DOUBLE_EQ(textReal.asReal(), 2.75);
    EXPECT_EQ(textWord.asInt(9), 9);
    EXPECT_DOUBLE_EQ(textWord.asReal(1.5), 1.5);
    // A word that is no known truth value gives back whichever fallback was passed, so it does not
    // count as false.
    EXPECT_TRUE(textWord.asBool(true));
    EXPECT_FALSE(textWord.asBool(false));
    EXPECT_TRUE(textYes.asBool());
    EXPECT_TRUE(text42.asBool());
    EXPECT_EQ(real.asInt(), 3);
    // C++ leaves the cast of a double outside the integer's range undefined, so such a value has
    // to be caught before the cast and answered with the fallback.
    EXPECT_EQ(huge.asInt(7), 7);  // no integer holds it
    EXPECT_DOUBLE_EQ(integer.asReal(), -5.0);
    EXPECT_EQ(integer.asString(), "-5");
    EXPECT_EQ(real.asString(), "3.9");
    EXPECT_EQ(yes.asString(), "true");
    EXPECT_EQ(yes.asInt(), 1);
    EXPECT_EQ(none.asString("fb"), "fb");
    EXPECT_EQ(none.asInt(4), 4);
    EXPECT_EQ(dict.asString("fb"), "fb");
    // Asking for the wrong container gives an empty one, so a loop over it simply does nothing.
    EXPECT_TRUE(none.array().empty());
    EXPECT_TRUE(real.dict().empty());
    EXPECT_EQ(none.find("k"), nullptr);
}

TEST(PlistLoad, ReadsThroughFilesAndNamesTheFileInErrors) {
    quibo::test::TempDir tmp;
    tmp.write("data/ok.plist", wrap("<dict><key>k</key><string>v</string></dict>"));
    tmp.write("data/bad.plist", wrap("<dict><key>k</key></dict>"));
    Files files;
    files.setAssetRoot(tmp.path());

    const PlistResult ok = loadPlist(files, "data/ok.plist");
    ASSERT_TRUE(ok.value.has_value()) << ok.error;
    EXPECT_EQ(ok.value->find("k")->asString(), "v");

    const PlistResult bad = loadPlist(files, "data/bad.plist");
    EXPECT_FALSE(bad.value.has_value());
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // file name is a prefix.
    EXPECT_EQ(bad.error.rfind("data/bad.plist: ", 0), 0U) << bad.error;

    const PlistResult missing = loadPlist(files, "data/none.plist");
    EXPECT_FALSE(missing.value.has_value());
    EXPECT_NE(missing.error.find("data/none.plist"), std::string::npos);
}

}  // namespace
}  // namespace kite
