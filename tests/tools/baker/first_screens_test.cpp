// The baked scene files of the first screens load in the engine with the node names and tags
// the game looks up, and their pictures sit where a player's touch finds them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baked_scene_fixture.hpp"
#include "kite/core/director.hpp"
#include "kite/core/scene.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "kite/testing/driver.hpp"
#include "kite/ui/button.hpp"
#include "kite/ui/loading_bar.hpp"
#include "kite/ui/text.hpp"

namespace {

// Scene files at the window centre, as the game places every screen's file.
using FirstScreens = quibo::testing::BakedSceneTest;

TEST_F(FirstScreens, LanguageButtonsCarryTheirTagsAndAnswerATouch) {
    kite::Node* root = show("images/title/node_language.csb");
    ASSERT_NE(root, nullptr);
    auto* korean = dynamic_cast<kite::Button*>(root->findDescendantByName("button_Korea"));
    auto* english = dynamic_cast<kite::Button*>(root->findDescendantByName("button_English"));
    ASSERT_NE(korean, nullptr);
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(korean->getTag(), 0);
    EXPECT_EQ(english->getTag(), 1);

    std::vector<int> released;
    for (kite::Button* button : {korean, english}) {
        button->addTouchEventListener([&](kite::Widget* sender, kite::TouchEventType type) {
            if (type == kite::TouchEventType::Ended) {
                released.push_back(sender->getTag());
            }
        });
    }
    // Touch each button at the middle of its picture, in design coordinates.
    for (kite::Button* button : {english, korean}) {
        const kite::Size size = button->getContentSize();
        EXPECT_GT(size.width, 300);
        driver_.tap(button->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
    EXPECT_EQ(released, (std::vector<int>{1, 0}));
}

TEST_F(FirstScreens, LoadingScreenHasTheFrameTextAndBar) {
    kite::Node* root = show("images/loading/loading_2.csb");
    ASSERT_NE(root, nullptr);
    kite::Node* frame = root->getChildByName("spriteBG");
    ASSERT_NE(frame, nullptr);
    // The tip picture goes at (348, 222) in the frame: the middle of its window.
    EXPECT_FLOAT_EQ(frame->getContentSize().width, 696);
    EXPECT_FLOAT_EQ(frame->getContentSize().height, 444);
    EXPECT_NE(dynamic_cast<kite::Text*>(root->getChildByName("text")), nullptr);
    kite::Node* barBack = root->getChildByName("spriteBarBG");
    ASSERT_NE(barBack, nullptr);
    auto* bar = dynamic_cast<kite::LoadingBar*>(barBack->getChildByName("loadingBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 0);
    EXPECT_GT(bar->getContentSize().width, 700);
}

TEST_F(FirstScreens, WarningOverlayHasTitleTextAndAWorkingButton) {
    kite::Node* root = show("images/ui/node_warning.csb");
    ASSERT_NE(root, nullptr);
    auto* title = dynamic_cast<kite::Text*>(root->findDescendantByName("textTitle"));
    auto* text = dynamic_cast<kite::Text*>(root->findDescendantByName("text"));
    auto* button = dynamic_cast<kite::Button*>(root->findDescendantByName("button"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(button, nullptr);
    button->setTitleText("OK");
    bool released = false;
    button->addTouchEventListener([&](kite::Widget*, kite::TouchEventType type) {
        released = released || type == kite::TouchEventType::Ended;
    });
    const kite::Size size = button->getContentSize();
    driver_.tap(button->convertToWorldSpace({size.width / 2, size.height / 2}));
    EXPECT_TRUE(released);
}

}  // namespace
