/*
 * Drives a button, a panel, a loading bar, an image view and a text through the headless engine
 * and checks what they report and draw. WidgetTest puts an 80x40 button on a panel as large as the
 * 400x600 scene, and each of the two appends to its own list, so a test can tell which one a touch
 * reached. Touches go in through the driver; results are read from the lists, the click counter,
 * the widgets themselves or, after capture(), the pixels.
 */
#include <vector>

#include "kite/ui/button.hpp"
#include "kite/ui/image_view.hpp"
#include "kite/ui/layout.hpp"
#include "kite/ui/loading_bar.hpp"
#include "kite/ui/text.hpp"
#include "ui_fixture.hpp"

namespace kite::testing {
namespace {

struct Heard {
    Widget* sender;
    TouchEventType type;
    // Lets EXPECT_EQ compare whole lists of events. The sender is compared by address, so an equal
    // entry means the very same widget.
    bool operator==(const Heard&) const = default;
};

// A button over a touchable panel, both recording what they hear.
class WidgetTest : public UiTest {
  protected:
    // The panel covers the whole scene, so a touch that the button does not claim still has
    // somewhere to land and be counted.
    void SetUp() override {
        UiTest::SetUp();
        panel_->setContentSize({kWidth, kHeight});
        panel_->setTouchEnabled(true);
        panel_->addTouchEventListener(record(panelHeard_));
        scene_->addChild(panel_);
        button_->setPosition(200, 300);  // 80x40 around its centre: 160..240 x 280..320
        button_->addTouchEventListener(record(heard_));
        button_->addClickEventListener([this](Widget*) { ++clicks_; });
        panel_->addChild(button_);
        driver_.step();
    }

    // The callback keeps a reference to the list, not a copy, so the list must exist for as long
    // as the widget may call back. Clearing it between steps is fine.
    static Widget::TouchCallback record(std::vector<Heard>& into) {
        return [&into](Widget* sender, TouchEventType type) { into.push_back({sender, type}); };
    }

    Ptr<Layout> panel_ = Layout::create();
    Ptr<Button> button_ =
        Button::create("button_normal.png", "button_pressed.png", "button_disabled.png");
    std::vector<Heard> heard_;
    std::vector<Heard> panelHeard_;
    int clicks_ = 0;
};

TEST_F(WidgetTest, ButtonTakesPicturesSizeAndClaimsTouchesInside) {
    EXPECT_EQ(button_->getContentSize(), (Size{80, 40}));
    // Inside the button near its corner: 10 units from the right edge at 240 and 5 from the top
    // edge at 320.
    driver_.tap({230, 315});
    const std::vector<Heard> expected = {{button_.get(), TouchEventType::Began},
                                         {button_.get(), TouchEventType::Ended}};
    EXPECT_EQ(heard_, expected);
    EXPECT_EQ(clicks_, 1);
    EXPECT_TRUE(panelHeard_.empty()) << "the button swallows what it claims";

    heard_.clear();
    driver_.tap({250, 300});  // just outside
    EXPECT_TRUE(heard_.empty());
    // One entry for the press and one for the release.
    EXPECT_EQ(panelHeard_.size(), 2U);
}

TEST_F(WidgetTest, SlidingOffBeforeReleaseCancelsWithoutClick) {
    driver_.press({200, 300});
    EXPECT_TRUE(button_->isHighlighted());
    EXPECT_EQ(button_->getShownState(), 1);
    // The button's top edge is at 320, so the finger is now 80 units above it, still held down.
    driver_.move({200, 400});
    EXPECT_FALSE(button_->isHighlighted());
    EXPECT_EQ(button_->getShownState(), 0);
    driver_.release({200, 400});
    // Began, Moved and Cancelled. The assertion stops the test here if entries are lacking, which
    // keeps the indexing below within the list.
    ASSERT_EQ(heard_.size(), 3U);
    EXPECT_EQ(heard_[1].type, TouchEventType::Moved);
    EXPECT_EQ(heard_[2].type, TouchEventType::Cancelled);
    EXPECT_EQ(clicks_, 0);
}

TEST_F(WidgetTest, DisabledOrHiddenButtonLetsTheTouchThrough) {
    for (int variant = 0; variant < 2; ++variant) {
        heard_.clear();
        panelHeard_.clear();
        // Variant 0 is disabled but visible. Variant 1 is enabled again and then hidden, so that
        // visibility alone is what lets the touch through.
        button_->setEnabled(variant != 0);
        if (variant == 0) {
            EXPECT_EQ(button_->getShownState(), 2);
        } else {
            button_->setVisible(false);
        }
        driver_.tap({200, 300});
        EXPECT_TRUE(heard_.empty()) << variant;
        EXPECT_EQ(clicks_, 0);
        EXPECT_EQ(panelHeard_.size(), 2U) << "the panel below gets it";
    }
}

TEST_F(WidgetTest, ButtonRemovedWhilePressedStaysSafe) {
    // Removing the button from the panel drops the panel's reference, and clearing button_ drops
    // the fixture's, all while the button is still delivering its Began event.
    button_->addTouchEventListener([this](Widget* sender, TouchEventType type) {
        if (type == TouchEventType::Began) {
            sender->removeFromParent();
            button_ = nullptr;  // the last reference goes inside the callback
        }
    });
    // The release half of the tap comes after the button has gone, and it must not produce a
    // click.
    driver_.tap({200, 300});
    EXPECT_EQ(clicks_, 0);
    EXPECT_EQ(panel_->getChildrenCount(), 0U);
}

TEST_F(WidgetTest, ZoomOnPressAndNineSliceSizing) {
    button_->setPressedActionEnabled(true);
    driver_.press({200, 300});
    bool zoomed = false;
    // The zoom is looked for on the button's visible children, because the pictures are scaled
    // rather than the button node itself.
    for (const Ptr<Node>& child : button_->getChildren()) {
        zoomed = zoomed || (child->isVisible() && child->getScale() > 1.05F);
    }
    EXPECT_TRUE(zoomed);
    driver_.release({200, 300});
    EXPECT_EQ(clicks_, 1);

    button_->setScale9Enabled(true);
    button_->setContentSize({200, 60});
    EXPECT_EQ(button_->getContentSize(), (Size{200, 60}));
    // The button is now 200 wide around x = 200 and so spans 100..300. At its old width it ended
    // at 240, and this tap would have missed it.
    driver_.tap({290, 300});  // inside the larger button only
    EXPECT_EQ(clicks_, 2);
}

TEST_F(WidgetTest, ButtonTitleSitsInTheMiddle) {
    SKIP_WITHOUT_FONT();
    button_->setTitleFontName(kKoreanFont);
    button_->setTitleFontSize(20);
    button_->setTitleText("OK");
    const Label* label = button_->getTitleLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(button_->getTitleText(), "OK");
    // The middle of the 80x40 button in its own coordinates.
    EXPECT_EQ(label->getPosition(), (Vec2{40, 20}));
    EXPECT_GT(label->getContentSize().width, 10.0F);
    ASSERT_TRUE(capture());
    // The picture is pure blue: any red comes from the white title drawn over it.
    int title = 0;
    // Scans the button's own rectangle, 160..240 by 280..320, in the picture just captured.
    for (int y = 280; y < 320; ++y) {
        for (int x = 160; x < 240; ++x) {
            title += at(static_cast<float>(x), static_cast<float>(y)).r > 100 ? 1 : 0;
        }
    }
    EXPECT_GT(title, 20);
}

TEST_F(WidgetTest, LoadingBarShowsItsShare) {
    auto bar = LoadingBar::create("bar.png", 50);
    bar->setAnchorPoint({0, 0});
    bar->setPosition(100, 100);  // 100..200 x 100..110
    scene_->addChild(bar);
    EXPECT_FLOAT_EQ(bar->getPercent(), 50);
    ASSERT_TRUE(capture());
    // At 50 percent the left half of the bar is drawn, 100..150, so x = 120 is lit and x = 180 is
    // not.
    EXPECT_EQ(at(120, 105).r, 255);
    EXPECT_EQ(at(180, 105).r, 0);

    bar->setDirection(LoadingBar::Direction::Right);
    // The percentage is set through the PercentageTarget interface, to show that it drives the
    // same value as the bar's own methods.
    PercentageTarget& target = *bar;
    target.setPercentage(25);
    ASSERT_TRUE(capture());
    // A bar that fills from the right shows its last quarter at 25 percent, 175..200 in the scene.
    // In the bar's own coordinates that is x = 75 with width 25.
    EXPECT_EQ(at(120, 105).r, 0);
    EXPECT_EQ(at(190, 105).r, 255);
    EXPECT_EQ(bar->getVisibleRect(), (Rect{75, 0, 25, 10}));

    // Values outside 0..100 are clamped to the nearer end; those inside pass unchanged.
    for (const auto& [in, out] : {std::pair{-5.0F, 0.0F}, {140.0F, 100.0F}, {33.0F, 33.0F}}) {
        bar->setPercent(in);
        EXPECT_FLOAT_EQ(target.getPercentage(), out);
    }
}

TEST_F(WidgetTest, ImageViewAndTextTakeTheirContentSize) {
    auto image = ImageView::create("bar.png");
    EXPECT_EQ(image->getContentSize(), (Size{100, 10}));
    image->setScale9Enabled(true);
    image->setContentSize({300, 30});
    // With nine-slice on, the inner picture follows the size given to the widget instead of
    // keeping its own 100x10.
    EXPECT_EQ(image->getPicture()->getContentSize(), (Size{300, 30}));

    if (std::filesystem::exists(kKoreanFont)) {
        auto text = Text::create("hello", kKoreanFont, 30);
        // This is a copy, so it still holds the width of the shorter string after the text
        // changes.
        const Size size = text->getContentSize();
        EXPECT_GT(size.width, 30.0F);
        text->setString("hello, world");
        EXPECT_GT(text->getContentSize().width, size.width);
    }
}

// Widgets drawn by their parts take a colour as a whole; a panel keeps it to itself.
TEST_F(WidgetTest, ColourReachesTheDrawingPartsOfAWidgetButNotAPanelsContent) {
    button_->setTitleText("OK");
    auto image = ImageView::create("bar.png");
    auto text = Text::create("hello", kKoreanFont, 30);
    const Color3B tint{255, 0, 255};
    for (Node* widget : {static_cast<Node*>(button_.get()), static_cast<Node*>(image.get()),
                         static_cast<Node*>(text.get())}) {
        widget->setColor(tint);
        // Without children the loop below would check nothing and still pass.
        ASSERT_GT(widget->getChildrenCount(), 0U);
        for (const auto& part : widget->getChildren()) {
            EXPECT_EQ(part->getDisplayedColor(), tint);
        }
    }
    // The button goes back to white first; otherwise its tint from the loop would hide whether the
    // panel's colour had reached it.
    button_->setColor(Color3B::WHITE);
    panel_->setColor(tint);
    EXPECT_EQ(button_->getDisplayedColor(), Color3B::WHITE);
}

}  // namespace
}  // namespace kite::testing
