#include "kite/ui/scroll_view.hpp"

#include <algorithm>
#include <vector>

#include "kite/gfx/sprite.hpp"
#include "kite/ui/button.hpp"
#include "ui_fixture.hpp"

namespace kite::testing {
namespace {

// A 200x300 view at (100, 100) over 900 units of content, with a button near the top.
class ScrollViewTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        view_->setContentSize({200, 300});
        view_->setPosition(100, 100);
        view_->setInnerContainerSize({200, 900});
        scene_->addChild(view_);
        button_->setPosition(100, 850);  // inner space; at the top it shows at y 250 + 100
        button_->addTouchEventListener(
            [this](Widget*, TouchEventType type) { heard_.push_back(type); });
        button_->addClickEventListener([this](Widget*) { ++clicks_; });
        view_->addChild(button_);
        driver_.step();
    }

    float innerY() const { return view_->getInnerContainer()->getPositionY(); }

    Ptr<ScrollView> view_ = ScrollView::create();
    Ptr<Button> button_ = Button::create("button_normal.png");
    std::vector<TouchEventType> heard_;
    int clicks_ = 0;
};

TEST_F(ScrollViewTest, JumpToPercentPlacesTheInnerContainer) {
    EXPECT_EQ(button_->getParent(), view_->getInnerContainer());
    struct Case {
        float percent;
        float y;
    };
    for (const Case c :
         {Case{0, -600}, Case{100, 0}, Case{50, -300}, Case{-20, -600}, Case{250, 0}}) {
        view_->jumpToPercentVertical(c.percent);
        EXPECT_FLOAT_EQ(innerY(), c.y) << c.percent;
    }
    view_->jumpToPercentVertical(25);
    EXPECT_NEAR(view_->getScrolledPercentVertical(), 25.0F, 1e-3F);
}

TEST_F(ScrollViewTest, ScrollToPercentMovesOverTime) {
    view_->scrollToPercentVertical(100, 0.5F, false);
    driver_.advance(0.25);
    EXPECT_GT(innerY(), -600.0F);
    EXPECT_LT(innerY(), 0.0F);
    EXPECT_TRUE(view_->isScrolling());
    driver_.advance(0.3);
    EXPECT_FLOAT_EQ(innerY(), 0.0F);
    EXPECT_FALSE(view_->isScrolling());
}

TEST_F(ScrollViewTest, DragMovesContentThenCoastsToTheEdgeWithoutBouncing) {
    driver_.drag({200, 150}, {200, 250});  // up by 100 on empty content
    // The release frame already coasts a little.
    const float released = innerY();
    EXPECT_GE(released, -500.0F);
    EXPECT_LT(released, -440.0F);
    driver_.advance(2.0);
    EXPECT_GT(innerY(), released) << "inertia carries on";
    EXPECT_FALSE(view_->isScrolling());

    // A fling far past the end stops exactly at the bottom edge.
    for (int i = 0; i < 4; ++i) {
        driver_.drag({200, 110}, {200, 390}, 2);
    }
    driver_.advance(2.0);
    EXPECT_FLOAT_EQ(innerY(), 0.0F);
}

TEST_F(ScrollViewTest, RestingBeforeReleaseLeavesNoInertia) {
    driver_.press({200, 150});
    driver_.step();
    driver_.move({200, 250});
    driver_.stepFrames(20);  // the finger rests a third of a second
    driver_.release({200, 250});
    const float released = innerY();
    driver_.advance(0.5);
    EXPECT_FLOAT_EQ(innerY(), released);
}

TEST_F(ScrollViewTest, DragStartingOnAButtonScrollsAndCancelsThePress) {
    // The content follows the finger, so the release lands on the button again, inside the
    // view: only the cancelled press keeps this from being a click.
    driver_.drag({200, 350}, {200, 390});
    EXPECT_EQ(heard_.front(), TouchEventType::Began);
    EXPECT_EQ(heard_.back(), TouchEventType::Cancelled);
    EXPECT_EQ(std::count(heard_.begin(), heard_.end(), TouchEventType::Cancelled), 1);
    EXPECT_EQ(clicks_, 0);
    EXPECT_FALSE(button_->isHighlighted());
    EXPECT_GE(innerY(), -560.0F);

    view_->jumpToTop();
    driver_.drag({200, 350}, {200, 100});  // pulling down past the top stays clamped
    EXPECT_FLOAT_EQ(innerY(), -600.0F);

    heard_.clear();
    driver_.drag({200, 150}, {200, 350});
    EXPECT_GT(innerY(), -450.0F);

    // A small wobble under the threshold is still a tap.
    view_->jumpToTop();
    driver_.press({200, 350});
    driver_.move({200, 350 + ScrollView::kDragThreshold * 0.5F});
    driver_.release({200, 355});
    EXPECT_EQ(clicks_, 1);
    EXPECT_FLOAT_EQ(innerY(), -600.0F);
}

TEST_F(ScrollViewTest, ContentOutsideTheViewIsClippedAndUntouchable) {
    auto block = Layout::create();
    block->setBackgroundColor({0, 255, 0, 255});
    block->setContentSize({200, 900});
    view_->addChild(block, -1);
    ASSERT_TRUE(capture());
    EXPECT_EQ(at(150, 200).g, 255);
    EXPECT_EQ(at(150, 90).g, 0) << "below the view";
    EXPECT_EQ(at(150, 410).g, 0) << "above the view";
    EXPECT_EQ(at(90, 200).g, 0) << "left of the view";

    // Inner y -500 puts the button at 450: on screen, but above the view's top at 400.
    view_->jumpToPercentVertical(100.0F / 6.0F);
    ASSERT_NEAR(innerY(), -500.0F, 0.01F);
    driver_.tap({200, 450});
    EXPECT_EQ(clicks_, 0);
    EXPECT_TRUE(heard_.empty());
}

TEST_F(ScrollViewTest, TouchDisabledViewDoesNotScroll) {
    view_->setTouchEnabled(false);
    driver_.drag({200, 150}, {200, 250});
    EXPECT_FLOAT_EQ(innerY(), -600.0F);
}

// A long content of 100 pictures 40 units high, one every 60 units, as a map holds its
// stages: the first half straight in the container, the rest in a plain group node that
// spans the whole content. Only the pictures that reach into the view may cost a quad.
class ScrollCullingTest : public UiTest {
  protected:
    static constexpr int kPictures = 100;
    static constexpr float kStep = 60.0F;

    void SetUp() override {
        UiTest::SetUp();
        view_->setContentSize({200, 300});
        view_->setPosition(100, 100);
        view_->setInnerContainerSize({200, kStep * kPictures});
        scene_->addChild(view_);
        auto group = Node::create();
        view_->addChild(group);
        for (int i = 0; i < kPictures; ++i) {
            auto picture = Sprite::create("button_normal.png");  // 80 x 40
            picture->setPosition(100, kStep * static_cast<float>(i) + 30.0F);
            if (i < kPictures / 2) {
                view_->addChild(picture);
            } else {
                group->addChild(picture);
            }
            pictures_.push_back(picture.get());
        }
        driver_.step();
    }

    int quadsDrawn() {
        EXPECT_TRUE(capture());
        return driver_.app().renderer()->quadsLastFrame();
    }

    Ptr<ScrollView> view_ = ScrollView::create();
    std::vector<Sprite*> pictures_;
};

TEST_F(ScrollCullingTest, OnlyThePicturesInTheViewAreDrawn) {
    struct Case {
        float percent;  // the view shows inner y from (100 - percent) * 57 to that + 300
        int quads;
    };
    // Top: 5700..6000 holds pictures 95..99; bottom: 0..300 pictures 0..4; the middle
    // 2850..3150 pictures 47..52, across the group's edge.
    for (const Case c : {Case{0, 5}, Case{100, 5}, Case{50, 6}}) {
        view_->jumpToPercentVertical(c.percent);
        EXPECT_EQ(quadsDrawn(), c.quads) << c.percent;
    }
    view_->jumpToTop();
    ASSERT_TRUE(capture());
    EXPECT_GT(litPixels(Rect{100, 380, 200, 20}), 0) << "picture 99 still shows";
}

TEST_F(ScrollCullingTest, AnOffScreenNodeStaysWhenItsChildrenReachIntoTheView) {
    view_->jumpToBottom();  // pictures 0..4 show
    const int shown = quadsDrawn();
    // Picture 20 stands far above the view; its child hangs down into it.
    auto child = Sprite::create("button_normal.png");
    child->setPosition(40, -1100);
    pictures_[20]->addChild(child);
    EXPECT_EQ(quadsDrawn(), shown + 2);
    // A hidden node costs nothing, wherever it is.
    pictures_[2]->setVisible(false);
    EXPECT_EQ(quadsDrawn(), shown + 1);
}

}  // namespace
}  // namespace kite::testing
