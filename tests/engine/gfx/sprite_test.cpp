/*
 * Draws sprites into a test picture and reads single pixels back, so placement, flips, tint and
 * frame handling are judged by what appears on screen. Most tests hang a sprite centred on
 * (100,100) under a shared root node, render the root and compare four probe points with expected
 * colours. Screen y grows upwards, while rects inside a texture count y down from the top, so the
 * two must not be mixed when a case is added. The later tests cover how a name is resolved: first
 * as a registered frame, then as a file, and at last as the placeholder.
 */
#include "kite/gfx/sprite.hpp"

#include "gfx_fixture.hpp"
#include "kite/gfx/sprite_frame_cache.hpp"

namespace kite::testing {
namespace {

// quadrants.png is 64x64: red top-left, green top-right, blue bottom-left, white bottom-right.
class SpriteTest : public GfxTest {
  protected:
    // The root node holds the sprite as well, so a test may ignore the returned pointer.
    Ptr<Sprite> quadrantsAt(float x, float y) {
        auto sprite = Sprite::create("quadrants.png");
        sprite->setPosition(x, y);
        root_->addChild(sprite);
        return sprite;
    }
    // Colours at the centres of the quarters of a 64x64 sprite centred on (100,100):
    // top-left, top-right, bottom-left, bottom-right.
    std::array<Color4B, 4> quarters() const {
        // Each quarter is 32 wide, so its middle lies 16 from the centre: 100 - 16 = 84 and 100 +
        // 16 = 116. The larger y is the upper row.
        return {at(84, 116), at(116, 116), at(84, 84), at(116, 84)};
    }
    // Expected colours use the order of quarters(): index 0 is top-left and index 3 bottom-right.
    // A failure prints the index with the colour seen.
    void expectQuarters(const std::array<Color4B, 4>& expected, const char* what) {
        const auto seen = quarters();
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(near(seen[i], expected[i])) << what << " quarter " << i << " " << seen[i];
        }
    }
    Ptr<Node> root_ = Node::create();
};

TEST_F(SpriteTest, PictureIsCentredOnItsPositionUpright) {
    auto sprite = quadrantsAt(100, 100);
    EXPECT_EQ(sprite->getContentSize(), (Size{64, 64}));
    render(*root_);
    expectQuarters({kRed, kGreen, kBlue, kWhite}, "upright");
    EXPECT_TRUE(near(at(100, 140), kBlack));  // 32 above the centre is outside
}

TEST_F(SpriteTest, FlipsMirrorThePicture) {
    struct Case {
        bool flipX;
        bool flipY;
        std::array<Color4B, 4> expected;
    };
    const Case cases[] = {
        {true, false, {kGreen, kRed, kWhite, kBlue}},
        {false, true, {kBlue, kWhite, kRed, kGreen}},
        {true, true, {kWhite, kBlue, kGreen, kRed}},
    };
    auto sprite = quadrantsAt(100, 100);
    for (const Case& c : cases) {
        // Both flips are set in every round because the sprite is reused; otherwise the x flip of
        // the first case would leak into the second.
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        render(*root_);
        expectQuarters(c.expected, c.flipX ? (c.flipY ? "both" : "x") : "y");
    }
}

TEST_F(SpriteTest, AnchorScaleAndRotationPlaceThePicture) {
    auto sprite = quadrantsAt(0, 0);
    // With the anchor at its bottom-left corner and position (0,0), the picture grows right and up
    // from the origin.
    sprite->setAnchorPoint({0, 0});
    sprite->setScale(2.0F);
    render(*root_);
    // Now 128x128 from the origin: the red quarter spans 0..64 x 64..128.
    EXPECT_TRUE(near(at(32, 96), kRed));
    // White, the bottom-right quarter, spans 64..128 x 0..64 after scaling. The next probe, at x =
    // 140, is past the right edge at 128.
    EXPECT_TRUE(near(at(96, 32), kWhite));
    EXPECT_TRUE(near(at(140, 10), kBlack));

    // Scale, anchor and position go back to the plain layout first, because the probe points of
    // quarters() fit just that one.
    sprite->setScale(1.0F);
    sprite->setAnchorPoint({0.5F, 0.5F});
    sprite->setPosition(100, 100);
    sprite->setRotation(90.0F);  // clockwise: the top-left quarter goes to the top-right
    render(*root_);
    expectQuarters({kBlue, kRed, kWhite, kGreen}, "rotated");
}

TEST_F(SpriteTest, ColourAndOpacityTintAndCascadeFromParents) {
    auto sprite = Sprite::create("red.png");  // 32x32 red
    sprite->setPosition(100, 100);
    auto parent = Node::create();
    parent->addChild(sprite);
    root_->addChild(parent);
    // Only the parent is faded, so the sprite can get darker only by inheriting it. Full red at
    // opacity 128 over black gives 255 * 128 / 255 = 128, and the tolerance of 4 leaves room for
    // rounding.
    parent->setOpacity(128);
    render(*root_);
    EXPECT_TRUE(near(at(100, 100), Color4B{128, 0, 0, 255}, 4)) << at(100, 100);

    parent->setOpacity(255);
    // The new texture is 64x64 where the old was 32x32; the quarter check below passes only if the
    // sprite now shows all of it.
    sprite->setTexture(cache_->addImage("quadrants.png"));
    sprite->setColor({0, 255, 255});  // removes red: white becomes cyan, red becomes black
    render(*root_);
    expectQuarters({kBlack, kGreen, kBlue, Color4B{0, 255, 255, 255}}, "tinted");
}

TEST_F(SpriteTest, RegionOfATextureShowsOnlyThatRegion) {
    // The top-right (green) quarter of the picture.
    auto sprite = Sprite::create(cache_->addImage("quadrants.png"), Rect{32, 0, 32, 32});
    sprite->setPosition(100, 100);
    root_->addChild(sprite);
    EXPECT_EQ(sprite->getContentSize(), (Size{32, 32}));
    render(*root_);
    EXPECT_TRUE(near(at(100, 100), kGreen));
    // In the whole picture a point up and left of the centre would be red. Green here means the
    // region was cut out, not the picture shrunk. The region reaches 16 from its centre, so the
    // probe 20 above it is background.
    EXPECT_TRUE(near(at(90, 110), kGreen));
    EXPECT_TRUE(near(at(100, 120), kBlack));
}

TEST_F(SpriteTest, FrameStoredTurnedInTheSheetIsShownUpright) {
    // Taking the whole picture as a frame the packer turned clockwise: shown upright, the
    // picture's top-right quarter comes first (top-left), and so on round.
    Ptr<Texture> texture = cache_->addImage("quadrants.png");
    auto frame = SpriteFrame::create(texture, Rect{0, 0, 64, 64}, true, Vec2{}, Size{64, 64});
    root_->addChild(Sprite::createWithSpriteFrame(frame));
    // No pointer to the sprite was kept, so it is reached through the root, whose first child it
    // is.
    root_->getChildren().front()->setPosition(100, 100);
    render(*root_);
    // Undoing a clockwise turn moves each quarter one place counter-clockwise: green from
    // top-right to top-left, white from bottom-right to top-right, red to bottom-left and blue to
    // bottom-right.
    expectQuarters({kGreen, kWhite, kRed, kBlue}, "turned frame");
}

TEST_F(SpriteTest, TrimmedFrameKeepsItsOriginalSizeAndOffset) {
    // The green quarter, trimmed out of a 64x64 original, sat in the original's top-right.
    Ptr<Texture> texture = cache_->addImage("quadrants.png");
    // The offset runs from the original's centre to the trimmed part's centre. The top-right 32x32
    // of a 64x64 original has its centre 16 right and 16 up.
    auto frame =
        SpriteFrame::create(texture, Rect{32, 0, 32, 32}, false, Vec2{16, 16}, Size{64, 64});
    SpriteFrameCache::instance().addSpriteFrame(frame, "trimmed_green");
    auto sprite = Sprite::createWithSpriteFrameName("trimmed_green");
    ASSERT_TRUE(sprite);
    sprite->setPosition(100, 100);
    root_->addChild(sprite);
    // Layout sees the untrimmed size, 64 rather than the 32 that is stored, so trimming a picture
    // does not shift it.
    EXPECT_EQ(sprite->getContentSize(), (Size{64, 64}));
    render(*root_);
    const auto seen = quarters();
    EXPECT_TRUE(near(seen[1], kGreen)) << seen[1];
    EXPECT_TRUE(near(seen[0], kBlack) && near(seen[2], kBlack) && near(seen[3], kBlack));

    // Mirroring turns the offset (16,16) into (-16,16), which puts the green part's centre at
    // (84,116), the top-left probe.
    sprite->setFlippedX(true);  // the margin follows the mirror
    render(*root_);
    EXPECT_TRUE(near(quarters()[0], kGreen)) << quarters()[0];
}

TEST_F(SpriteTest, NameOfAFrameWinsOverAPictureFile) {
    Ptr<Texture> texture = cache_->addImage("quadrants.png");
    // The frame borrows the name of a real file, so the name alone could mean either. Its rect
    // starts 32 down from the top, which is the blue quarter.
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(texture, Rect{0, 32, 32, 32}),
                                                "red.png");
    auto sprite = Sprite::create("red.png");
    EXPECT_EQ(sprite->getTexture(), texture);
    sprite->setPosition(100, 100);
    root_->addChild(sprite);
    render(*root_);
    EXPECT_TRUE(near(at(100, 100), kBlue));

    // Removal goes by texture, not by name. Once the frame is gone, the same name falls through to
    // the file.
    SpriteFrameCache::instance().removeSpriteFramesFromTexture(texture.get());
    EXPECT_FALSE(SpriteFrameCache::instance().hasSpriteFrame("red.png"));
    auto fromFile = Sprite::create("red.png");
    ASSERT_TRUE(fromFile->getTexture());
    EXPECT_EQ(fromFile->getTexture()->getKey(), "red.png");
}

TEST_F(SpriteTest, MissingOrBrokenPictureShowsThePlaceholderAndLogsOnce) {
    // A missing file and one that cannot be decoded end alike: a usable sprite 64 units wide and
    // high, with one placeholder texture shared by all failures.
    for (const char* name : {"no_such_picture.png", "broken.png"}) {
        auto first = Sprite::create(name);
        auto second = Sprite::create(name);
        ASSERT_TRUE(first->getTexture()) << name;
        EXPECT_TRUE(first->getTexture()->isPlaceholder()) << name;
        EXPECT_EQ(first->getContentSize(), (Size{64, 64}));
        EXPECT_EQ(second->getTexture(), first->getTexture());
        EXPECT_EQ(countLogLinesWith(std::string("cannot load picture ") + name), 1) << name;
    }
    // Each name was asked for twice but is listed once, in the order of first failure.
    EXPECT_EQ(cache_->failedLookups(),
              (std::vector<std::string>{"no_such_picture.png", "broken.png"}));
    // Creation by frame name has no placeholder to fall back on and gives null, so callers must
    // check it.
    EXPECT_FALSE(Sprite::createWithSpriteFrameName("no_such_frame"));

    auto shown = Sprite::create("no_such_picture.png");
    shown->setPosition(100, 100);
    root_->addChild(shown);
    render(*root_);
    // The checker: magenta and black squares of 8 pixels.
    EXPECT_TRUE(near(at(100 - 28, 100 + 28), Color4B{255, 0, 255, 255})) << at(72, 128);
    // The 64x64 picture has its top-left corner at (68,132). The point (72,128) is the middle of
    // the first 8-pixel square and (80,128) the middle of its neighbour, so the colours must
    // differ.
    EXPECT_TRUE(near(at(100 - 20, 100 + 28), kBlack));
}

TEST_F(SpriteTest, SpriteFrameOfASpriteDescribesWhatItShows) {
    // The frame read back from one sprite is enough to build a second with the same rect. A frame
    // with the same texture but another rect does not count as displayed.
    auto sprite = Sprite::create(cache_->addImage("quadrants.png"), Rect{0, 0, 32, 32});
    Ptr<SpriteFrame> frame = sprite->getSpriteFrame();
    EXPECT_TRUE(sprite->isFrameDisplayed(*frame));
    auto other = Sprite::createWithSpriteFrame(frame);
    EXPECT_EQ(other->getTextureRect(), (Rect{0, 0, 32, 32}));
    EXPECT_FALSE(
        other->isFrameDisplayed(*SpriteFrame::create(frame->getTexture(), Rect{1, 1, 2, 2})));
}

}  // namespace
}  // namespace kite::testing
