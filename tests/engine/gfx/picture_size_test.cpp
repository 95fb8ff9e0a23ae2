// Pictures stored at the size the window shows them, in the format asked for, and marked
// opaque when they are.

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "gfx_fixture.hpp"
#include "kite/gfx/label_atlas.hpp"
#include "kite/gfx/scale9_sprite.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/gfx/sprite_sheet.hpp"

namespace kite::testing {
namespace {

// Adds a scratch asset root to the fixture, for tests that need pictures with exact pixels. It
// exists only in tests that call writePicture().
class PictureSizeTest : public GfxTest {
  protected:
    // The asset root may still name the deleted folder afterwards. That does not carry over,
    // because the next SetUp() points it back at the test pictures.
    void TearDown() override {
        if (!scratch_.empty()) {
            std::filesystem::remove_all(scratch_);
        }
        GfxTest::TearDown();
    }

    // Writes a w x h RGBA picture whose pixels `paint` chooses into a scratch asset root.
    template <class Paint>
    void writePicture(const std::string& name, int w, int h, Paint paint) {
        // The first picture of a test creates the folder and redirects the asset root to it, so
        // from then on names are looked up there and no longer among the stored test pictures. The
        // process id keeps test processes running side by side out of each other's folder.
        if (scratch_.empty()) {
            scratch_ = std::filesystem::temp_directory_path() /
                       ("kite_pictures_" + std::to_string(::getpid()));
            std::filesystem::create_directories(scratch_);
            Files::instance().setAssetRoot(scratch_.string());
        }
        // RGBA32 means the bytes lie in memory as R, G, B, A on either byte order, which is what
        // lets the loop below write them one by one.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        for (int y = 0; y < h; ++y) {
            // Rows are stepped by the pitch, since SDL may pad a row beyond its w * 4 bytes. Row 0
            // is the top of the picture, the opposite of the y-up points at() takes.
            auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
            for (int x = 0; x < w; ++x) {
                const Color4B c = paint(x, y);
                row[x * 4 + 0] = c.r;
                row[x * 4 + 1] = c.g;
                row[x * 4 + 2] = c.b;
                row[x * 4 + 3] = c.a;
            }
        }
        ASSERT_EQ(IMG_SavePNG(surface, (scratch_ / name).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(surface);
    }

    // Looks for RGB565 among the texture formats the running driver reports, so that a test can
    // expect the 16-bit format or the fallback to match.
    bool rendererHolds16Bit() const {
        SDL_RendererInfo info;
        SDL_GetRendererInfo(sdl_, &info);
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB565) {
                return true;
            }
        }
        return false;
    }

    // Empty until writePicture() first runs; TearDown() takes that as nothing to delete.
    std::filesystem::path scratch_;
};

TEST_F(PictureSizeTest, PicturesShrinkToTheWindowButNeverGrowAndKeepTheirFileSize) {
    // red.png is 32x32.
    struct Case {
        float scale;
        int pixels;
    };
    // Stored size is 32 times the scale, rounded and kept within 1..32: 0.45 gives 14.4 and so 14,
    // 2.0 stays at 32 and 0.01 gives 0.32, raised to 1.
    for (const Case c :
         {Case{1.0F, 32}, Case{0.5F, 16}, Case{0.45F, 14}, Case{2.0F, 32}, Case{0.01F, 1}}) {
        SCOPED_TRACE(c.scale);
        // Without emptying the cache, addImage() would return the texture made at the previous
        // scale.
        cache_->removeAll();
        cache_->setPictureScale(c.scale);
        Ptr<Texture> texture = cache_->addImage("red.png");
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->getPixelsWide(), c.pixels);
        EXPECT_EQ(texture->getPixelsHigh(), c.pixels);
        // The content size stays that of the file at every scale, so layouts built on it do not
        // move when the window changes the stored size.
        EXPECT_EQ(texture->getContentSize(), (Size{32, 32}));
        EXPECT_EQ(Sprite::create(texture)->getContentSize(), (Size{32, 32}));
    }
}

TEST_F(PictureSizeTest, AtHalfScaleSheetsCellsAndInsetsStayInFileUnits) {
    // The scale has to be set before the sheet loads, as it applies when a picture is turned into
    // a texture.
    cache_->setPictureScale(0.5F);
    // The sheet's frames lie in the 64-pixel-wide file; the GPU copy is half that.
    ASSERT_TRUE(loadSpriteSheet("sheet.plist"));
    auto green = SpriteFrameCache::instance().getSpriteFrameByName("q_green.png");
    ASSERT_TRUE(green);
    // The rect stays in file units. Scaled to the stored texture it would read 16, 0, 16, 16, and
    // sprites would come out at half size.
    EXPECT_EQ(green->getRect(), (Rect{32, 0, 32, 32}));
    EXPECT_EQ(green->getTexture()->getPixelsWide() * 2,
              static_cast<int>(green->getTexture()->getContentSize().width));

    auto root = Node::create();
    auto sprite = Sprite::create("q_green.png");
    sprite->setPosition(40, 160);
    root->addChild(sprite);
    EXPECT_EQ(sprite->getContentSize(), (Size{32, 32}));

    // nine.png: red 10x10 corners, green edges, blue centre; stretched to 90x60.
    auto panel = Scale9Sprite::create("nine.png", Rect{10, 10, 10, 10});
    panel->setAnchorPoint({0, 0});
    panel->setPosition(100, 20);
    // Spans 100..190 by 20..80 with 10-unit caps, so (104, 24) and (186, 76) fall in opposite
    // corners, (145, 24) in the bottom edge and (145, 50) in the centre.
    panel->setContentSize({90, 60});
    root->addChild(panel);

    // digits.png: ten 8x12 cells, five a row.
    auto label = LabelAtlas::create("07", "digits.png", 8, 12, '0');
    ASSERT_TRUE(label);
    // Cells become 32x48 pixels. From x = 10 the first has its middle at 26 and the second at 58,
    // both at y = 44.
    label->setScale(4.0F);
    label->setPosition(10, 20);
    root->addChild(label);

    render(*root);
    // The slack is wider than usual because shrinking and then enlarging a picture mixes
    // neighbouring pixels slightly.
    EXPECT_TRUE(near(at(40, 160), kGreen, 8)) << at(40, 160);
    EXPECT_TRUE(near(at(40, 180), kBlack)) << at(40, 180);  // above the frame's 32 units
    EXPECT_TRUE(near(at(104, 24), kRed, 8)) << at(104, 24);
    EXPECT_TRUE(near(at(145, 24), kGreen, 8)) << at(145, 24);
    EXPECT_TRUE(near(at(145, 50), kBlue, 8)) << at(145, 50);
    EXPECT_TRUE(near(at(186, 76), kRed, 8)) << at(186, 76);
    const Color4B zero{10, 255, 128, 255};
    // Glyph 7 by the sheet's colour rule: 20 * 7 + 10 = 150 and 255 - 20 * 7 = 115.
    const Color4B seven{150, 115, 128, 255};
    EXPECT_TRUE(near(at(26, 44), zero, 8)) << at(26, 44);
    EXPECT_TRUE(near(at(58, 44), seven, 8)) << at(58, 44);
}

TEST_F(PictureSizeTest, ShrinkingAveragesColourByCoverageNotThroughInvisiblePixels) {
    // Left half opaque white, right half transparent black: shrunk to one pixel it is white at
    // half alpha. Averaging straight colour would make it a half-alpha grey instead.
    writePicture("edge.png", 4, 4, [](int x, int) {
        return x < 2 ? Color4B{255, 255, 255, 255} : Color4B{0, 0, 0, 0};
    });
    // A quarter of 4 pixels is 1, so the whole picture is averaged into a single pixel.
    cache_->setPictureScale(0.25F);
    Ptr<Texture> texture = cache_->addImage("edge.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getPixelsWide(), 1);
    EXPECT_FALSE(texture->isOpaque());
    auto sprite = Sprite::create(texture);
    sprite->setPosition(100, 100);
    render(*sprite);
    // White at half alpha over black gives about 128. A grey of 128 at half alpha would give about
    // 64, well outside the slack.
    EXPECT_TRUE(near(at(100, 100), Color4B{128, 128, 128, 255}, 6)) << at(100, 100);
}

TEST_F(PictureSizeTest, PicturesWithoutAlphaShrinkInTheirOwnColoursAndCountAsOpaque) {
    // Saved from a 24-bit surface, the file decodes to 24 bits again: red left, blue right.
    writePicture("rgb.png", 1, 1, [](int, int) { return Color4B{}; });  // makes the folder
    // A surface without an alpha channel is needed here, and writePicture() always saves one with
    // alpha. Saving under the same name replaces the placeholder before the cache has loaded it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(surface, nullptr);
    const SDL_Rect left{0, 0, 8, 8};
    const SDL_Rect right{8, 0, 8, 8};
    SDL_FillRect(surface, &left, SDL_MapRGB(surface->format, 255, 0, 0));
    SDL_FillRect(surface, &right, SDL_MapRGB(surface->format, 0, 0, 255));
    ASSERT_EQ(IMG_SavePNG(surface, (scratch_ / "rgb.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);

    cache_->setPictureScale(0.25F);
    Ptr<Texture> texture = cache_->addImage("rgb.png");
    ASSERT_TRUE(texture);
    // 16 x 0.25 = 4 stored pixels, two of each colour.
    EXPECT_EQ(texture->getPixelsWide(), 4);
    EXPECT_EQ(texture->getContentSize(), (Size{16, 8}));
    EXPECT_TRUE(texture->isOpaque());
    auto sprite = Sprite::create(texture);
    sprite->setScale(8.0F);  // 128 x 64 on screen around the centre
    sprite->setPosition(100, 100);
    render(*sprite);
    // On screen the sprite spans x = 36..164 and each stored pixel is 32 wide, so 50 and 150 lie
    // near the middle of the outermost ones, away from the blended seam at 100.
    EXPECT_TRUE(near(at(50, 100), kRed, 8)) << at(50, 100);
    EXPECT_TRUE(near(at(150, 100), kBlue, 8)) << at(150, 100);
}

TEST_F(PictureSizeTest, OpaquePicturesAreDrawnWithoutBlendingUnlessFaded) {
    writePicture("solid.png", 8, 8, [](int, int) { return Color4B{20, 200, 40, 255}; });
    // One column at alpha 254 is the smallest departure from opaque, and it must be enough to keep
    // blending on.
    writePicture("glass.png", 8, 8, [](int x, int) {
        return Color4B{20, 200, 40, static_cast<std::uint8_t>(x == 7 ? 254 : 255)};
    });
    Ptr<Texture> solid = cache_->addImage("solid.png");
    Ptr<Texture> glass = cache_->addImage("glass.png");
    ASSERT_TRUE(solid && glass);
    EXPECT_TRUE(solid->isOpaque());
    EXPECT_FALSE(glass->isOpaque());

    struct Case {
        Ptr<Texture> texture;
        std::uint8_t opacity;
        SDL_BlendMode expected;
    };
    // The solid picture is drawn first at full opacity and then faded, so the blend mode has to be
    // chosen anew for each draw and not fixed once for the texture.
    for (const Case& c :
         {Case{solid, 255, SDL_BLENDMODE_NONE}, Case{solid, 128, SDL_BLENDMODE_BLEND},
          Case{glass, 255, SDL_BLENDMODE_BLEND}}) {
        SCOPED_TRACE(c.texture->getKey() + " at " + std::to_string(c.opacity));
        auto sprite = Sprite::create(c.texture);
        sprite->setOpacity(c.opacity);
        sprite->setPosition(100, 100);
        render(*sprite);
        // Starts from a mode no case expects, so a failed query cannot pass as a match.
        SDL_BlendMode used = SDL_BLENDMODE_INVALID;
        SDL_GetTextureBlendMode(c.texture->sdl(), &used);
        EXPECT_EQ(used, c.expected);
    }
}

TEST_F(PictureSizeTest, SixteenBitRequestsAreCachedApartFromThirtyTwoBitOnes) {
    Ptr<Texture> full = cache_->addImage("quadrants.png");
    Ptr<Texture> sixteen = cache_->addImage("quadrants.png", PixelFormat::RGB565);
    ASSERT_TRUE(full && sixteen);
    // The two stay separate entries even where the renderer has no 16-bit format and both end up
    // as RGBA8888.
    EXPECT_NE(full, sixteen);
    EXPECT_EQ(cache_->addImage("quadrants.png", PixelFormat::RGB565), sixteen);
    EXPECT_EQ(cache_->getTextureForKey("quadrants.png"), full);
    EXPECT_EQ(cache_->getTextureForKey("quadrants.png", PixelFormat::RGB565), sixteen);
    EXPECT_EQ(full->getPixelFormat(), PixelFormat::RGBA8888);
    // 16 bits where the renderer keeps them, else said once in the log.
    EXPECT_EQ(sixteen->getPixelFormat(),
              rendererHolds16Bit() ? PixelFormat::RGB565 : PixelFormat::RGBA8888);

    // Asynchronously too: the 32-bit copy in the cache is not an answer to a 16-bit request.
    cache_->removeTexture("quadrants.png");
    // Removing by name drops the copies in both formats.
    EXPECT_FALSE(cache_->getTextureForKey("quadrants.png", PixelFormat::RGB565));
    // Puts a finished 32-bit copy back in the cache, so the request below would be answered
    // wrongly if only the name were compared.
    full = cache_->addImage("quadrants.png");
    Ptr<Texture> arrived;
    cache_->addImageAsync(
        "quadrants.png", [&](Ptr<Texture> texture) { arrived = std::move(texture); },
        PixelFormat::RGB565);
    // The callback is delivered when the main thread queue is drained, so the test has to drain it
    // itself. Up to 5000 rounds of at least a millisecond allow about five seconds before giving
    // up.
    for (int i = 0; i < 5000 && !arrived; ++i) {
        MainThreadQueue::instance().drain();
        SDL_Delay(1);
    }
    ASSERT_TRUE(arrived);
    EXPECT_NE(arrived, full);
    // The loaded texture must also be stored under its format, so that the next request finds it.
    EXPECT_EQ(cache_->getTextureForKey("quadrants.png", PixelFormat::RGB565), arrived);
}

}  // namespace
}  // namespace kite::testing
