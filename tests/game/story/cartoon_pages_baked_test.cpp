// The baked cartoon pages: every page of both cartoons in both languages loads with all it
// asks for, is preloaded by its cartoon's loading screen, holds its steps inside its
// timeline, and keeps each of its words inside the balloon it stands in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/loading_scene.hpp"
#include "data/data_set.hpp"
#include "kite/core/scene.hpp"
#include "kite/files/files.hpp"
#include "kite/files/missing_assets.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "kite/testing/driver.hpp"
#include "kite/ui/image_view.hpp"
#include "kite/ui/label.hpp"
#include "kite/ui/text.hpp"
#include "story/cartoon_data.hpp"
#include "story/cartoon_scene.hpp"

namespace quibo {
namespace {

using nlohmann::json;

const char* const kCartoons[] = {"prologue", "epilogue"};
const char* const kLanguages[] = {"kr", "en"};

// Runs the engine on the real baked asset tree instead of made-up files, with an empty scene for
// the pages to be hung in.
class CartoonPagesBaked : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::is_directory(QUIBO_RESOURCES_DIR))
            << "no baked asset tree at " << QUIBO_RESOURCES_DIR;
        kite::testing::DriverOptions options;
        options.assetRoot = QUIBO_RESOURCES_DIR;
        driver_ = std::make_unique<kite::testing::Driver>(options);
        scene_ = kite::Scene::create();
        driver_->runScene(scene_);
        // The list of missing assets is shared by the whole process, so it is emptied after the
        // start; what it holds later was asked for by the test itself.
        kite::missing_assets::clear();
    }
    void TearDown() override {
        // The scene goes first, while the driver that ran it still exists.
        scene_.reset();
        driver_.reset();
    }

    std::unique_ptr<kite::testing::Driver> driver_;
    kite::Ptr<kite::Scene> scene_;
};

std::filesystem::path baked(const std::string& name) {
    return std::filesystem::path(QUIBO_RESOURCES_DIR) / name;
}

// Every picture a scene file names, in its own tree.
void collectPictures(const json& node, std::set<std::string>& pictures) {
    // Walks the raw JSON and not the loaded nodes, so a picture is found by its name even if it
    // failed to load. An object gives its own picture keys and then its children; an array passes
    // on each entry, and other values end the walk.
    if (node.is_object()) {
        for (const char* key : {"picture", "normal", "pressed", "backgroundPicture"}) {
            if (node.contains(key) && node[key].is_string()) {
                pictures.insert(node[key].get<std::string>());
            }
        }
        if (node.contains("children")) {
            collectPictures(node["children"], pictures);
        }
    } else if (node.is_array()) {
        for (const json& child : node) {
            collectPictures(child, pictures);
        }
    }
}

std::set<std::string> preloadList(const std::string& cartoon, const std::string& language) {
    std::set<std::string> paths;
    // Any name other than prologue picks the epilogue's list.
    const std::string file =
        loadingListFile(cartoon == "prologue" ? LOADING_PROLOGUE : LOADING_EPILOGUE, language);
    kite::Ptr<DataSet> set = DataSet::open(file);
    // ASSERT cannot be used in a function that returns a value, so a missing list is reported here
    // and the null check in the loop then yields an empty set.
    EXPECT_TRUE(set) << file;
    for (int row = 0; set && row < set->rowCount(); ++row) {
        paths.insert(set->readString2());
    }
    return paths;
}

// A rectangle of `node`'s own space, in world space.
kite::Rect worldBox(const kite::Node& node, kite::Rect local) {
    // Converts two opposite corners and sorts them, so a mirrored node still gives a positive
    // size: corners landing at x 300 and x 100 become a box from 100 with width 200.
    const kite::Vec2 a = node.convertToWorldSpace(local.origin);
    const kite::Vec2 b = node.convertToWorldSpace({local.maxX(), local.maxY()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void forEachText(kite::Node& node, const std::function<void(kite::Text&)>& visit) {
    // Visits a node before its children, and goes on below a text as well, since texts can have
    // children too.
    if (auto* text = dynamic_cast<kite::Text*>(&node)) {
        visit(*text);
    }
    for (const kite::Ptr<kite::Node>& child : node.getChildren()) {
        forEachText(*child, visit);
    }
}

// Its lines fill no more than its wrapping area, and the area stays on the picture under it.
void expectTextFits(kite::Text& text) {
    SCOPED_TRACE(text.getName() + ": " + text.getString());
    // A failed ASSERT leaves this function only, so the remaining texts of the page are still
    // checked.
    kite::Label* label = text.getLabel();
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->hasFont());
    const kite::Size area = label->getDimensions();
    // A width of 0 would mean that the label does not wrap, and the comparisons below would have
    // no area to hold the words to.
    ASSERT_GT(area.width, 0.0F) << "a page's words wrap in an area";
    EXPECT_LE(label->getTextSize().width, area.width);
    EXPECT_LE(label->getTextSize().height, area.height);
    auto* picture = dynamic_cast<kite::ImageView*>(text.getParent());
    if (picture == nullptr) {
        return;  // a word standing on the panel itself
    }
    const kite::Size size = picture->getContentSize();
    const kite::Rect room = worldBox(*picture, {0.0F, 0.0F, size.width, size.height});
    const kite::Rect on =
        worldBox(text, {0.0F, 0.0F, text.getContentSize().width, text.getContentSize().height});
    EXPECT_GE(on.minX(), room.minX());
    EXPECT_LE(on.maxX(), room.maxX());
    EXPECT_GE(on.minY(), room.minY());
    EXPECT_LE(on.maxY(), room.maxY());
}

TEST_F(CartoonPagesBaked, EveryPageLoadsIsPreloadedAndKeepsItsWordsInTheirBalloons) {
    for (const std::string cartoon : kCartoons) {
        for (const std::string language : kLanguages) {
            const std::set<std::string> preloaded = preloadList(cartoon, language);
            for (int page = 0; page < cartoonPageCount(cartoon); ++page) {
                const std::string file = cartoonPageFile(cartoon, page, language);
                SCOPED_TRACE(file);
                kite::Ptr<kite::Node> root = kite::SceneReader::load(file);
                ASSERT_TRUE(root);
                // The page hangs in the running scene while its texts are measured, and is taken
                // out again so that pages do not pile up.
                scene_->addChild(root);
                forEachText(*root, expectTextFits);
                root->removeFromParent();

                // The same file is read a second time as plain JSON, to compare the pictures it
                // names with the list its loading screen loads.
                std::ifstream in(baked(file));
                const json source = json::parse(in);
                std::set<std::string> pictures;
                collectPictures(source["root"], pictures);
                for (const std::string& picture : pictures) {
                    EXPECT_TRUE(preloaded.contains(picture)) << picture << " is not preloaded";
                }
            }
        }
    }
    // Checked once, after every page has loaded. The message is built only on failure, so front()
    // is not called on an empty list.
    EXPECT_TRUE(kite::missing_assets::names().empty())
        << "missing: " << kite::missing_assets::names().front();
}

// Steps must cover the timeline without a gap or overlap. With 90 frames, steps 0 to 40 and 40 to
// 90 pass, while 0 to 40 and 45 to 90 fail at the second start. The step file is shared by both
// languages, so both timelines must have the same length.
TEST_F(CartoonPagesBaked, EveryStepLiesInsideItsPagesTimelineInOrder) {
    for (const std::string cartoon : kCartoons) {
        for (int page = 0; page < cartoonPageCount(cartoon); ++page) {
            std::vector<kite::Ptr<CartoonData>> steps;
            loadCartoonSteps(cartoonStepFile(cartoon, page), steps);
            SCOPED_TRACE(cartoonStepFile(cartoon, page));
            ASSERT_FALSE(steps.empty());
            for (const std::string language : kLanguages) {
                kite::Ptr<kite::Timeline> timeline =
                    kite::SceneReader::loadTimeline(cartoonPageFile(cartoon, page, language));
                ASSERT_TRUE(timeline) << language;
                // Zero also makes the first step begin at the first frame.
                int previousEnd = 0;
                for (const kite::Ptr<CartoonData>& step : steps) {
                    EXPECT_EQ(step->startFrame, previousEnd) << "steps follow each other";
                    EXPECT_LT(step->startFrame, step->endFrame);
                    EXPECT_LE(step->endFrame, timeline->getDurationInFrames());
                    previousEnd = step->endFrame;
                }
                EXPECT_EQ(previousEnd, timeline->getDurationInFrames())
                    << "the last step ends the page";
            }
        }
        // No step file beyond the cartoon's pages.
        EXPECT_FALSE(
            std::filesystem::exists(baked(cartoonStepFile(cartoon, cartoonPageCount(cartoon)))));
    }
}

TEST_F(CartoonPagesBaked, TheHintTheSkipButtonAndTheMusicAreBaked) {
    for (const char* file : {kTouchHintFile, kSkipButtonPicture, kPrologueMusic, kEpilogueMusic}) {
        EXPECT_TRUE(std::filesystem::exists(baked(file))) << file;
    }
    // The hint must also load as a timeline, which its mere existence would not show.
    EXPECT_TRUE(kite::SceneReader::loadTimeline(kTouchHintFile));
}

}  // namespace
}  // namespace quibo
