/*
 * Composes one picture from the parsed options and writes it through a headless driver. Everything
 * hangs on a single layer: the backdrop, an optional base scene, the viewed scene, then the board,
 * with z orders deciding what covers what. The driver is created first because the visible size
 * and origin come from its director. Each failing step fills in the error and returns early, so
 * `ok` turns true only after the screenshot is written.
 */
#include "render.hpp"

#include "board_preview.hpp"
#include "kite/core/director.hpp"
#include "kite/core/scene.hpp"
#include "kite/gfx/texture_cache.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "kite/testing/driver.hpp"
#include "stage_counters.hpp"

namespace quibo::viewer {

namespace {

constexpr float kDesignWidth = 1200.0F;
constexpr int kPopupZ = 100;

kite::testing::DriverOptions driverOptions(const ViewerOptions& options) {
    kite::testing::DriverOptions driver;
    driver.windowWidth = options.width;
    driver.windowHeight = options.height;
    driver.designWidth = kDesignWidth;
    // Gives the design area the window's proportions: 600 x 1300 pixels become 1200 x 2600 units.
    // The width must not be zero, which the option parser ensures by its minimum of 16.
    driver.designHeight =
        kDesignWidth * static_cast<float>(options.height) / static_cast<float>(options.width);
    driver.assetRoot = options.assets;
    driver.seed = static_cast<std::uint32_t>(options.seed);
    return driver;
}

// Holds the timeline at the asked frame; a frame past the end is an error, since a picture
// of the wrong moment would pass review unnoticed.
bool holdFrame(const kite::SceneReader::Loaded& loaded, int frame, RenderResult& result) {
    // Stored before any check, so the duration is reported even when no frame was asked for or the
    // frame is refused.
    result.frames = loaded.timeline ? loaded.timeline->getDurationInFrames() : 0;
    if (frame < 0) {
        return true;
    }
    if (!loaded.timeline) {
        result.error = "the scene file has no timeline to show frame " + std::to_string(frame);
        return false;
    }
    // The duration itself is a valid frame: a timeline of 60 accepts 0 to 60.
    if (frame > result.frames) {
        result.error = "frame " + std::to_string(frame) + " lies past the timeline's last frame " +
                       std::to_string(result.frames);
        return false;
    }
    loaded.timeline->gotoFrameAndPause(frame);
    return true;
}

// A scene file's root at the centre of the visible area, as the game places a screen.
kite::SceneReader::Loaded placeScene(kite::Node& layer, const std::string& name, kite::Size screen,
                                     kite::Vec2 origin, int z) {
    kite::SceneReader::Loaded loaded = kite::SceneReader::loadWithTimeline(name);
    // A failed load adds nothing to the layer and is handed back with its null root, which the
    // caller has to test.
    if (loaded.root) {
        loaded.root->setAnchorPoint({0.5F, 0.5F});
        loaded.root->setPosition({origin.x + screen.width * 0.5F, origin.y + screen.height * 0.5F});
        layer.addChild(loaded.root, z);
    }
    return loaded;
}

bool addBoard(kite::Node& layer, const ViewerOptions& options, kite::Size screen,
              RenderResult& result) {
    const BoardShapeRead shape = loadBoardShape(options.board);
    if (!shape.shape) {
        result.error = shape.error;
        return false;
    }
    return addStageBoard(layer, {options.land, options.seed}, *shape.shape, screen, result.error);
}

}  // namespace

RenderResult renderScene(const ViewerOptions& options) {
    RenderResult result;
    kite::testing::Driver driver(driverOptions(options));
    // Emptied before the first sprite is made, so that the list copied at the end names this
    // render's missing pictures and not those of an earlier one.
    kite::TextureCache::getInstance()->clearFailedLookups();
    kite::Director& director = driver.director();
    const kite::Size screen = director.getVisibleSize();
    const kite::Vec2 origin = director.getVisibleOrigin();

    auto scene = kite::Scene::create();
    auto layer = kite::Layer::create();
    scene->addChild(layer);
    // Land alone decides this, as the parser refuses a land without a board.
    const bool stage = options.land >= 0;
    // Goes in ahead of the scenes because the backdrop shares z 0 with them and has to lie
    // beneath.
    if (stage) {
        addStageBackdrop(*layer, {options.land, options.seed}, screen, origin);
    }
    kite::SceneReader::Loaded base;
    if (!options.base.empty()) {
        base = placeScene(*layer, options.base, screen, origin, 0);
        if (!base.root) {
            layer->removeAllChildren(true);
            result.error = options.base + " cannot be loaded (see the log line above)";
            return result;
        }
    }
    // Over the board and every stage effect, as popups are.
    const int z = options.base.empty() ? 0 : kPopupZ;
    // Without a base this scene is the stage itself, at z 0 below the board's 6 to 8. With one,
    // the base takes that place and this scene moves to 100, above the board.
    kite::SceneReader::Loaded loaded = placeScene(*layer, options.scene, screen, origin, z);
    if (!loaded.root) {
        layer->removeAllChildren(true);
        result.error = options.scene + " cannot be loaded (see the log line above)";
        return result;
    }
    if (stage) {
        // The counters belong to the stage's panels, so they go on the lower scene when there is
        // one and not on the popup.
        addSampleCounters(options.base.empty() ? *loaded.root : *base.root);
    }
    // The frame is checked first, so a bad frame number is reported before any board file is read.
    // It applies to the viewed scene; the base's timeline is left as loaded.
    if (!holdFrame(loaded, options.frame, result) ||
        (stage && !addBoard(*layer, options, screen, result))) {
        // The timelines keep their roots with the action manager until cleaned up.
        layer->removeAllChildren(true);
        return result;
    }
    // The scene has to be running and stepped once before the screenshot is taken.
    driver.runScene(scene);
    driver.step();
    if (!driver.screenshot(options.out)) {
        result.error = "cannot write " + options.out;
        return result;
    }
    result.missingAssets = kite::TextureCache::getInstance()->failedLookups();
    result.ok = true;
    return result;
}

}  // namespace quibo::viewer
