#include "kite/ui/label.hpp"

#include <cmath>
#include <string>

#include "kite/base/log.hpp"
#include "ui_fixture.hpp"

namespace kite::testing {
namespace {

using LabelTest = UiTest;

const std::string kHangul = "\xED\x95\x9C\xEA\xB8\x80";  // 한글

TEST_F(LabelTest, ContentSizeGrowsWithTheText) {
    SKIP_WITHOUT_FONT();
    auto label = Label::create("A", kKoreanFont, 32);
    ASSERT_TRUE(label->hasFont());
    const Size one = label->getContentSize();
    EXPECT_GT(one.width, 0.0F);
    EXPECT_GT(one.height, 20.0F);

    label->setString("A much longer line of text");
    const Size longer = label->getContentSize();
    EXPECT_GT(longer.width, one.width * 5);
    EXPECT_FLOAT_EQ(longer.height, one.height);

    label->setString("two\nlines");
    EXPECT_EQ(label->getLineCount(), 2);
    EXPECT_FLOAT_EQ(label->getContentSize().height, one.height * 2);

    label->enableOutline(Color4B{0, 0, 0, 255}, 3);
    EXPECT_FLOAT_EQ(label->getContentSize().height, one.height * 2 + 6);

    label->setString("");
    EXPECT_EQ(label->getContentSize(), (Size{0, 0}));
}

TEST_F(LabelTest, WrapsWithinDimensionsAndKeepsThem) {
    SKIP_WITHOUT_FONT();
    struct Case {
        std::string text;
        int minLines;
    };
    // Korean has no spaces to break at: the wrap must fall between syllables.
    std::string korean;
    for (int i = 0; i < 12; ++i) {
        korean += kHangul;
    }
    const Case cases[] = {
        {"the quick brown fox jumps over the lazy dog again and again", 3},
        {korean, 3},
        {"Supercalifragilisticexpialidocious", 2},  // one word wider than the box
    };
    for (const Case& c : cases) {
        auto label = Label::create(c.text, kKoreanFont, 28, Size{150, 0});
        EXPECT_GE(label->getLineCount(), c.minLines) << c.text;
        EXPECT_FLOAT_EQ(label->getContentSize().width, 150.0F) << c.text;

        auto unwrapped = Label::create(c.text, kKoreanFont, 28);
        EXPECT_EQ(unwrapped->getLineCount(), 1);
        EXPECT_GT(label->getContentSize().height, unwrapped->getContentSize().height * 2.5F);
    }
    auto fixed = Label::create("short", kKoreanFont, 28, Size{300, 120});
    EXPECT_EQ(fixed->getContentSize(), (Size{300, 120}));
    EXPECT_LT(fixed->getTextSize().width, 300.0F);
    // A box too low for its lines keeps its size; what the text covers says it spills over.
    auto spilling = Label::create(cases[0].text, kKoreanFont, 28, Size{150, 40});
    EXPECT_EQ(spilling->getContentSize(), (Size{150, 40}));
    EXPECT_GT(spilling->getTextSize().height, 40.0F * 2.0F);
    EXPECT_LE(spilling->getTextSize().width, 150.0F);
}

TEST_F(LabelTest, KoreanTextDrawsPixelsWhereItStands) {
    SKIP_WITHOUT_FONT();
    auto label = Label::create(kHangul + kHangul, kKoreanFont, 64);
    label->setAnchorPoint({0, 0});
    label->setPosition(20, 300);
    scene_->addChild(label);
    ASSERT_TRUE(capture());
    const Size size = label->getContentSize();
    const int lit = litPixels(Rect{20, 300, size.width, size.height});
    // Glyph strokes cover a fair share of the box; the rest of the screen stays black.
    EXPECT_GT(lit, static_cast<int>(size.width * size.height * 0.1F));
    EXPECT_EQ(litPixels(Rect{0, 0, kWidth, 250}), 0);

    // Right alignment in a wide box moves the ink to the right half.
    label->setDimensions(Size{360, 0});
    label->setHorizontalAlignment(TextHAlignment::Right);
    ASSERT_TRUE(capture());
    EXPECT_EQ(litPixels(Rect{20, 300, 120, size.height}), 0);
    EXPECT_GT(litPixels(Rect{200, 300, 180, size.height}), 0);

    // Bottom alignment in a tall box keeps the ink in the lowest line's height.
    label->setDimensions(Size{360, 250});
    label->setVerticalAlignment(TextVAlignment::Bottom);
    ASSERT_TRUE(capture());
    EXPECT_EQ(litPixels(Rect{20, 300 + size.height, 360, 250 - size.height}), 0);
    EXPECT_GT(litPixels(Rect{20, 300, 360, size.height}), 0);
}

TEST_F(LabelTest, TextColourAndOutlineColourBothShow) {
    SKIP_WITHOUT_FONT();
    auto label = Label::create("W", kKoreanFont, 90);
    label->setTextColor(Color4B{0, 255, 0, 255});
    label->enableOutline(Color4B{255, 0, 0, 255}, 4);
    label->setAnchorPoint({0, 0});
    label->setPosition(10, 10);
    scene_->addChild(label);
    ASSERT_TRUE(capture());
    int green = 0;
    int red = 0;
    const Size size = label->getContentSize();
    for (int y = 10; y < 10 + static_cast<int>(size.height); ++y) {
        for (int x = 10; x < 10 + static_cast<int>(size.width); ++x) {
            const Color4B c = at(static_cast<float>(x), static_cast<float>(y));
            green += c.g > 200 && c.r < 60 ? 1 : 0;
            red += c.r > 200 && c.g < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(green, 100);
    EXPECT_GT(red, 100);
}

TEST_F(LabelTest, MissingFontLogsOnceAndDrawsNothing) {
    // A font that failed is remembered (and not logged again) for the rest of the process, so
    // every run of this test asks for a name no earlier run has asked for.
    static int run = 0;
    const std::string missing = "fonts/not-there-" + std::to_string(++run) + ".ttf";
    std::vector<std::string> lines;
    setLogSink([&lines](std::string_view line) { lines.emplace_back(line); });
    auto label = Label::create("hello", missing, 30);
    auto again = Label::create("again", missing, 30);
    setLogSink(nullptr);
    EXPECT_FALSE(label->hasFont());
    EXPECT_FALSE(again->hasFont());
    EXPECT_EQ(label->getContentSize(), (Size{0, 0}));
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find(missing), std::string::npos);
    label->setPosition(100, 100);
    scene_->addChild(label);
    ASSERT_TRUE(capture());
    EXPECT_EQ(litPixels(Rect{0, 0, kWidth, kHeight}), 0);
}

TEST_F(LabelTest, DrawsIntoATextureOnlyWhenSomethingChanged) {
    SKIP_WITHOUT_FONT();
    auto label = Label::create("same", kKoreanFont, 30);
    Renderer& renderer = *driver_.app().renderer();
    Texture* first = label->getTexture(renderer);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(label->getTexture(renderer), first);
    label->setString("other");
    Texture* second = label->getTexture(renderer);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getPixelsWide(), static_cast<int>(std::ceil(label->getContentSize().width)));
}

}  // namespace
}  // namespace kite::testing
