// The cartoon scene on pages of its own: touches that finish or advance a step, the hand-over
// to the map's loading screen at the end or on skip, and the files it reads per cartoon and
// language.

#include "story/cartoon_scene.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/app_fixture.hpp"
#include "app/globals.hpp"
#include "app/loading_scene.hpp"
#include "app/scene_flow.hpp"
#include "data/table_writer.hpp"
#include "kite/core/director.hpp"
#include "kite/core/scene.hpp"

namespace quibo::testing {
namespace {

// Drives CartoonScene with simulated touches and counted frames, against page scenes and step
// tables the fixture generates under the test's asset root. A test writes its files first, then
// openCartoon sets the cartoon and language in Globals and runs the scene, and the checks read
// page, step and timeline straight from the layer. How many frames pass before a touch decides
// what it does: during a step it completes the step, after it the cartoon moves on. Leaving shows
// in two places, the event dispatcher that goes off with the touch and the LoadingScene that is
// found one step later.
constexpr kite::Vec2 kPageTouch{600.0F, 1300.0F};

// A stretch of a page's timeline, in frames, that plays between two touches. {0, 40} followed by
// {40, 90} makes the page rest at 40 and again at 90.
struct Step {
    int start;
    int end;
};

// Keeps a counted reference to the cartoon, so its state can still be read after the scene has
// handed over to the loading screen.
class CartoonTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // All files are written before startEngine, including those of the loading screen, which
        // the cartoon needs only once it leaves.
        writeLoadingScene();
        writePng(kSkipButtonPicture);
        writeFile("images/cartoon/touch.csb", R"({"version": 1, "root": {"name": "touch"},
            "timeline": {"duration": 20, "tracks": [{"node": "", "property": "scale",
              "frames": [{"frame": 0, "value": 1.0}, {"frame": 20, "value": 1.2}]}]}})");
        const std::string wav = std::string(QUIBO_TEST_DATA_DIR) + "/audio/click.wav";
        for (const char* music : {kPrologueMusic, kEpilogueMusic}) {
            // copy_file creates no folders and throws if its target exists, so the folder is made
            // first and the two music constants must name different files.
            std::filesystem::create_directories((assets() / music).parent_path());
            std::filesystem::copy_file(wav, assets() / music);
        }
        startEngine();
    }

    // Every page of both cartoons in both languages, named after itself, with a 100-frame
    // timeline; each page's steps as given (pages beyond the list get one step).
    void writePages(const std::vector<std::vector<Step>>& prologueSteps) {
        for (const char* cartoon : {"prologue", "epilogue"}) {
            // The loops write 9 prologue and 11 epilogue pages in two languages, 40 scenes in all,
            // but only one step table per page because both languages share it.
            for (int page = 0; page < cartoonPageCount(cartoon); ++page) {
                for (const char* language : {"kr", "en"}) {
                    const std::string name =
                        std::string(cartoon) + "_" + std::to_string(page) + "_" + language;
                    // The timeline runs to frame 100 while the steps used here end at 20, 40 or
                    // 90, so a page that halts there was stopped by its step and not by running
                    // out of frames. The root carries the page's name, which tells the tests which
                    // file was loaded.
                    writeFile(cartoonPageFile(cartoon, page, language),
                              R"({"version": 1, "root": {"name": ")" + name +
                                  R"(", "children": [{"name": "panel"}]},
                                  "timeline": {"duration": 100, "tracks": [
                                    {"node": "panel", "property": "position", "frames": [
                                      {"frame": 0, "value": [0, 0]},
                                      {"frame": 100, "value": [100, 0]}]}]}})");
                }
                // Only the prologue takes the caller's steps. With one list given, prologue page 0
                // uses it, while pages 1 to 8 and the whole epilogue get {0, 20}.
                const bool listed = std::string(cartoon) == "prologue" &&
                                    page < static_cast<int>(prologueSteps.size());
                writeSteps(cartoonStepFile(cartoon, page),
                           listed ? prologueSteps[static_cast<std::size_t>(page)]
                                  : std::vector<Step>{{0, 20}});
            }
        }
    }
    void writeSteps(const std::string& file, const std::vector<Step>& steps) const {
        // The row count goes in up front and must match the rows that follow, each written in
        // column order: a string, then the two frame numbers.
        TableWriter table({"unused1", "startFrame", "endFrame"}, static_cast<int>(steps.size()));
        for (const Step& step : steps) {
            table.string2("step").i32(step.start).i32(step.end);
        }
        table.save(assets() / file);
    }

    // The cartoon shown as the loading screen shows it, past its entrance.
    CartoonScene& openCartoon(bool prologue, const std::string& language) {
        // Both globals are set before createScene, since they choose which cartoon and which page
        // files the new scene takes.
        Globals::getInstance()->isPrologue = prologue;
        Globals::getInstance()->language = language;
        kite::Ptr<kite::Scene> scene = CartoonScene::createScene();
        // The layer is fetched before the scene is moved into the driver; afterwards the local
        // pointer no longer holds it.
        cartoon_ = kite::Ptr<CartoonScene>(screenLayerOf<CartoonScene>(scene.get()));
        driver().runScene(std::move(scene));
        driver().step();
        return *cartoon_;
    }
    bool dispatchOn() { return driver().director().getEventDispatcher().isEnabled(); }
    // The loading screen the running scene fades to, if any.
    LoadingScene* loadingAfterwards() {
        // Steps once before looking, as the new scene is not looked for in the frame of the touch
        // itself. A null result means no loading screen is running.
        driver().step();
        return screenLayerOf<LoadingScene>(driver().scene());
    }
    void TearDown() override {
        // Lets go of the cartoon before the base fixture tears down, so the test's own reference
        // does not keep the layer alive beyond that.
        cartoon_.reset();
        AppTest::TearDown();
    }

    kite::Ptr<CartoonScene> cartoon_;
};

TEST_F(CartoonTest, PageAndStepFilesAreNamedByCartoonPageAndLanguage) {
    EXPECT_EQ(cartoonPageFile("prologue", 0, "en"), "images/cartoon/prologue_0_en.csb");
    EXPECT_EQ(cartoonPageFile("prologue", 0, "kr"), "images/cartoon/prologue_0_kr.csb");
    EXPECT_EQ(cartoonPageFile("epilogue", 10, "kr"), "images/cartoon/epilogue_10_kr.csb");
    struct Count {
        const char* cartoon;
        int pages;
    };
    for (const Count c : {Count{"prologue", 9}, Count{"epilogue", 11}}) {
        SCOPED_TRACE(c.cartoon);
        EXPECT_EQ(cartoonPageCount(c.cartoon), c.pages);
        const std::string prefix = std::string("data/cartoon/") + c.cartoon + "_";
        // Page indexes count from 0 but step files from 1: prologue page 0 reads prologue_1.data
        // and its last page, 8, reads prologue_9.data.
        EXPECT_EQ(cartoonStepFile(c.cartoon, 0), prefix + "1.data");
        EXPECT_EQ(cartoonStepFile(c.cartoon, c.pages - 1),
                  prefix + std::to_string(c.pages) + ".data");
    }
}

struct OpenCase {
    bool prologue;
    const char* language;
    const char* firstPage;
    int pages;
    const char* music;
};

TEST_F(CartoonTest, OpensEveryPageOfItsCartoonInTheLanguageAndPlaysItsMusic) {
    writePages({});
    const OpenCase cases[] = {
        {true, "en", "prologue_0_en", 9, kPrologueMusic},
        {true, "kr", "prologue_0_kr", 9, kPrologueMusic},
        {false, "kr", "epilogue_0_kr", 11, kEpilogueMusic},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.firstPage);
        audio().clearCalls();
        CartoonScene& cartoon = openCartoon(c.prologue, c.language);
        // A fatal check, because front() on an empty list below would be undefined.
        ASSERT_EQ(static_cast<int>(cartoon.pageNodes.size()), c.pages);
        EXPECT_EQ(cartoon.pageNodes.front()->getName(), c.firstPage);
        ASSERT_TRUE(cartoon.pageNode);
        EXPECT_EQ(cartoon.pageNode, cartoon.pageNodes.front());
        EXPECT_EQ(cartoon.pageNode->getParent(), &cartoon);
        EXPECT_EQ(audio().loadedMusic(), c.music);
        // The hint, the backdrop and the skip button come with the first page.
        EXPECT_TRUE(cartoon.touchHint->isVisible());
        ASSERT_TRUE(cartoon.skipButton);
        EXPECT_EQ(cartoon.skipButton->getParent(), &cartoon);
        EXPECT_NE(cartoon.getChildByName("cartoonBackdrop"), nullptr);
    }
}

TEST_F(CartoonTest, ATouchWhileAStepPlaysFinishesItAndTheNextTouchStartsTheNext) {
    writePages({{{0, 40}, {40, 90}}});
    CartoonScene& cartoon = openCartoon(true, "en");
    ASSERT_TRUE(cartoon.pageTimeline);
    // Five frames into a 40-frame step, the coming touch is sure to land while it still plays.
    driver().stepFrames(5);
    EXPECT_TRUE(cartoon.pageTimeline->isPlaying());
    EXPECT_LT(cartoon.pageTimeline->getCurrentFrame(), 40);

    driver().tap(kPageTouch);
    // The touch jumps to the step's end frame and is used up by that; the step index stays until
    // another touch.
    EXPECT_EQ(cartoon.stepIndex, 0);
    EXPECT_FALSE(cartoon.pageTimeline->isPlaying());
    EXPECT_EQ(cartoon.pageTimeline->getCurrentFrame(), 40);
    driver().stepFrames(10);
    EXPECT_EQ(cartoon.pageTimeline->getCurrentFrame(), 40) << "the finished step stays put";

    driver().tap(kPageTouch);
    EXPECT_EQ(cartoon.stepIndex, 1);
    EXPECT_TRUE(cartoon.pageTimeline->isPlaying());
    EXPECT_GT(cartoon.pageTimeline->getCurrentFrame(), 40);
    // The second step spans 50 frames, from 40 to 90, so 60 leave room for it to stop by itself.
    driver().stepFrames(60);
    EXPECT_FALSE(cartoon.pageTimeline->isPlaying());
    EXPECT_EQ(cartoon.pageTimeline->getCurrentFrame(), 90);
    EXPECT_EQ(cartoon.pageIndex, 0);

    // Past the page's last step the next page comes, and the old one leaves the screen.
    kite::Ptr<kite::Node> firstPage = cartoon.pageNode;
    driver().tap(kPageTouch);
    EXPECT_EQ(cartoon.pageIndex, 1);
    EXPECT_EQ(cartoon.stepIndex, 0);
    // The local pointer keeps the old page alive, so its missing parent can be checked after the
    // cartoon has switched.
    EXPECT_EQ(firstPage->getParent(), nullptr);
    EXPECT_EQ(cartoon.pageNode, cartoon.pageNodes[1]);
    EXPECT_EQ(cartoon.pageNode->getParent(), &cartoon);
}

TEST_F(CartoonTest, OnlyTheTouchAfterTheLastStepLeavesAndTurnsTouchesOff) {
    writePages({});  // every page one step of 20 frames
    CartoonScene& cartoon = openCartoon(false, "en");
    const int pages = cartoonPageCount("epilogue");
    int touches = 0;
    // Ends on the last page, index 10 of 11, after ten touches. The last page's own touch is left
    // for the part below, where leaving is expected.
    while (cartoon.pageIndex < pages - 1) {
        driver().stepFrames(25);  // the step has ended: the touch moves on
        driver().tap(kPageTouch);
        ++touches;
        ASSERT_TRUE(dispatchOn()) << "after touch " << touches;
        ASSERT_EQ(screenLayerOf<LoadingScene>(driver().scene()), nullptr);
        // Stops the loop if touches no longer turn pages; otherwise it could run forever.
        ASSERT_LE(touches, pages);
    }
    EXPECT_EQ(touches, pages - 1);
    driver().stepFrames(25);
    driver().press(kPageTouch);
    driver().release(kPageTouch);
    // Read right after the release and before loadingAfterwards steps, so it shows that touches go
    // off with the touch itself and not with the scene change.
    EXPECT_FALSE(dispatchOn());
    LoadingScene* loading = loadingAfterwards();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->loadingType(), LOADING_WORLDMAP);
}

TEST_F(CartoonTest, SkipOnTheFirstPageLeavesForTheMapAtOnce) {
    writePages({{{0, 40}, {40, 90}}});
    CartoonScene& cartoon = openCartoon(true, "kr");
    ASSERT_TRUE(cartoon.skipButton);
    const kite::Vec2 skip = cartoon.skipButton->getPosition();
    // The button sits in the top-right corner of the screen.
    EXPECT_GT(skip.x, 1000.0F);
    EXPECT_GT(skip.y, 2400.0F);
    // Press and release are separate so that the held button can be examined between them.
    driver().press(skip);
    driver().stepFrames(10);
    EXPECT_FLOAT_EQ(cartoon.skipButton->getScale(), 1.2F);
    // The button keeps its touch: the page's step plays on.
    ASSERT_TRUE(cartoon.pageTimeline);
    // Roughly a quarter of the 40-frame step has passed, so only a touch that reached the page
    // could have stopped it.
    EXPECT_TRUE(cartoon.pageTimeline->isPlaying());
    driver().release(skip);
    EXPECT_FALSE(dispatchOn());
    EXPECT_TRUE(cartoon.pageNodes.empty());
    EXPECT_EQ(cartoon.pageIndex, 0) << "the skip is no page touch";
    LoadingScene* loading = loadingAfterwards();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->loadingType(), LOADING_WORLDMAP);
}

TEST_F(CartoonTest, BrokenPagesAndMissingStepFilesStillLeadToTheEnd) {
    // Only the first prologue page exists; every other page and step file is missing.
    writeFile(cartoonPageFile("prologue", 0, "en"), "{ not json");
    CartoonScene& cartoon = openCartoon(true, "en");
    // A page that cannot be loaded still takes its place in the list, which keeps the page count
    // and the indexes unchanged.
    ASSERT_EQ(cartoon.pageNodes.size(), 9U);
    // Without steps there is nothing to complete, so each touch turns a page with no frames
    // stepped between. Nine touches take the index from 0 to 9, one past the last page.
    for (int touch = 0; touch < 9; ++touch) {
        driver().tap(kPageTouch);
    }
    EXPECT_EQ(cartoon.pageIndex, 9);
    LoadingScene* loading = loadingAfterwards();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->loadingType(), LOADING_WORLDMAP);
}

TEST_F(CartoonTest, TheLauncherPlaysTheEpilogueThroughItsLoadingScreen) {
    writePages({});
    LaunchOptions options;
    options.language = "en";
    options.cartoon = "epilogue";
    launch(std::move(options));
    LoadingScene* loading = screenLayerOf<LoadingScene>(driver().scene());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->loadingType(), LOADING_EPILOGUE);
    CartoonScene* cartoon = nullptr;
    // Waits for the loading screen to hand over, for at most 300 frames, so a hand-over that never
    // comes fails at the check below instead of hanging.
    for (int frame = 0; frame < 300 && cartoon == nullptr; ++frame) {
        driver().step();
        cartoon = screenLayerOf<CartoonScene>(driver().scene());
    }
    ASSERT_NE(cartoon, nullptr);
    EXPECT_EQ(cartoon->cartoonName, "epilogue");
    EXPECT_EQ(cartoon->pageNodes.front()->getName(), "epilogue_0_en");
}

}  // namespace
}  // namespace quibo::testing
