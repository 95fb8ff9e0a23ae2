/*
 * Checks the busy indicator and the exit confirmation that HostOverlay puts above the running
 * scene, by sending taps through the engine driver. The scene below counts the touches it
 * receives, so an unchanged count shows that the overlay took the tap. Overlay nodes are found by
 * name under the director's notification node, which is separate from the scene and therefore
 * outlives a scene change.
 */
#include "host_overlay.hpp"

#include "app_fixture.hpp"
#include "exit_confirm.hpp"
#include "kite/core/event.hpp"
#include "kite/ui/label.hpp"

namespace quibo {
namespace {

class HostOverlayTest : public testing::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        startEngine();
        showScene();
    }
    // Can be called again to replace the scene. Each scene gets its own listener, while
    // sceneTouches carries on counting across them.
    void showScene() {
        auto scene = kite::Scene::create();
        auto listener = kite::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](kite::Touch&) {
            ++sceneTouches;
            return true;
        };
        driver().director().getEventDispatcher().addEventListenerWithSceneGraphPriority(
            listener, scene.get());
        driver().runScene(scene);
    }
    // Works only while the overlay part holding the named node is shown. The centre is computed in
    // the node's own space and then converted, so it stays right wherever the node is placed.
    kite::Vec2 centreOf(const char* name) {
        const kite::Node* node =
            driver().director().getNotificationNode()->findDescendantByName(name);
        EXPECT_NE(node, nullptr) << name;
        const kite::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2.0F, size.height / 2.0F});
    }

    HostOverlay overlay;
    int sceneTouches = 0;
};

TEST_F(HostOverlayTest, TheBusyIndicatorTakesEveryTouchUntilHiddenAcrossSceneChanges) {
    overlay.showBusy();
    overlay.showBusy();  // one indicator, however often asked
    EXPECT_TRUE(overlay.isBusyShown());
    driver().tap({600.0F, 1300.0F});
    EXPECT_EQ(sceneTouches, 0);

    // The new scene's listener would count the next tap if the indicator had gone away with the
    // old scene.
    showScene();
    driver().step();
    EXPECT_TRUE(overlay.isBusyShown());
    driver().tap({600.0F, 1300.0F});
    EXPECT_EQ(sceneTouches, 0);

    // One hide is enough after two shows: the requests are not counted.
    overlay.hideBusy();
    EXPECT_FALSE(overlay.isBusyShown());
    driver().tap({600.0F, 1300.0F});
    EXPECT_EQ(sceneTouches, 1);
}

TEST_F(HostOverlayTest, TheExitConfirmationShowsItsTextsAndCancelClosesIt) {
    overlay.showExitConfirm("알림", "종료할까요?");
    ASSERT_TRUE(overlay.isExitConfirmShown());
    kite::Node* root = driver().director().getNotificationNode();
    auto* title = dynamic_cast<kite::Label*>(root->findDescendantByName("title"));
    auto* message = dynamic_cast<kite::Label*>(root->findDescendantByName("message"));
    // The cast gives null for a missing node and for one that is not a label, so this covers both
    // before the texts are read.
    ASSERT_TRUE(title != nullptr && message != nullptr);
    EXPECT_EQ(title->getString(), "알림");
    EXPECT_EQ(message->getString(), "종료할까요?");

    driver().tap({20.0F, 20.0F});  // modal: outside its buttons nothing happens below
    EXPECT_EQ(sceneTouches, 0);
    EXPECT_TRUE(overlay.isExitConfirmShown());

    driver().tap(centreOf(kExitCancelButton));
    EXPECT_FALSE(overlay.isExitConfirmShown());
    EXPECT_FALSE(driver().director().isEnding());
    driver().tap({20.0F, 20.0F});
    EXPECT_EQ(sceneTouches, 1);
}

TEST_F(HostOverlayTest, ConfirmingEndsTheApplication) {
    overlay.showExitConfirm("Notice", "Leave the game?");
    // The point is reused below: a press released elsewhere leaves the dialog open with its button
    // in the same place.
    const kite::Vec2 confirm = centreOf(kExitConfirmButton);
    driver().press(confirm);
    driver().release({20.0F, 20.0F});  // released elsewhere: no choice made
    EXPECT_FALSE(driver().director().isEnding());
    driver().tap(confirm);
    EXPECT_TRUE(driver().director().isEnding());
}

TEST_F(HostOverlayTest, TheConfirmationSitsAboveTheBusyIndicator) {
    overlay.showBusy();
    overlay.showExitConfirm("Notice", "Leave the game?");
    // The indicator is up as well and takes the touches that reach it, so a working cancel button
    // proves the dialog gets them first.
    driver().tap(centreOf(kExitCancelButton));
    EXPECT_FALSE(overlay.isExitConfirmShown());
    EXPECT_TRUE(overlay.isBusyShown());
}

}  // namespace
}  // namespace quibo
