/*
 * Shows the connection error overlay over a small scene on the bare engine, without the game's own
 * screens. A full-screen layer below it counts the touches that get through, and the tests look at
 * the overlay's texts, its button and its listeners. Releasing the button ends the director.
 */
#include "app/internet_error_layer.hpp"

#include "app_fixture.hpp"
#include "kite/core/event.hpp"
#include "kite/ui/text.hpp"

namespace quibo {
namespace {

class InternetErrorTest : public testing::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        writeWarningScene();
        startEngine();
        driver().runScene(kite::Scene::create());
        screen_ = kite::Layer::create();
        driver().scene()->addChild(screen_);
        auto listener = kite::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](kite::Touch&) {
            // Returning true claims the touch, which is needed for onTouchEnded to follow. One tap
            // therefore adds two to the count.
            ++sceneTouches;
            return true;
        };
        listener->onTouchEnded = [this](kite::Touch&) { ++sceneTouches; };
        driver().director().getEventDispatcher().addEventListenerWithSceneGraphPriority(
            listener, screen_.get());
    }
    // The layer must contain a node named "button", since the result of the search is used
    // unchecked.
    kite::Vec2 buttonOf(const InternetErrorLayer* layer) const {
        return worldPosition(layer->findDescendantByName("button"));
    }

    kite::Ptr<kite::Layer> screen_;
    int sceneTouches = 0;
};

TEST_F(InternetErrorTest, ShowsTheLocalizedWarningAndLetsTheSceneBelowBeTouched) {
    InternetErrorLayer* overlay = InternetErrorLayer::addToRunningScene();
    ASSERT_NE(overlay, nullptr);
    auto* title = dynamic_cast<kite::Text*>(overlay->findDescendantByName("textTitle"));
    auto* text = dynamic_cast<kite::Text*>(overlay->findDescendantByName("text"));
    ASSERT_TRUE(title != nullptr && text != nullptr);
    EXPECT_EQ(title->getString(), "알림");
    EXPECT_EQ(text->getString(), "연결 오류");

    driver().tap({100.0F, 100.0F});  // away from the button
    // Press and release both arrived, so the overlay does not swallow touches that miss its
    // button.
    EXPECT_EQ(sceneTouches, 2);
    EXPECT_FALSE(driver().director().isEnding());
}

TEST_F(InternetErrorTest, ASecondFailureAddsNoSecondShadeAndTheButtonStillEnds) {
    kite::Ptr<InternetErrorLayer> first(InternetErrorLayer::addToRunningScene());
    kite::Ptr<InternetErrorLayer> second(InternetErrorLayer::addToRunningScene());
    ASSERT_TRUE(first);
    // The second call hands back the overlay already on the scene instead of adding another.
    EXPECT_EQ(second, first);
    int overlays = 0;
    for (const auto& child : driver().scene()->getChildren()) {
        overlays += dynamic_cast<InternetErrorLayer*>(child.get()) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(overlays, 1);

    const kite::Vec2 at = buttonOf(first.get());
    // Pressing alone must not end the game; the step in between gives a wrong early end the chance
    // to show.
    driver().press(at);
    driver().step();
    EXPECT_FALSE(driver().director().isEnding());
    driver().release(at);
    EXPECT_TRUE(driver().director().isEnding());
}

TEST_F(InternetErrorTest, ItsListenerLeavesWithIt) {
    // Already includes the listener from SetUp, so the overlay's own share is the difference.
    const std::size_t before = driver().director().getEventDispatcher().listenerCount();
    kite::Ptr<InternetErrorLayer> overlay(InternetErrorLayer::addToRunningScene());
    EXPECT_GT(driver().director().getEventDispatcher().listenerCount(), before);
    // The Ptr still keeps the overlay alive here, so its listener has to go because it left the
    // scene, not because it was destroyed.
    overlay->removeFromParent();
    EXPECT_EQ(driver().director().getEventDispatcher().listenerCount(), before);
}

}  // namespace
}  // namespace quibo
