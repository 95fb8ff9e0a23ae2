// A session the server has ended in the middle of a stage, against the server as it runs by
// default: the game goes back to the title's way in, never to the overlay that ends it. A
// player whose automatic log-in still holds is logged in again without being asked; one whose
// stored token no longer works gets the log-in choice.
#include <gtest/gtest.h>

#include <string>

#include "app/internet_error_layer.hpp"
#include "data/game_data.hpp"
#include "net/plumo_network.hpp"
#include "stage/game_scene.hpp"
#include "title_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo {
namespace {

using testing::TitleTest;

class TitleSessionTest : public TitleTest {
  protected:
    TitleSessionTest() : TitleTest({"--trusted-network", "off"}) {}

    // Logs the stored account in through the title and opens the first stage, as the map
    // would after Start.
    void logInAndEnterAStage() {
        const nlohmann::json account = signUpOnServer("mina", "pw12", "하늘바다");
        startEngine();
        Globals* globals = Globals::getInstance();
        globals->saveID("mina");
        globals->saveAutoLogin(true);
        globals->saveAutoLoginToken(account.value("AUTOLOGIN_TOKEN", ""));
        TitleScene& scene = openTitle();
        ASSERT_TRUE(stepUntil([&] { return shown(scene.mainMenuNode()); }));
        ASSERT_TRUE(settle());
        firstSession = PlumoNetwork::getInstance()->sessionToken();
        ASSERT_FALSE(firstSession.empty());
        GameData* data = GameData::getInstance();
        data->nowStage = 0;
        data->nowLand = 0;
        data->findStageData();
        driver().runScene(GameScene::createScene());
        driver().step();
        stage = GameScene::fromScene(driver().scene());
        ASSERT_NE(stage, nullptr);
    }
    // The server forgets the session: a month passes without a request.
    void endTheSession() {
        ASSERT_EQ(server.call("/test/advance_clock?seconds=" + std::to_string(31 * 86400)).status,
                  200);
    }
    int overlays() {
        int count = 0;
        for (const auto& child : driver().scene()->getChildren()) {
            count += dynamic_cast<InternetErrorLayer*>(child.get()) != nullptr ? 1 : 0;
        }
        return count;
    }
    TitleScene* titleShown() { return screenLayerOf<TitleScene>(driver().scene()); }

    std::string firstSession;
    GameScene* stage = nullptr;
};

TEST_F(TitleSessionTest, AnEndedSessionMidStageLogsTheAutomaticPlayerInAgain) {
    logInAndEnterAStage();
    endTheSession();
    ASSERT_TRUE(stage->doUseItem("item_arrow"));  // the stage tells the server of an item
    ASSERT_TRUE(stepUntil([&] {
        TitleScene* title = titleShown();
        return title != nullptr && shown(title->mainMenuNode());
    }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(overlays(), 0);
    EXPECT_FALSE(shown(titleShown()->loginSelectNode()));
    const std::string session = PlumoNetwork::getInstance()->sessionToken();
    EXPECT_FALSE(session.empty());
    EXPECT_NE(session, firstSession);
    EXPECT_EQ(GameData::getInstance()->nickname, "하늘바다") << "the same account";
    EXPECT_EQ(server.callAs("/plus_bulb/?id=mina", session).status, 200);
}

TEST_F(TitleSessionTest, AnEndedSessionWithAStaleTokenOffersTheLogInChoice) {
    logInAndEnterAStage();
    // Logged in with the password on another device: this device's token stops working.
    ASSERT_TRUE(server.call("/login/?id=mina&passwd=pw12").body.value("SUCCESS", false));
    endTheSession();
    ASSERT_TRUE(stage->doUseItem("item_arrow"));
    ASSERT_TRUE(stepUntil([&] {
        TitleScene* title = titleShown();
        return title != nullptr && shown(title->loginSelectNode());
    }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(overlays(), 0);
    EXPECT_FALSE(shown(titleShown()->mainMenuNode()));
    EXPECT_TRUE(PlumoNetwork::getInstance()->sessionToken().empty());
}

}  // namespace
}  // namespace quibo

#endif
