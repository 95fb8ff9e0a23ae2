#pragma once
// A headless engine at one design unit per pixel, with a running scene to put widgets in.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "kite/core/director.hpp"
#include "kite/core/renderer.hpp"
#include "kite/core/scene.hpp"
#include "kite/testing/driver.hpp"

namespace kite::testing {

inline constexpr const char* kKoreanFont = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

#define SKIP_WITHOUT_FONT()                                                  \
    do {                                                                     \
        if (!std::filesystem::exists(kKoreanFont)) {                         \
            GTEST_SKIP() << "fonts-nanum is not installed: " << kKoreanFont; \
        }                                                                    \
    } while (false)

class UiTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 600;

    static DriverOptions options() {
        DriverOptions o;
        o.windowWidth = kWidth;
        o.windowHeight = kHeight;
        o.designWidth = static_cast<float>(kWidth);
        o.designHeight = static_cast<float>(kHeight);
        o.assetRoot = QUIBO_TEST_DATA_DIR "/ui";
        return o;
    }

    void SetUp() override { driver_.runScene(scene_); }

    // Draws the scene and reads it back; false without a renderer.
    bool capture() {
        Renderer* renderer = driver_.app().renderer();
        if (renderer == nullptr) {
            return false;
        }
        renderer->setPixelOffset(driver_.app().view().getViewportOffset());
        driver_.director().drawFrame(false);
        return renderer->readPixels(pixels_);
    }
    // A pixel of the last capture at design coordinates (y up).
    Color4B at(float x, float y) const {
        const int col = static_cast<int>(x);
        const int row = kHeight - 1 - static_cast<int>(y);
        return pixels_[static_cast<std::size_t>(row * kWidth + col)];
    }
    // Pixels of the last capture inside the rectangle that are not black.
    int litPixels(const Rect& r) const {
        int lit = 0;
        for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y) {
            for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) {
                const Color4B c = at(static_cast<float>(x), static_cast<float>(y));
                lit += (c.r + c.g + c.b) > 60 ? 1 : 0;
            }
        }
        return lit;
    }

    Driver driver_{options()};
    Ptr<Scene> scene_ = Scene::create();
    std::vector<Color4B> pixels_;
};

}  // namespace kite::testing
