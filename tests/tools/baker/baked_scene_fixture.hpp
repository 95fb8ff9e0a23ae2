#pragma once
// Scene files of the baked tree shown in a running scene of the headless driver, as the game
// shows them, so tests can look at their nodes and at every picture they ask for.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kite/core/scene.hpp"
#include "kite/gfx/texture_cache.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "kite/testing/driver.hpp"

namespace quibo::testing {

// Where a scene file's root stands in the scene.
struct Placement {
    kite::Vec2 position{600.0F, 1300.0F};  // the design's centre
    bool centred = false;                  // anchor the root at its middle
};

class BakedSceneTest : public ::testing::Test {
  protected:
    static kite::testing::DriverOptions bakedOptions() {
        kite::testing::DriverOptions o;
        o.assetRoot = QUIBO_RESOURCES_DIR;
        return o;
    }

    // The scene file's root in a new running scene, stepped once; null (and a failure) when
    // the file does not load.
    kite::Node* show(const std::string& file, Placement placement = {}) {
        kite::Ptr<kite::Node> root = kite::SceneReader::load(file);
        EXPECT_TRUE(root) << file;
        if (!root) {
            return nullptr;
        }
        auto scene = kite::Scene::create();
        if (placement.centred) {
            root->setAnchorPoint({0.5F, 0.5F});
        }
        root->setPosition(placement.position);
        scene->addChild(root);
        driver_.runScene(scene);
        driver_.step();
        return root.get();
    }

    // Like show, and the frame is drawn so every picture is looked up: none may be missing.
    kite::Node* showComplete(const std::string& file, Placement placement = {}) {
        kite::TextureCache::getInstance()->clearFailedLookups();
        kite::Node* root = show(file, placement);
        if (root == nullptr) {
            return nullptr;
        }
        const std::filesystem::path shot =
            std::filesystem::temp_directory_path() /
            ("quibo_baked_scene_" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(driver_.screenshot(shot.string()));
        std::filesystem::remove(shot);
        EXPECT_EQ(kite::TextureCache::getInstance()->failedLookups(), std::vector<std::string>{})
            << file;
        return root;
    }

    kite::testing::Driver driver_{bakedOptions()};
};

}  // namespace quibo::testing
