#pragma once
// A headless engine stepped at 1/60 s with the scene test data as its assets, the installed
// Korean font on the search path, and the engine log captured.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "kite/base/log.hpp"
#include "kite/core/scene.hpp"
#include "kite/files/files.hpp"
#include "kite/gfx/sprite_frame_cache.hpp"
#include "kite/testing/driver.hpp"

namespace kite::testing {

class SceneFileTest : public ::testing::Test {
  protected:
    SceneFileTest() {
        previous_ = setLogSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
        Files::instance().setSearchPaths({"/usr/share/fonts/truetype/nanum"});
        driver_.runScene(Scene::create());
    }
    ~SceneFileTest() override {
        SpriteFrameCache::instance().removeAll();
        Files::instance().setSearchPaths({});
        setLogSink(previous_);
    }

    static DriverOptions options() {
        DriverOptions o;
        o.assetRoot = QUIBO_TEST_DATA_DIR "/scenes";
        return o;
    }

    int countLogged(const std::string& text) {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& line : lines_) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    Driver driver_{options()};

  private:
    LogSink previous_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace kite::testing
