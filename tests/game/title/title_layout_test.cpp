// The title's layout follows the screen's height: the small logo sits at the bottom of what is
// visible, and the panels share one line halfway between it and the title logo.
#include <gtest/gtest.h>

#include "title_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo {
namespace {

using testing::TitleTest;

class TitleLayoutTest : public TitleTest {};

TEST_F(TitleLayoutTest, ThePanelsSitBetweenTheLogosOnShortAndTallScreens) {
    for (int windowHeight : {1300, 1000, 1600}) {
        SCOPED_TRACE(windowHeight);
        startEngine({}, windowHeight);
        TitleScene& scene = openTitle();
        ASSERT_TRUE(stepUntil([&] { return shown(scene.loginSelectNode()); }));
        const kite::Director& director = driver().director();
        const float bottom = director.getVisibleOrigin().y;
        const float top = bottom + director.getVisibleSize().height;
        const kite::Node* vord = findNode(scene.titleNode(), "spriteVORD");
        const kite::Node* logo = findNode(scene.titleNode(), "spriteLogo");
        const kite::Node* background = findNode(scene.titleNode(), "spriteBG_1");
        const float vordTop = vord->convertToWorldSpace({0.0F, vord->getContentSize().height}).y;
        const float logoY = logo->convertToWorldSpaceAR({0.0F, 0.0F}).y;
        EXPECT_NEAR(vord->convertToWorldSpace({0.0F, 0.0F}).y, bottom + 50.0F, 1.0F);
        EXPECT_GE(background->convertToWorldSpace({0.0F, background->getContentSize().height}).y,
                  top - 1.0F);
        for (const kite::Node* panel : {scene.loginSelectNode(), scene.loginNode(),
                                        scene.mainMenuNode(), scene.signUpNode()}) {
            const float y = panel->convertToWorldSpaceAR({0.0F, 0.0F}).y;
            EXPECT_NEAR(y, (vordTop + logoY) / 2.0F, 1.0F);
        }
        // The download panel waits out of sight above the top of the screen.
        const kite::Node* download = scene.downloadPanel();
        EXPECT_GE(download->convertToWorldSpace({0.0F, 0.0F}).y, top - 1.0F);
        PlumoNetwork::destroyInstance();
        restart();
    }
}

}  // namespace
}  // namespace quibo

#endif
