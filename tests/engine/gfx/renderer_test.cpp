/*
 * Checks the renderer itself: where quads land, how they are batched, blended and clipped, what
 * happens to bad indices, and how screenshots and textures behave at the edges of its lifetime.
 * Tests of drawing calls put them in the body of a small node; render() visits that node between
 * beginFrame() and flush(), so the calls take the same path as those of real nodes. The pixels and
 * counters read afterwards belong to that one frame. Because the design space matches the window
 * one to one, coordinates in the calls and in at() agree, except where a test changes the scale.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "gfx_fixture.hpp"
#include "kite/core/texture.hpp"
#include "kite/gfx/layer_color.hpp"
#include "kite/gfx/sprite.hpp"

namespace kite::testing {
namespace {

using RendererTest = GfxTest;

// A node that draws whatever the test asks of the renderer.
class Probe : public Node {
  public:
    // Runs once per visit and may capture locals of the test by reference, since render() finishes
    // before they go out of scope.
    std::function<void(Renderer&, const AffineTransform&)> body;
    void draw(Renderer& renderer, const AffineTransform& transform) override {
        // Calling an empty std::function throws, so a probe without a body simply draws nothing.
        if (body) {
            body(renderer, transform);
        }
    }
};

TEST_F(RendererTest, SolidQuadLandsAtItsDesignPlaceWithYUp) {
    auto probe = make<Probe>();
    probe->body = [](Renderer& r, const AffineTransform& t) {
        r.drawQuad(nullptr, t, Rect{20, 10, 30, 40}, Rect{}, kRed);
    };
    render(*probe);
    // The quad covers x 20..50 and y 10..50. With y running down it would land at 150..190 and
    // this point would be black.
    EXPECT_TRUE(near(at(35, 30), kRed)) << at(35, 30);
    // Below, above, left and right of it stays black; the top of the window is y = 199.
    EXPECT_TRUE(near(at(35, 5), kBlack));
    EXPECT_TRUE(near(at(35, 55), kBlack));
    EXPECT_TRUE(near(at(15, 30), kBlack));
    EXPECT_TRUE(near(at(55, 30), kBlack));
    EXPECT_TRUE(near(at(35, 195), kBlack));
}

TEST_F(RendererTest, DesignScaleMapsUnitsToPixels) {
    // A 400-unit design shown in 200 pixels: half a pixel per unit.
    renderer_->setDesignToPixels(0.5F, 400.0F);
    // Units 200..400 become pixels 100..200, the upper right quarter of the window.
    auto probe = make<Probe>();
    probe->body = [](Renderer& r, const AffineTransform& t) {
        r.drawQuad(nullptr, t, Rect{200, 200, 200, 200}, Rect{}, kGreen);
    };
    render(*probe);
    // at() knows nothing of the changed scale and still counts pixels, so these points are window
    // positions and not design units.
    EXPECT_TRUE(near(at(150, 150), kGreen));
    EXPECT_TRUE(near(at(50, 150), kBlack));
    EXPECT_TRUE(near(at(150, 50), kBlack));
}

TEST_F(RendererTest, HundredSpritesOfOneTextureAreOneDrawCall) {
    Ptr<Texture> red = cache_->addImage("red.png");
    ASSERT_TRUE(red);
    auto root = Node::create();
    for (int i = 0; i < 100; ++i) {
        auto sprite = Sprite::create(red);
        // Lays out ten columns by ten rows: sprite 37 goes to x = 150, y = 60.
        sprite->setPosition(static_cast<float>(i % 10) * 20 + 10, static_cast<float>(i / 10) * 20);
        // Each sprite gets its own angle, to show that differing transforms do not split a batch.
        sprite->setRotation(static_cast<float>(i));
        root->addChild(sprite);
    }
    render(*root);
    EXPECT_EQ(renderer_->drawCallsLastFrame(), 1);
    EXPECT_EQ(renderer_->quadsLastFrame(), 100);
}

TEST_F(RendererTest, ChangingTextureOrBlendStartsANewBatch) {
    Ptr<Texture> red = cache_->addImage("red.png");
    Ptr<Texture> quad = cache_->addImage("quadrants.png");
    ASSERT_TRUE(red && quad);
    struct Case {
        const char* what;
        // What to draw, in order; a null texture stands for a solid quad.
        std::vector<std::pair<const Texture*, BlendMode>> quads;
        int drawCalls;
    };
    const std::vector<Case> cases = {
        {"same texture", {{red.get(), BlendMode::Alpha}, {red.get(), BlendMode::Alpha}}, 1},
        {"alternating textures",
         {{red.get(), BlendMode::Alpha},
          {quad.get(), BlendMode::Alpha},
          {red.get(), BlendMode::Alpha}},
         3},
        {"blend change", {{red.get(), BlendMode::Alpha}, {red.get(), BlendMode::Additive}}, 2},
        {"solid after textured", {{red.get(), BlendMode::Alpha}, {nullptr, BlendMode::Alpha}}, 2},
        {"nothing", {}, 0},
    };
    // Quads are drawn in the order given, so red, quadrants, red takes three draw calls: joining
    // the two red ones would change what lies on top.
    for (const Case& c : cases) {
        auto probe = make<Probe>();
        probe->body = [&c](Renderer& r, const AffineTransform& t) {
            for (const auto& [texture, blend] : c.quads) {
                r.drawQuad(texture, t, Rect{0, 0, 10, 10}, Rect{0, 0, 1, 1}, kWhite, blend);
            }
        };
        render(*probe);
        EXPECT_EQ(renderer_->drawCallsLastFrame(), c.drawCalls) << c.what;
        EXPECT_EQ(renderer_->quadsLastFrame(), static_cast<int>(c.quads.size())) << c.what;
    }
}

TEST_F(RendererTest, BlendModesCombineWithWhatIsBelow) {
    // With green at 128/255, Alpha keeps 127/255 of the red and adds 128 green. Additive keeps all
    // the red, and None replaces it with full green. Only red, green and blue are compared, so the
    // alpha in the expected colours plays no part.
    struct Case {
        BlendMode blend;
        Color4B expected;
    };
    // Half-transparent green over red.
    const Case cases[] = {
        {BlendMode::Alpha, {128, 128, 0, 255}},
        {BlendMode::Additive, {255, 128, 0, 255}},
        {BlendMode::None, {0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        auto probe = make<Probe>();
        probe->body = [&c](Renderer& r, const AffineTransform& t) {
            // Lays the same opaque red down first in every round, as each frame starts from black.
            r.drawQuad(nullptr, t, Rect{0, 0, 50, 50}, Rect{}, kRed);
            r.drawQuad(nullptr, t, Rect{0, 0, 50, 50}, Rect{}, Color4B{0, 255, 0, 128}, c.blend);
        };
        render(*probe);
        EXPECT_TRUE(near(at(25, 25), c.expected, 4))
            << static_cast<int>(c.blend) << " gave " << at(25, 25);
    }
}

TEST_F(RendererTest, NestedClipsIntersectAndPopRestores) {
    auto probe = make<Probe>();
    probe->body = [](Renderer& r, const AffineTransform& t) {
        // A quad must keep the clip that was in force when it was drawn, although the pops that
        // follow change it before render() calls flush().
        r.pushClip(Rect{0, 0, 100, 100});
        r.pushClip(Rect{50, 50, 100, 100});
        // Only 50..100 x 50..100 survives both clips.
        r.drawQuad(nullptr, t, Rect{0, 0, 200, 200}, Rect{}, kRed);
        // Leaves the outer clip of 0..100. The green quad lies outside the inner clip, so it shows
        // only if that one is really gone.
        r.popClip();
        r.drawQuad(nullptr, t, Rect{0, 0, 20, 20}, Rect{}, kGreen);
        r.popClip();
        // Lies outside both clips, so it appears only once the stack is empty.
        r.drawQuad(nullptr, t, Rect{180, 180, 20, 20}, Rect{}, kBlue);
    };
    render(*probe);
    EXPECT_TRUE(near(at(75, 75), kRed));
    // This point and the next are inside the first clip only, and (125, 125) is inside the second
    // only. Using either clip alone would colour at least one of them.
    EXPECT_TRUE(near(at(25, 75), kBlack));
    EXPECT_TRUE(near(at(75, 25), kBlack));
    EXPECT_TRUE(near(at(125, 125), kBlack));
    EXPECT_TRUE(near(at(10, 10), kGreen));
    EXPECT_TRUE(near(at(190, 190), kBlue));
}

TEST_F(RendererTest, DisjointClipsDrawNothing) {
    auto probe = make<Probe>();
    probe->body = [](Renderer& r, const AffineTransform& t) {
        // The two clips share no area, and the empty result must mean that nothing is drawn, not
        // that clipping is off.
        r.pushClip(Rect{0, 0, 50, 50});
        r.pushClip(Rect{100, 100, 50, 50});
        r.drawQuad(nullptr, t, Rect{0, 0, 200, 200}, Rect{}, kRed);
        r.popClip();
        r.popClip();
        r.popClip();  // one too many is harmless
    };
    render(*probe);
    // Looks at the whole window, since a wrong clip could let the quad through anywhere. It stops
    // at the first bad pixel to avoid up to 40000 failure messages.
    for (const Color4B& pixel : pixels_) {
        ASSERT_TRUE(near(pixel, kBlack)) << pixel;
    }
}

TEST_F(RendererTest, TrianglesWithBadIndicesAreSkippedNotRead) {
    auto probe = make<Probe>();
    probe->body = [](Renderer& r, const AffineTransform&) {
        const Vertex v[3] = {{{0, 0}, kRed, {}}, {{100, 0}, kRed, {}}, {{0, 100}, kRed, {}}};
        // Two triangles, one with an index past the three vertices and one with a negative index.
        const int bad[6] = {0, 1, 7, 0, 1, -1};
        r.drawTriangles(nullptr, v, 3, bad, 6);
        // Four indices make one whole triangle. Drawing it after the rejected call shows that the
        // renderer carries on normally.
        const int good[4] = {0, 1, 2, 2};  // the stray fourth index is ignored
        r.drawTriangles(nullptr, v, 3, good, 4);
    };
    render(*probe);
    // The triangle holds the points with x + y below 100, so (20, 20) is inside and (90, 90) is
    // not.
    EXPECT_TRUE(near(at(20, 20), kRed));
    EXPECT_TRUE(near(at(90, 90), kBlack));
}

TEST_F(RendererTest, ScreenshotWritesTheFrameAsPng) {
    auto layer = LayerColor::create(kBlue, 100, 200);
    render(*layer);
    const auto path = std::filesystem::temp_directory_path() /
                      ("kite_shot_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(renderer_->saveScreenshot(path.string()));
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_NE(loaded, nullptr);
    // The loader picks the surface format from the file, so the picture is converted to a known
    // byte order before single bytes are read.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    EXPECT_EQ(rgba->w, kSide);
    // Row 100 is halfway down. Each pixel takes 4 bytes with blue at offset 2, so x = 10 and x =
    // 150 test either side of the layer's edge at 100.
    const auto* row = static_cast<const Uint8*>(rgba->pixels) + 100 * rgba->pitch;
    EXPECT_EQ(row[10 * 4 + 2], 255);  // left half blue
    EXPECT_EQ(row[150 * 4 + 2], 0);   // right half black
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    std::filesystem::remove(path);
    // A file that cannot be written is reported through the return value.
    EXPECT_FALSE(renderer_->saveScreenshot("/nonexistent-dir/x/shot.png"));
}

TEST_F(RendererTest, TextureOutlivingItsRendererIsReleasedSafely) {
    // A second window whose renderer goes away while a texture (as a cache or singleton
    // would at exit) still holds on.
    SDL_Window* window =
        SDL_CreateWindow("late", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    SDL_Renderer* sdl = createBestRenderer(window);
    ASSERT_NE(sdl, nullptr);
    auto renderer = std::make_unique<Renderer>(sdl);
    Ptr<Texture> survivor = Texture::createPlaceholder(*renderer);
    ASSERT_TRUE(survivor);
    // The wrapper goes before the SDL renderer, the same order as in the fixture.
    // SDL_DestroyRenderer() then frees the renderer's textures, so the survivor may no longer use
    // its SDL handle.
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    // Changing a setting at this point must leave the freed SDL texture alone as well.
    survivor->setLinearFilter(true);
    survivor.reset();  // must not touch the freed SDL texture
}

TEST_F(RendererTest, PrefersAnAcceleratedDriver) {
    const std::string name = renderer_->driverName();
    // Software counts as a valid outcome, for machines that offer no accelerated driver.
    EXPECT_TRUE(name == "opengl" || name == "opengles2" || name == "software") << name;
    EXPECT_EQ(renderer_->outputWidth(), kSide);
    // Without a window there is nothing to render to, and the caller gets null, which the
    // fixture's SetUp() checks for.
    EXPECT_EQ(createBestRenderer(nullptr), nullptr);
}

}  // namespace
}  // namespace kite::testing
