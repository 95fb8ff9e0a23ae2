/*
 * Loads small plist sheets through the real loader and checks what ends up in the shared sprite
 * frame cache: rects, turning, trimming and the common texture. A sheet is taken whole or not at
 * all, so the failing cases look for an empty cache and one log line naming the file. Rendering
 * then confirms that a frame's name leads a sprite to the right part of the picture. The two text
 * tests at the end need no fixture, as they call the number parser and the asset name check
 * directly.
 */
#include "kite/gfx/sprite_sheet.hpp"

#include "gfx_fixture.hpp"
#include "kite/files/plist.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/gfx/sprite_frame_cache.hpp"

namespace kite::testing {
namespace {

using SpriteSheetTest = GfxTest;

TEST_F(SpriteSheetTest, FramesAreRegisteredWithTheirRectsUnderTheirNames) {
    ASSERT_TRUE(loadSpriteSheet("sheet.plist"));
    auto& frames = SpriteFrameCache::instance();

    auto red = frames.getSpriteFrameByName("q_red.png");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->getRect(), (Rect{0, 0, 32, 32}));
    EXPECT_FALSE(red->isRotated());
    EXPECT_EQ(red->getOriginalSize(), (Size{32, 32}));
    // Adding the picture again returns the cached texture, so this shows that the sheet loaded it
    // under the same key.
    EXPECT_EQ(red->getTexture()->getKey(), cache_->addImage("quadrants.png")->getKey());

    // Written as separate integers rather than a rect string.
    auto green = frames.getSpriteFrameByName("q_green.png");
    ASSERT_TRUE(green);
    EXPECT_EQ(green->getRect(), (Rect{32, 0, 32, 32}));

    auto turned = frames.getSpriteFrameByName("q_turned.png");
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->getRect(), (Rect{0, 32, 32, 16}));
    EXPECT_TRUE(turned->isRotated());
    EXPECT_EQ(turned->getOffset(), (Vec2{1, -2}));
    // The trimmed part is 32x16 of a 40x20 original, which leaves 8 units of margin across and 4
    // down. The offset (1,-2) moves the part from the original's centre: 4 + 1 = 5 units on the
    // left and 3 on the right, none below and 4 above.
    EXPECT_EQ(turned->getOriginalSize(), (Size{40, 20}));

    // All frames share the one picture.
    EXPECT_EQ(red->getTexture(), green->getTexture());
    EXPECT_EQ(frames.size(), 3U);
}

TEST_F(SpriteSheetTest, ASpriteOfASheetFrameShowsThatPartOfThePicture) {
    ASSERT_TRUE(loadSpriteSheet("sheet.plist"));
    auto root = Node::create();
    auto sprite = Sprite::create("q_green.png");
    sprite->setPosition(100, 100);
    root->addChild(sprite);
    EXPECT_EQ(sprite->getContentSize(), (Size{32, 32}));
    render(*root);
    EXPECT_TRUE(near(at(100, 100), kGreen)) << at(100, 100);
    EXPECT_TRUE(near(at(100, 120), kBlack));  // 20 above the centre lies outside the frame
}

TEST_F(SpriteSheetTest, UnloadingRemovesOnlyTheSheetsFrames) {
    ASSERT_TRUE(loadSpriteSheet("sheet.plist"));
    // This frame comes from another picture and was added by hand, so unloading the sheet has no
    // claim on it.
    SpriteFrameCache::instance().addSpriteFrame(
        SpriteFrame::create(cache_->addImage("red.png"), Rect{0, 0, 4, 4}), "other.png");
    unloadSpriteSheet("sheet.plist");
    EXPECT_FALSE(SpriteFrameCache::instance().hasSpriteFrame("q_red.png"));
    EXPECT_TRUE(SpriteFrameCache::instance().hasSpriteFrame("other.png"));
}

// Each case pairs a sheet with words its log line should hold, be it the reason, the frame's name
// or the picture's name.
TEST_F(SpriteSheetTest, UnusableSheetsAddNothingAndSayWhy) {
    struct Case {
        const char* file;
        const char* logged;
    };
    const Case cases[] = {
        {"missing_sheet.plist", "cannot read"},    {"sheet_truncated.plist", "cannot read"},
        {"sheet_bad_rect.plist", "x.png"},         {"sheet_bad_offset.plist", "x.png"},
        {"sheet_outside.plist", "outside"},        {"sheet_turned_outside.plist", "outside"},
        {"sheet_no_picture.plist", "nothere.png"}, {"sheet_escape.plist", "unsafe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The log keeps growing through the loop, so the file's lines are counted before and
        // after, and exactly one new line is expected.
        const int before = countLogLinesWith(c.file);
        EXPECT_FALSE(loadSpriteSheet(c.file));
        EXPECT_EQ(SpriteFrameCache::instance().size(), 0U);  // not even the good frame
        EXPECT_EQ(countLogLinesWith(c.file), before + 1);
        EXPECT_EQ(countLogLinesWith(c.logged) > 0, true);
    }
}

// The caller says how many numbers it needs, and any other number of them is a rejection: {1,2,3}
// read for 2 gives nothing rather than its first two. Spaces, a plus sign and exponents are
// accepted, so 1e1 reads as 10.
TEST(SpriteSheetText, BracedNumbersReadPointsSizesAndRects) {
    struct Case {
        const char* text;
        std::size_t count;
        std::vector<float> expected;  // empty: rejected
    };
    const Case cases[] = {
        {"{{0,0},{32,16}}", 4, {0, 0, 32, 16}},
        {"{ -1.5 , +2 }", 2, {-1.5F, 2}},
        {"{1e1,2}", 2, {10, 2}},
        {"7", 1, {7}},
        {"{1,2,3}", 2, {}},
        {"{1,x}", 2, {}},
        {"{1,-}", 2, {}},
        {"", 1, {}},
        {"{1..2,3}", 2, {}},
    };
    for (const Case& c : cases) {
        auto parsed = parseBracedNumbers(c.text, c.count);
        if (c.expected.empty()) {
            EXPECT_FALSE(parsed) << c.text;
        } else {
            // The assertion ends the test on a rejection, so the dereference below is reached with
            // a value present.
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(*parsed, c.expected) << c.text;
        }
    }
}

// Two dots are refused as a whole path component, not as characters: x..y.png passes. The rule
// does not weigh where the path ends up, since pics/.. stays inside the tree and is still refused,
// as is a backslash.
TEST(SpriteSheetText, AssetNamesMustStayInsideTheTree) {
    for (const char* good : {"a.png", "pics/ui.png", "x..y.png", "./a.png"}) {
        EXPECT_TRUE(isSafeAssetName(good)) << good;
    }
    for (const char* bad :
         {"", "/etc/passwd", "../a.png", "pics/../../a.png", "pics/..", "pics\\a.png"}) {
        EXPECT_FALSE(isSafeAssetName(bad)) << bad;
    }
}

}  // namespace
}  // namespace kite::testing
