// The back key across the game's screens.
#include "app/globals.hpp"
#include "app/loading_scene.hpp"
#include "app/placeholder_scenes.hpp"
#include "app/select_language_scene.hpp"
#include "app_fixture.hpp"
#include "kite/core/event.hpp"

namespace quibo {
namespace {

class ScreenKeysTest : public testing::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        writeLanguageScene();
        writeLoadingScene();
        startEngine();
    }
    // Earlier host calls are dropped first, so that hostCalls holds only what this key press
    // causes. The frame between runScene and the key lets the scene take over before it has to
    // answer.
    void pressBackOn(kite::Ptr<kite::Scene> scene) {
        hostCalls.clear();
        driver().runScene(std::move(scene));
        driver().step();
        driver().key(kite::KeyCode::Back);
    }
};

TEST_F(ScreenKeysTest, TheMainScreensAskToLeaveWithTheLocalizedTexts) {
    using Factory = kite::Ptr<kite::Scene> (*)();
    const Factory screens[] = {&TitleScene::createScene, &CartoonScene::createScene,
                               &WorldMapScene::createScene, &GameScene::createScene};
    for (Factory screen : screens) {
        pressBackOn(screen());
        // Comparing the whole vector also proves that one press asks exactly once. The title and
        // the question are joined by a bar.
        EXPECT_EQ(hostCalls, std::vector<std::string>{"exit 알림|종료할까요?"});
    }
}

TEST_F(ScreenKeysTest, OtherKeysDoNothingOnTheMainScreens) {
    hostCalls.clear();
    driver().runScene(TitleScene::createScene());
    driver().key(kite::KeyCode::Enter);
    EXPECT_TRUE(hostCalls.empty());
}

TEST_F(ScreenKeysTest, TheLanguageAndLoadingScreensIgnoreTheBackKey) {
    pressBackOn(SelectLanguageScene::createScene());
    EXPECT_TRUE(hostCalls.empty());
    // An empty list makes the loading screen move on at once, and the screen after it may answer
    // the key. Two names give it something to wait for.
    writeList("data/filenames/worldmap_filename.data", {"never.png", "loaded.png"});
    pressBackOn(LoadingScene::createScene());
    EXPECT_TRUE(hostCalls.empty());
}

}  // namespace
}  // namespace quibo
