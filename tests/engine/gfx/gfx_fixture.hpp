#pragma once
// A real SDL renderer on the offscreen video driver, a design space of 200x200 units drawn
// one unit per pixel, the test pictures as the asset root, and the engine log captured.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kite/base/log.hpp"
#include "kite/base/main_thread.hpp"
#include "kite/core/node.hpp"
#include "kite/core/renderer.hpp"
#include "kite/files/files.hpp"
#include "kite/gfx/sprite_frame_cache.hpp"
#include "kite/gfx/texture_cache.hpp"

namespace kite::testing {

inline constexpr int kSide = 200;

class GfxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ =
            SDL_CreateWindow("gfx", 0, 0, kSide, kSide, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        sdl_ = createBestRenderer(window_);
        ASSERT_NE(sdl_, nullptr);
        renderer_ = std::make_unique<Renderer>(sdl_);
        renderer_->setDesignToPixels(1.0F, static_cast<float>(kSide));
        Files::instance().setAssetRoot(QUIBO_TEST_DATA_DIR "/gfx");
        previousSink_ = setLogSink([this](std::string_view line) {
            std::lock_guard lock(logMutex_);
            logLines_.emplace_back(line);
        });
        cache_ = std::make_unique<TextureCache>(*renderer_);
        MainThreadQueue::instance().clear();
    }

    void TearDown() override {
        MainThreadQueue::instance().clear();
        SpriteFrameCache::instance().removeAll();
        cache_.reset();
        setLogSink(previousSink_);
        renderer_.reset();
        if (sdl_ != nullptr) {
            SDL_DestroyRenderer(sdl_);
        }
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Draws one frame of `root` on black and reads it back.
    void render(Node& root, Color4B clear = {0, 0, 0, 255}) {
        renderer_->beginFrame(clear);
        root.visit(*renderer_, AffineTransform::identity());
        renderer_->flush();
        ASSERT_TRUE(renderer_->readPixels(pixels_));
    }

    // The pixel under a design point (y up), as read by the last render().
    Color4B at(float x, float y) const {
        const int px = static_cast<int>(x);
        const int py = kSide - 1 - static_cast<int>(y);
        return pixels_.at(static_cast<std::size_t>(py * kSide + px));
    }

    std::vector<std::string> logLines() {
        std::lock_guard lock(logMutex_);
        return logLines_;
    }
    int countLogLinesWith(const std::string& text) {
        int n = 0;
        for (const auto& line : logLines()) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<TextureCache> cache_;
    std::vector<Color4B> pixels_;

  private:
    LogSink previousSink_;
    std::mutex logMutex_;
    std::vector<std::string> logLines_;
};

inline constexpr Color4B kRed{255, 0, 0, 255};
inline constexpr Color4B kGreen{0, 255, 0, 255};
inline constexpr Color4B kBlue{0, 0, 255, 255};
inline constexpr Color4B kWhite{255, 255, 255, 255};
inline constexpr Color4B kBlack{0, 0, 0, 255};

// Exact colours are compared with a little slack for filtering and blending rounding.
inline bool near(Color4B a, Color4B b, int slack = 3) {
    auto close = [slack](int x, int y) { return std::abs(x - y) <= slack; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

}  // namespace kite::testing

namespace kite {
inline std::ostream& operator<<(std::ostream& os, Color4B c) {
    return os << "rgba(" << static_cast<int>(c.r) << "," << static_cast<int>(c.g) << ","
              << static_cast<int>(c.b) << "," << static_cast<int>(c.a) << ")";
}
}  // namespace kite
