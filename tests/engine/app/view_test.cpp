/*
 * Checks how a view fits a design area into a window and converts points between the two. A table
 * of cases runs through one parameterised test that compares size, scale and letterbox offset,
 * then maps the window's corners to confirm that these agree with each other. Two plain tests
 * cover the way back from design to window, and resizing with bad sizes. Scale is window pixels
 * per design unit, and design y grows upwards while window y grows downwards.
 */
#include "kite/core/view.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kite {
namespace {

// One row of the table. `frame` and `expectedOffset` are in window pixels, the design sizes in
// design units. `expectedDesign` differs from `design` where the policy lets one side follow the
// window's shape.
struct PolicyCase {
    const char* name;
    Size frame;
    Size design;
    ResolutionPolicy policy;
    Size expectedDesign;
    float expectedScale;
    Vec2 expectedOffset;
};

class ViewPolicyTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(ViewPolicyTest, DesignSizeScaleAndLetterbox) {
    const PolicyCase& c = GetParam();
    View view;
    view.setFrameSize(c.frame);
    view.setDesignResolutionSize(c.design.width, c.design.height, c.policy);
    EXPECT_NEAR(view.getDesignResolutionSize().width, c.expectedDesign.width, 0.01F);
    EXPECT_NEAR(view.getDesignResolutionSize().height, c.expectedDesign.height, 0.01F);
    EXPECT_NEAR(view.getScale(), c.expectedScale, 1e-5F);
    EXPECT_NEAR(view.getViewportOffset().x, c.expectedOffset.x, 0.01F);
    EXPECT_NEAR(view.getViewportOffset().y, c.expectedOffset.y, 0.01F);
    // The origin stays at zero even with bars: the offset belongs to the window side and does not
    // shift design coordinates.
    EXPECT_EQ(view.getVisibleOrigin(), (Vec2{0, 0}));
    EXPECT_NEAR(view.getVisibleSize().height, c.expectedDesign.height, 0.01F);

    // The window's corners are the design area's corners (inside the letterbox).
    const Vec2 topLeft = view.windowToDesign(c.expectedOffset);
    EXPECT_NEAR(topLeft.x, 0.0F, 0.01F);
    EXPECT_NEAR(topLeft.y, c.expectedDesign.height, 0.01F);
    // The offset is taken off both far edges because the bars are equal on opposite sides.
    const Vec2 bottomRight = view.windowToDesign(
        {c.frame.width - c.expectedOffset.x, c.frame.height - c.expectedOffset.y});
    EXPECT_NEAR(bottomRight.x, c.expectedDesign.width, 0.01F);
    EXPECT_NEAR(bottomRight.y, 0.0F, 0.01F);
}

// Fixed width: 1080 / 1200 = 0.9, and the height becomes 1920 / 0.9 = 2133.333. Fixed height does
// the same the other way round, giving a width of 1462.5. ShowAll takes the smaller ratio and
// centres the rest: of 0.9 and 0.96 it uses 0.9, so 2000 units fill 1800 pixels and (1920 - 1800)
// / 2 = 60 is left above and below. In the last row 0.5 wins, 600 pixels are filled and 700 remain
// on either side.
const PolicyCase kPolicyCases[] = {
    {"phone_fixed_width",
     {1080, 1920},
     {1200, 2600},
     ResolutionPolicy::FixedWidth,
     {1200, 2133.333F},
     0.9F,
     {}},
    {"tall_fixed_width",
     {540, 1170},
     {1200, 2600},
     ResolutionPolicy::FixedWidth,
     {1200, 2600},
     0.45F,
     {}},
    {"fixed_height",
     {1080, 1920},
     {1200, 2600},
     ResolutionPolicy::FixedHeight,
     {1080.0F * 2600.0F / 1920.0F, 2600},
     1920.0F / 2600.0F,
     {}},
    {"show_all_bars_above_and_below",
     {1080, 1920},
     {1200, 2000},
     ResolutionPolicy::ShowAll,
     {1200, 2000},
     0.9F,
     {0, 60}},
    {"show_all_side_bars",
     {2000, 1300},
     {1200, 2600},
     ResolutionPolicy::ShowAll,
     {1200, 2600},
     0.5F,
     {700, 0}},
};

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits and underscores.
std::string policyName(const ::testing::TestParamInfo<PolicyCase>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Policies, ViewPolicyTest, ::testing::ValuesIn(kPolicyCases), policyName);

TEST(ViewTest, WindowToDesignFlipsYAndRoundTrips) {
    View view;
    view.setFrameSize({600, 1300});
    view.setDesignResolutionSize(1200, 2600, ResolutionPolicy::FixedWidth);
    const Vec2 design = view.windowToDesign({150, 325});
    EXPECT_NEAR(design.x, 300.0F, 1e-3F);
    EXPECT_NEAR(design.y, 1950.0F, 1e-3F);
    const Vec2 back = view.designToWindow(design);
    EXPECT_NEAR(back.x, 150.0F, 1e-3F);
    EXPECT_NEAR(back.y, 325.0F, 1e-3F);
}

TEST(ViewTest, ResizingKeepsThePolicyAndEmptySizesAreIgnored) {
    View view;
    view.setFrameSize({1080, 1920});
    view.setDesignResolutionSize(1200, 2600, ResolutionPolicy::FixedWidth);
    // The policy is applied again to the new window: 600 / 1200 = 0.5, and 600 / 0.5 = 1200 units
    // of height.
    view.setFrameSize({600, 600});
    EXPECT_NEAR(view.getDesignResolutionSize().height, 1200.0F, 0.01F);
    // Taking the zero width would make the scale 0. The call with the negative width must be
    // dropped whole, its ShowAll policy included, so the earlier values all stand.
    view.setFrameSize({0, 600});
    view.setDesignResolutionSize(-1, 10, ResolutionPolicy::ShowAll);
    EXPECT_EQ(view.getResolutionPolicy(), ResolutionPolicy::FixedWidth);
    EXPECT_NEAR(view.getScale(), 0.5F, 1e-6F);
    EXPECT_NEAR(view.getDesignResolutionSize().height, 1200.0F, 0.01F);
}

}  // namespace
}  // namespace kite
