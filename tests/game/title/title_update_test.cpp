// The asset update on the title, against an update server serving a folder: up to date, a new
// version asked for and downloaded, the progress text, retries, and an unreachable manifest.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app_delegate.hpp"
#include "data/game_data.hpp"
#include "kite/ui/loading_bar.hpp"
#include "title_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo {
namespace {

using testing::TitleTest;

// The game's own resources must not hold a file at this path: one test reads it to prove a
// download, another expects it to be missing after a failed one.
constexpr const char* kExtraAsset = "images/title/extra_note.txt";

class TitleUpdateTest : public TitleTest {
  protected:
    // Compares whole lines, so a log line with a changing ending has to be searched by its
    // beginning instead.
    bool loggedLine(std::string_view line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // The popup has no accessor, so it is found among the scene's direct children by the words it
    // shows. Null means it is not up yet, which lets a test wait on it.
    kite::Node* serverErrorPopup(TitleScene& scene) {
        for (const auto& child : scene.getChildren()) {
            if (textOf(child.get(), "text") == text("SERVER_ERROR")) {
                return child.get();
            }
        }
        return nullptr;
    }
};

TEST_F(TitleUpdateTest, UpToDateGoesOnToTheLogInWithoutAsking) {
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(scene.loginSelectNode()); }));
    EXPECT_TRUE(loggedLine("Already updated."));
    EXPECT_FALSE(shown(scene.wifiNode()));
    // The flag stays false here because the question was never put.
    EXPECT_FALSE(scene.isUpdateAccepted());
}

TEST_F(TitleUpdateTest, ANewVersionIsAskedForThenDownloadedAndFoundFirst) {
    publish("901.0", {{kExtraAsset, "downloaded words"}});
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(scene.wifiNode()); }));
    EXPECT_EQ(textOf(scene.wifiNode(), "textTitle"), text("UPDATE"));
    EXPECT_EQ(textOf(scene.wifiNode(), "text"), text("WIFI"));
    EXPECT_FALSE(shown(scene.loginSelectNode()));
    // The flag is already true while the question is on screen, before the button is touched. It
    // marks that the question has been raised.
    EXPECT_TRUE(scene.isUpdateAccepted());

    kite::Node* panel = scene.downloadPanel();
    ASSERT_NE(panel, nullptr);
    // Taken before the tap, as the resting place off the screen. The panel slides down by its own
    // height when the download starts and returns to this height at the end.
    const float hiddenY = panel->getPositionY();
    tap(scene.wifiNode(), "button");
    EXPECT_FALSE(shown(scene.wifiNode()));
    EXPECT_EQ(textOf(panel, "textDownload"), text("DOWNLOADING") + " (0%)");
    driver().advance(0.55);
    EXPECT_FLOAT_EQ(panel->getPositionY(), hiddenY - panel->getContentSize().height);

    ASSERT_TRUE(stepUntil([&] { return shown(scene.loginSelectNode()); }));
    // The plain asset path now leads to the downloaded file, with no mention of the update folder.
    EXPECT_EQ(kite::Files::instance().readText(kExtraAsset), "downloaded words");
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("Update finished.", 0) == 0;
    }));
    driver().advance(0.55);
    EXPECT_FLOAT_EQ(panel->getPositionY(), hiddenY);
}

TEST_F(TitleUpdateTest, TheProgressTextCutsThePercentageAndReadsExtractingAtOneHundred) {
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(scene.loginSelectNode()); }));
    kite::Node* panel = scene.downloadPanel();
    auto* bar = dynamic_cast<kite::LoadingBar*>(findNode(panel, "loadingBar"));
    ASSERT_NE(bar, nullptr);
    struct Step {
        std::string assetId;
        float percent;
        std::string shows;
    };
    // Events are handed straight to the scene, after the title has found itself up to date, so no
    // real download mixes in. 99.6 shows as 99, since rounding would claim 100 too early. The
    // version and manifest files have their own progress, and their 12 and 40 must not pull the
    // shown figure back.
    const Step steps[] = {
        {"images/a.png", 99.6F, text("DOWNLOADING") + " (99%)"},
        {std::string(kite::UpdateEvent::kVersionFileId), 12.0F, text("DOWNLOADING") + " (99%)"},
        {std::string(kite::UpdateEvent::kManifestFileId), 40.0F, text("DOWNLOADING") + " (99%)"},
        {"images/a.png", 100.0F, text("EXTRACTING")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.assetId);
        kite::UpdateEvent event;
        event.code = kite::UpdateCode::Progress;
        event.assetId = step.assetId;
        event.percent = step.percent;
        scene.onUpdateEvent(event);
        EXPECT_EQ(textOf(panel, "textDownload"), step.shows);
    }
    EXPECT_FLOAT_EQ(bar->getPercent(), 100.0F);
    EXPECT_TRUE(loggedLine("Version file: 12.00%"));
}

TEST_F(TitleUpdateTest, ASecondNewVersionEventAfterTheQuestionIsIgnored) {
    publish("901.0", {{kExtraAsset, "downloaded words"}});
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(scene.wifiNode()); }));
    // Hidden by hand, without answering, so that a second question would be seen to reappear.
    scene.wifiNode()->setVisible(false);
    kite::UpdateEvent again;
    again.code = kite::UpdateCode::NewVersionFound;
    scene.onUpdateEvent(again);
    EXPECT_FALSE(shown(scene.wifiNode()));
}

TEST_F(TitleUpdateTest, TheFourthFailureRetriesAndTheFifthStopsAndLetsThePlayerIn) {
    // With a corrupt asset each run fails after asking for the file, so the number of requests
    // equals the number of runs. Failures one to four each start another run and the fifth gives
    // up, which makes five.
    publish("901.0", {{kExtraAsset, "downloaded words"}}, /*corrupt=*/true);
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(scene.wifiNode()); }));
    tap(scene.wifiNode(), "button");
    ASSERT_TRUE(stepUntil([&] { return shown(scene.loginSelectNode()); }));
    const std::string assetPath = std::string("/updates/assets/") + kExtraAsset;
    // The first run and four retries.
    EXPECT_EQ(updates.countRequests(assetPath), 5U);
    EXPECT_TRUE(loggedLine("Reach maximum fail count, exit update process"));
    // Giving up sets the count back to 0, so a later title gets its full number of retries.
    EXPECT_EQ(TitleScene::updateFailureCount(), 0);
    EXPECT_FALSE(kite::Files::instance().exists(kExtraAsset));
}

TEST_F(TitleUpdateTest, TheFailureCountCarriesOverFromAnEarlierTitle) {
    // The count is shared by all titles and must be set before this one opens. From 3, the first
    // failure makes 4 and is retried, the second makes 5 and stops: two requests.
    TitleScene::updateFailureCount() = 3;
    publish("901.0", {{kExtraAsset, "downloaded words"}}, /*corrupt=*/true);
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return shown(scene.wifiNode()); }));
    tap(scene.wifiNode(), "button");
    ASSERT_TRUE(stepUntil([&] { return shown(scene.loginSelectNode()); }));
    EXPECT_EQ(updates.countRequests(std::string("/updates/assets/") + kExtraAsset), 2U);
}

TEST_F(TitleUpdateTest, AnUnreachableManifestShowsTheServerErrorThatEndsTheApplication) {
    // Without a manifest the title cannot tell whether it is up to date. Unlike a failed download,
    // this does not let the player in.
    std::filesystem::remove(updateFolder() / "project.manifest");
    TitleScene& scene = openTitle();
    ASSERT_TRUE(stepUntil([&] { return serverErrorPopup(scene) != nullptr; }));
    EXPECT_TRUE(loggedLine("Fail to download manifest file, update skipped."));
    EXPECT_FALSE(shown(scene.loginSelectNode()));
    tap(serverErrorPopup(scene), "button");
    EXPECT_TRUE(driver().director().isEnding());
}

TEST_F(TitleUpdateTest, DownloadedTextsAreReadFromTheStartOn) {
    // The file is put where an update would have left it, and no title is opened: the texts must
    // already come from there when the application starts. No update has run, so the folders have
    // to be made first.
    const auto plist = userFolder() / kUpdateFolder / "data/localization/en.plist";
    std::filesystem::create_directories(plist.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the application reads it.
    std::ofstream(plist)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>NEWGAME</key><string>Fresh start</string></dict></plist>\n";
    // Declared before the driver, which keeps a pointer to it, so that it is destroyed after the
    // driver.
    AppDelegate delegate({.language = "en", .stage = std::nullopt});
    kite::testing::DriverOptions options;
    options.assetRoot = QUIBO_RESOURCES_DIR;
    kite::testing::Driver run(options, &delegate);
    EXPECT_EQ(GameData::getInstance()->text("NEWGAME"), "Fresh start");
}

}  // namespace
}  // namespace quibo

#endif
