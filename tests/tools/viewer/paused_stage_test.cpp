// The stage's pause popup, drawn over the darkened stage on the baked tree, looks the way the
// viewer draws its scene file alone: the shade under it darkens the stage, not the popup.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "kite/audio/audio_engine.hpp"
#include "kite/files/files.hpp"
#include "kite/testing/driver.hpp"
#include "kite/ui/button.hpp"
#include "kite/ui/text.hpp"
#include "render.hpp"
#include "stage/game_scene.hpp"
#include "temp_dir.hpp"

namespace quibo::viewer {
namespace {

constexpr int kWidth = 600;  // window pixels; the design is 1200 units wide
constexpr int kHeight = 1300;
// 600 pixels over 1200 units. At the same scale 1300 pixels make the 2600 units of height that
// pixelsOf turns the y axis with, so these numbers must change together.
constexpr float kPixelsPerUnit = 0.5F;

// An RGBA picture read back from a PNG.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // A file that cannot be loaded gives a picture of width 0, which the test catches by checking
    // the width.
    static Picture read(const std::string& png) {
        Picture out;
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> loaded(IMG_Load(png.c_str()),
                                                                    SDL_FreeSurface);
        if (!loaded) {
            return out;
        }
        // A PNG may load in another pixel layout; after this each pixel is four bytes in the order
        // red, green, blue, alpha.
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> converted(
            SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
        out.width = converted->w;
        out.height = converted->h;
        // Copied row by row because a surface's pitch can be larger than width * 4, and the
        // padding must not get into rgba.
        for (int y = 0; y < out.height; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(converted->pixels) +
                              static_cast<std::ptrdiff_t>(y) * converted->pitch;
            out.rgba.insert(out.rgba.end(), row, row + static_cast<std::ptrdiff_t>(out.width) * 4);
        }
        return out;
    }
    // The largest difference of one colour channel between the two pictures at (x, y).
    int differenceAt(const Picture& other, int x, int y) const {
        // The index comes from this picture's width and is used on both, so the two must be
        // equally large and (x, y) inside them. At width 600 the point (10, 2) starts at byte
        // 4840. Alpha is left out of the comparison.
        const auto at = static_cast<std::size_t>((y * width + x) * 4);
        int most = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            most = std::max(most, std::abs(rgba[at + c] - other.rgba[at + c]));
        }
        return most;
    }
};

// A design rectangle in window pixels, y from the top.
struct PixelBox {
    int left, top, right, bottom;
    bool holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Turns the y axis over, as design units count from the bottom. A box from (100, 200) to (300,
// 600) with grow 0 becomes left 50, top 1000, right 150, bottom 1200. grow is in design units, and
// a negative one shrinks the box.
PixelBox pixelsOf(kite::Rect world, float grow) {
    const auto px = [](float v) { return static_cast<int>(std::lround(v * kPixelsPerUnit)); };
    return {px(world.minX() - grow), px(2600.0F - world.maxY() - grow), px(world.maxX() + grow),
            px(2600.0F - world.minY() + grow)};
}

// Built from two opposite corners, so it takes in scaling and, through min and abs, mirroring, but
// it fits only nodes that are not rotated.
kite::Rect worldBox(const kite::Node& node, kite::Size size) {
    const kite::Vec2 a = node.convertToWorldSpace({0.0F, 0.0F});
    const kite::Vec2 b = node.convertToWorldSpace({size.width, size.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

class PausedStage : public ::testing::Test {
  protected:
    void SetUp() override {
        kite::Files::instance().setAssetRoot(QUIBO_RESOURCES_DIR);
        kite::Files::instance().setSearchPaths({});
        // Saved data goes to the temporary directory, so a run neither reads nor changes a
        // player's files.
        kite::Files::instance().setWritablePath((dir_.path() / "user").string());
        kite::AudioEngine::installNullInstance();
    }
    void TearDown() override {
        // The scene goes first, while the driver and the shared game data it was built with still
        // exist.
        scene_.reset();
        driver_.reset();
        GameData::destroyInstance();
        Globals::destroyInstance();
        kite::AudioEngine::shutdownInstance();
    }

    // A cleared stage (no tutorial), paused by a tap on its button, the popup fully open.
    GameScene* pauseStage(int stage) {
        kite::testing::DriverOptions options;
        options.windowWidth = kWidth;
        options.windowHeight = kHeight;
        options.assetRoot = QUIBO_RESOURCES_DIR;
        driver_ = std::make_unique<kite::testing::Driver>(options);
        Globals::getInstance()->language = "en";
        GameData* data = GameData::getInstance();
        data->clearedStages = kStageCount;
        data->nowStage = stage;
        data->nowLand = stage / 10;
        // Comes after nowStage and nowLand are set and before the scene is created from them.
        // Stage 6 gives land 0.
        data->findStageData();
        scene_ = GameScene::createScene();
        GameScene* game = GameScene::fromScene(scene_.get());
        if (game == nullptr) {
            return nullptr;
        }
        driver_->runScene(scene_);
        // Waits for at most 600 frames. A stage that never becomes idle is still tapped, and the
        // test's check of paused then reports it.
        for (int frame = 0; frame < 600 && game->gameState != STATE_IDLE; ++frame) {
            driver_->step();
        }
        driver_->tap(game->pauseButton->convertToWorldSpaceAR({0.0F, 0.0F}));
        driver_->advance(1.0);
        return game;
    }

    quibo::test::TempDir dir_;
    std::unique_ptr<kite::testing::Driver> driver_;
    kite::Ptr<kite::Scene> scene_;
};

TEST_F(PausedStage, PopupLooksAsTheViewerDrawsItsSceneFile) {
    ViewerOptions view;
    view.scene = "images/ui/popup_pause.csb";
    view.assets = QUIBO_RESOURCES_DIR;
    view.out = (dir_.path() / "viewer.png").string();
    view.width = kWidth;
    view.height = kHeight;
    const RenderResult drawn = renderScene(view);
    ASSERT_TRUE(drawn.ok) << drawn.error;

    GameScene* game = pauseStage(6);
    ASSERT_NE(game, nullptr);
    // Shows that the tap reached the pause button; without it the comparison could run on a stage
    // that still plays.
    ASSERT_TRUE(game->paused);
    kite::Node* popup = game->findDescendantByName("popupPause");
    ASSERT_NE(popup, nullptr);
    kite::Node* panel = popup->findDescendantByName("spriteBG");
    ASSERT_NE(panel, nullptr);
    const std::string shot = (dir_.path() / "game.png").string();
    ASSERT_TRUE(driver_->screenshot(shot));

    // The texts are the game's own (the file holds stand-ins), so their places are left out.
    std::vector<PixelBox> texts;
    const auto addText = [&texts](kite::Label* label) {
        if (label != nullptr) {
            // The margin of 16 units, 8 pixels, also covers glyph edges that reach past the
            // label's box.
            texts.push_back(pixelsOf(worldBox(*label, label->getContentSize()), 16.0F));
        }
    };
    if (auto* title = dynamic_cast<kite::Text*>(popup->findDescendantByName("textTitle"))) {
        addText(title->getLabel());
    }
    for (const char* name : {"buttonContinue", "buttonExit"}) {
        if (auto* button = dynamic_cast<kite::Button*>(popup->findDescendantByName(name))) {
            addText(button->getTitleLabel());
        }
    }
    // Inside the panel's rim, where the popup covers the stage fully.
    const PixelBox inner = pixelsOf(worldBox(*panel, panel->getContentSize()), -40.0F);
    const Picture viewer = Picture::read(view.out);
    const Picture stage = Picture::read(shot);
    ASSERT_EQ(viewer.width, kWidth);
    ASSERT_EQ(stage.width, kWidth);
    int compared = 0;
    int different = 0;
    for (int y = inner.top; y < inner.bottom; ++y) {
        for (int x = inner.left; x < inner.right; ++x) {
            if (std::any_of(texts.begin(), texts.end(),
                            [x, y](const PixelBox& box) { return box.holds(x, y); })) {
                continue;
            }
            ++compared;
            // A pixel counts as different once a colour channel is more than 24 of 255 away, which
            // leaves room for small differences in blending and smoothing.
            different += stage.differenceAt(viewer, x, y) > 24 ? 1 : 0;
        }
    }
    // Keeps the test from passing on an empty or tiny area, for instance when the text boxes cover
    // nearly the whole panel.
    ASSERT_GT(compared, 20000);
    // Less than one pixel in a hundred may differ: with 50000 compared, at most 499.
    EXPECT_LT(different, compared / 100)
        << different << " of " << compared << " pixels differ from the viewer's picture";
}

}  // namespace
}  // namespace quibo::viewer
