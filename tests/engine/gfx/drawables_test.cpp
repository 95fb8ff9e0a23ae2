/*
 * Builds panels, number labels, progress bars and colour layers, draws them through a real
 * renderer and checks the pixels that come back. Each test sets up a node, hands it to render(),
 * which starts from a black frame, and then samples single pixels with at() in design units, y up.
 * Where an edge matters, the samples sit a few units to either side of it, so filtering at the
 * edge does not decide the result. Quad and draw call counts describe the last rendered frame, so
 * they are read before the next render().
 */
#include "gfx_fixture.hpp"
#include "kite/gfx/label_atlas.hpp"
#include "kite/gfx/layer_color.hpp"
#include "kite/gfx/progress_timer.hpp"
#include "kite/gfx/scale9_sprite.hpp"
#include "kite/gfx/sprite.hpp"

namespace kite::testing {
namespace {

using DrawablesTest = GfxTest;

// nine.png is 30x30: red 10x10 corners, green edges, a blue 10x10 centre.
TEST_F(DrawablesTest, NineSliceKeepsCornersAndStretchesTheRest) {
    // A third of 30 is 10, so the empty insets must cut the picture exactly where the explicit
    // ones do, and one set of probes serves both rounds.
    for (const Rect insets : {Rect{10, 10, 10, 10}, Rect{}}) {  // empty insets: thirds
        auto panel = Scale9Sprite::create("nine.png", insets);
        EXPECT_EQ(panel->getContentSize(), (Size{30, 30}));
        panel->setAnchorPoint({0, 0});
        panel->setPosition(10, 10);
        panel->setContentSize({150, 90});  // spans 10..160 x 10..100
        render(*panel);
        struct Probe {
            float x, y;
            Color4B expected;
        };
        // With 10-unit caps the corners end at x = 20 and 150 and at y = 20 and 90. So (25, 15) is
        // already bottom edge and (145, 85) is still centre, while (165, 55) lies beyond the
        // panel.
        const Probe probes[] = {
            {15, 15, kRed},   {155, 15, kRed},   {15, 95, kRed},    {155, 95, kRed},
            {25, 15, kGreen}, {145, 15, kGreen}, {15, 25, kGreen},  {15, 85, kGreen},
            {85, 95, kGreen}, {155, 55, kGreen}, {25, 25, kBlue},   {85, 55, kBlue},
            {145, 85, kBlue}, {5, 5, kBlack},    {165, 55, kBlack}, {85, 105, kBlack},
        };
        for (const Probe& p : probes) {
            EXPECT_TRUE(near(at(p.x, p.y), p.expected))
                << "at " << p.x << "," << p.y << ": " << at(p.x, p.y);
        }
        // One quad per slice, and a single draw call because all nine share a texture and a blend
        // mode.
        EXPECT_EQ(renderer_->quadsLastFrame(), 9);
        EXPECT_EQ(renderer_->drawCallsLastFrame(), 1);
    }
}

TEST_F(DrawablesTest, NineSliceSmallerThanItsCapsShrinksTheCaps) {
    // The two 10-unit caps need 20 units along each axis but the panel has 10, so each cap is
    // halved to 5 units, or 20 pixels at scale 4.
    auto panel = Scale9Sprite::create(cache_->addImage("nine.png"), Rect{10, 10, 10, 10});
    panel->setAnchorPoint({0, 0});
    panel->setPosition(50, 50);
    panel->setScale(4.0F);
    panel->setContentSize({10, 10});  // 40x40 on screen: four red 20x20 corners
    render(*panel);
    // The panel covers 50..90 each way and its corners meet at 70, so these points are the centres
    // of the four corner quads.
    for (Vec2 p : {Vec2{60, 60}, Vec2{80, 60}, Vec2{60, 80}, Vec2{80, 80}}) {
        EXPECT_TRUE(near(at(p.x, p.y), kRed)) << p.x << "," << p.y << " " << at(p.x, p.y);
    }
    // Edges and centre have no room left and must not be sent as empty quads.
    EXPECT_EQ(renderer_->quadsLastFrame(), 4);
}

// digits.png holds ten 8x12 glyphs, five per row; glyph i is coloured (20i+10, 255-20i, 128).
Color4B glyphColour(int i) {
    // Neighbouring glyphs differ by 20 in red and green, far more than the slack of near(), so a
    // wrong glyph cannot pass. Glyph 7 gives (150, 115, 128).
    return {static_cast<std::uint8_t>(20 * i + 10), static_cast<std::uint8_t>(255 - 20 * i), 128,
            255};
}

TEST_F(DrawablesTest, NumberLabelPicksGlyphsAcrossRows) {
    // A glyph's index is its character minus the start character. With five glyphs per row, 7 and
    // 9 come from the second row (columns 2 and 4), while 0 and 2 come from the first.
    auto label = LabelAtlas::create("0729", "digits.png", 8, 12, '0');
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getContentSize(), (Size{32, 12}));
    label->setScale(2.0F);  // cells of 16x24 pixels
    render(*label);
    const int digits[] = {0, 7, 2, 9};
    for (int k = 0; k < 4; ++k) {
        // Samples the middle of cell k: x = 8, 24, 40 and 56, at half the cell height of 24.
        const Color4B seen = at(8.0F + 16.0F * static_cast<float>(k), 12);
        EXPECT_TRUE(near(seen, glyphColour(digits[k]))) << "cell " << k << " " << seen;
    }
    EXPECT_EQ(renderer_->drawCallsLastFrame(), 1);

    // Characters without a glyph leave their cell blank but still take its width.
    label->setString("5:4");
    // The colon follows '9' directly, so its index is 10, one past the last of the ten glyphs. It
    // still counts towards the width: 3 x 8 = 24.
    EXPECT_EQ(label->getContentSize(), (Size{24, 12}));
    render(*label);
    EXPECT_TRUE(near(at(8, 12), glyphColour(5)));
    EXPECT_TRUE(near(at(24, 12), kBlack));
    EXPECT_TRUE(near(at(40, 12), glyphColour(4)));
    EXPECT_EQ(renderer_->quadsLastFrame(), 2);

    // A cell width of zero cannot divide the picture into columns, so no label is made.
    EXPECT_FALSE(LabelAtlas::create("1", cache_->addImage("digits.png"), 0, 12, '0'));
}

TEST_F(DrawablesTest, ProgressBarShowsItsPercentageFromTheMidpoint) {
    struct Case {
        const char* what;
        float percent;
        // The point the bar grows from, as a fraction of its size: x = 0 is the left edge, y = 0
        // the bottom.
        Vec2 midpoint;
        // The axes along which the percentage cuts the bar. An axis with 0 keeps its full length.
        Vec2 rate;
        std::vector<Vec2> red;
        std::vector<Vec2> black;
    };
    // A 128x128 red bar centred on (100,100): it covers 36..164 each way.
    const std::vector<Case> cases = {
        {"from the left", 50, {0, 0.5F}, {1, 0}, {{40, 100}, {96, 100}}, {{104, 100}, {160, 100}}},
        {"from the right", 50, {1, 0.5F}, {1, 0}, {{104, 100}, {160, 100}}, {{40, 100}, {96, 100}}},
        {"from the bottom", 25, {0.5F, 0}, {0, 1}, {{100, 40}, {100, 64}}, {{100, 72}, {100, 160}}},
        {"from the centre",
         50,
         {0.5F, 0.5F},
         {1, 0},
         {{70, 100}, {130, 100}},
         {{60, 100}, {140, 100}}},
        {"empty", 0, {0, 0.5F}, {1, 0}, {}, {{40, 100}, {100, 100}, {160, 100}}},
        {"over full", 150, {0, 0.5F}, {1, 0}, {{40, 100}, {160, 100}, {100, 160}}, {}},
    };
    // The visible stretch is 128 times the percentage, laid out from the midpoint. At 25% from the
    // bottom it is 32 high and ends at y = 68, between the probes 64 and 72. At 50% from the
    // centre it spans 68..132.
    for (const Case& c : cases) {
        auto timer = ProgressTimer::create(Sprite::create("red.png"));
        timer->setScale(4.0F);
        timer->setPosition(100, 100);
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        // The percentage is set and read through the interface type, as code that does not know
        // the concrete class would do it.
        PercentageTarget& target = *timer;
        target.setPercentage(c.percent);
        // Values above 100 are clamped when stored, so 150 reads back as 100.
        EXPECT_FLOAT_EQ(target.getPercentage(), std::min(c.percent, 100.0F)) << c.what;
        render(*timer);
        for (Vec2 p : c.red) {
            EXPECT_TRUE(near(at(p.x, p.y), kRed)) << c.what << " " << p.x << "," << p.y;
        }
        for (Vec2 p : c.black) {
            EXPECT_TRUE(near(at(p.x, p.y), kBlack)) << c.what << " " << p.x << "," << p.y;
        }
    }
}

TEST_F(DrawablesTest, ProgressBarCutsThePictureRatherThanSquashingIt) {
    // quadrants.png at 50% from the left: its left half, unsquashed, so just left of the
    // middle is still the left quarters.
    for (bool turned : {false, true}) {
        Ptr<Sprite> sprite;
        if (turned) {
            // The same picture stored turned in a sheet: upright it shows green/red on the left.
            auto frame = SpriteFrame::create(cache_->addImage("quadrants.png"), Rect{0, 0, 64, 64},
                                             true, Vec2{}, Size{64, 64});
            sprite = Sprite::createWithSpriteFrame(frame);
        } else {
            sprite = Sprite::create("quadrants.png");
        }
        // No midpoint or change rate is set here, so the test also relies on the default bar
        // filling from the left.
        auto timer = ProgressTimer::create(sprite);
        timer->setPosition(100, 100);
        timer->setPercentage(50);
        render(*timer);
        // Turning the picture upright brings its top right quarter (green) to the top left and its
        // top left quarter (red) to the bottom left.
        const Color4B topLeft = turned ? kGreen : kRed;
        const Color4B bottomLeft = turned ? kRed : kBlue;
        // The picture covers 68..132, so x = 92 shows its column 24, in the left quarters.
        // Squashed into the left half, the same point would show column 48, from the right
        // quarters.
        EXPECT_TRUE(near(at(92, 116), topLeft)) << turned << " " << at(92, 116);
        EXPECT_TRUE(near(at(92, 84), bottomLeft)) << turned << " " << at(92, 84);
        EXPECT_TRUE(near(at(116, 116), kBlack)) << turned << " " << at(116, 116);
        EXPECT_TRUE(near(at(116, 84), kBlack)) << turned << " " << at(116, 84);
    }
}

TEST_F(DrawablesTest, ColourLayerFillsItsSizeWithOpacity) {
    auto parent = Node::create();
    auto layer = LayerColor::create(Color4B{0, 0, 255, 255}, 100, 50);
    parent->addChild(layer);
    // The layer's own colour is opaque, so the fade can only come from the parent: blue at 128/255
    // over black reads as 128.
    parent->setOpacity(128);
    render(*parent);
    EXPECT_TRUE(near(at(50, 25), Color4B{0, 0, 128, 255}, 4)) << at(50, 25);
    EXPECT_TRUE(near(at(50, 60), kBlack));
    EXPECT_TRUE(near(at(110, 25), kBlack));
}

TEST_F(DrawablesTest, GradientRunsFromStartToEndAlongItsVector) {
    auto gradient = LayerGradient::create(kRed, kBlue);  // top to bottom
    gradient->setContentSize({200, 200});
    render(*gradient);
    // With y up, 198 is next to the top edge, where the start colour belongs.
    EXPECT_GT(at(100, 198).r, 240);
    EXPECT_LT(at(100, 198).b, 15);
    EXPECT_GT(at(100, 1).b, 240);
    EXPECT_TRUE(near(at(100, 100), Color4B{128, 0, 128, 255}, 6)) << at(100, 100);

    // The vector points from the start colour towards the end colour, so red must now be on the
    // left.
    gradient->setVector({1, 0});  // left to right
    render(*gradient);
    EXPECT_GT(at(1, 100).r, 240);
    EXPECT_GT(at(198, 100).b, 240);
}

}  // namespace
}  // namespace kite::testing
