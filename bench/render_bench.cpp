// A frame of 2,000 rotated, scaled, half-transparent 120x120 sprites on a 1200-wide design,
// drawn by the engine (visit + batching + SDL_RenderGeometry + SDL_RenderFlush) and by plain
// SDL code drawing the same quads, on the offscreen OpenGL renderer. Both finish each frame
// with a one-pixel read back so the GPU work is inside the measured time; neither presents.
//
// The plain SDL side computes the same corners each frame and draws all quads with one
// SDL_RenderGeometry call (batched: the best plain SDL can do); BM_RawSdlPerQuad shows the
// cost of one call per quad for comparison.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "kite/core/node.hpp"
#include "kite/core/renderer.hpp"
#include "kite/core/texture.hpp"
#include "kite/gfx/sprite.hpp"

namespace {

// Also sizes the plain SDL buffers: 2,000 sprites need 8,000 vertices and 12,000 indices.
constexpr int kSprites = 2000;
constexpr float kDesignWidth = 1200.0F;
constexpr float kDesignHeight = 2600.0F;
constexpr int kWindowWidth = 600;
constexpr int kWindowHeight = 1300;
// 600 / 1200 gives 0.5 pixels per design unit. The same factor maps the height of 2600 to 1300,
// the window height, so the whole design area fits the window exactly.
constexpr float kScale = kWindowWidth / kDesignWidth;
constexpr float kSide = 120.0F;

// Position is in design units with y pointing up, and rotation is in clockwise degrees. The engine
// sprites and the plain SDL corners are both made from these values, which keeps the two drawings
// comparable.
struct Placement {
    float x;
    float y;
    float scale;
    float rotation;
};

// One SDL window and renderer for the whole run, with the scene both sides draw.
class Stage {
  public:
    // Built on the first call, which each benchmark makes before its timed loop. Later benchmarks
    // reuse the same window, texture and placements.
    static Stage& instance() {
        static Stage stage;
        return stage;
    }

    // The constructor returns early when a step fails, leaving one of these two empty. Check this
    // before using the other accessors, since they dereference the pointers without a test.
    bool ok() const { return renderer_ != nullptr && texture_; }
    kite::Renderer& renderer() { return *renderer_; }
    kite::Node& root() { return *root_; }
    const std::vector<Placement>& placements() const { return placements_; }
    SDL_Texture* sdlTexture() const { return texture_->sdl(); }

    // The pixel value is thrown away; only the wait for the drawing matters. Each kind of frame
    // has to end with this call, or its time would leave out work that the others include. The
    // pitch of 4 is one RGBA pixel.
    void finishFrame() {
        Uint8 pixel[4];
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer_->sdl(), &one, SDL_PIXELFORMAT_RGBA32, pixel, 4);
    }

  private:
    Stage() {
        // SDL consults these hints when it starts video and creates the renderer, so they must be
        // set before both.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            return;
        }
        window_ = SDL_CreateWindow("bench", 0, 0, kWindowWidth, kWindowHeight,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        sdl_ = kite::createBestRenderer(window_);
        if (sdl_ == nullptr) {
            return;
        }
        // Must exist before makeTexture runs, because the texture is created through this
        // renderer.
        renderer_ = std::make_unique<kite::Renderer>(sdl_);
        renderer_->setDesignToPixels(kScale, kDesignHeight);
        texture_ = makeTexture();
        if (!texture_) {
            return;
        }
        // A fixed seed gives the same placements on each run with the same standard library, so
        // timings can be compared between runs.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(0.0F, kDesignWidth);
        std::uniform_real_distribution<float> y(0.0F, kDesignHeight);
        std::uniform_real_distribution<float> scale(0.5F, 1.5F);
        std::uniform_real_distribution<float> angle(0.0F, 360.0F);
        root_ = kite::Node::create();
        for (int i = 0; i < kSprites; ++i) {
            // Braced initialisation evaluates left to right, so the random draws are taken in a
            // fixed order: x, y, scale, angle. Reordering the fields or the calls changes the
            // whole scene.
            const Placement p{x(random), y(random), scale(random), angle(random)};
            placements_.push_back(p);
            auto sprite = kite::Sprite::create(texture_);
            sprite->setPosition(p.x, p.y);
            sprite->setScale(p.scale);
            sprite->setRotation(p.rotation);
            // Has to equal the vertex alpha of 200 in rawCorners, otherwise the two sides would
            // blend different colours.
            sprite->setOpacity(200);
            root_->addChild(sprite);
        }
    }

    // Returns null when the surface or the texture cannot be made, which ok() then reports. The
    // surface is only a staging buffer and is freed here once the texture has been created from
    // it.
    kite::Ptr<kite::Texture> makeTexture() {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
            0, static_cast<int>(kSide), static_cast<int>(kSide), 32, SDL_PIXELFORMAT_RGBA32);
        if (surface == nullptr) {
            return nullptr;
        }
        // A soft-edged disc: real alpha everywhere, as game pieces have.
        auto* pixels = static_cast<Uint8*>(surface->pixels);
        for (int y = 0; y < surface->h; ++y) {
            for (int x = 0; x < surface->w; ++x) {
                const float dx = static_cast<float>(x) - kSide / 2;
                const float dy = static_cast<float>(y) - kSide / 2;
                // Alpha falls linearly from the centre to zero at 60 pixels, half of kSide. Pixel
                // (60, 60) gets 1.0 and is stored as 255; (90, 60) lies 30 away, gets 0.5 and is
                // stored as 127. Corners lie about 85 away and would go negative, so the clamp is
                // needed before the cast to Uint8.
                const float alpha =
                    std::clamp(1.0F - std::sqrt(dx * dx + dy * dy) / 60.0F, 0.0F, 1.0F);
                // Rows are stepped by pitch, in bytes, because SDL may pad them beyond w * 4.
                // RGBA32 means the bytes are in R, G, B, A order on any machine.
                Uint8* p = pixels + y * surface->pitch + x * 4;
                // x reaches 119 at most, so the doubled value peaks at 238 and fits a byte.
                p[0] = static_cast<Uint8>(x * 2);
                p[1] = static_cast<Uint8>(y * 2);
                p[2] = 200;
                p[3] = static_cast<Uint8>(alpha * 255.0F);
            }
        }
        auto texture = kite::Texture::createFromSurface(*renderer_, surface,
                                                        kite::PixelFormat::RGBA8888, "disc");
        SDL_FreeSurface(surface);
        return texture;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<kite::Renderer> renderer_;
    kite::Ptr<kite::Texture> texture_;
    kite::Ptr<kite::Node> root_;
    std::vector<Placement> placements_;
};

void engineFrame(Stage& stage) {
    kite::Renderer& renderer = stage.renderer();
    renderer.beginFrame({0, 0, 0, 255});
    stage.root().visit(renderer, kite::AffineTransform::identity());
    // Submits what the visit has batched; it must come before the read back in finishFrame, or
    // that drawing would miss the frame being timed.
    renderer.flush();
    stage.finishFrame();
}

// The corners of one sprite in pixels, computed the way any SDL program would.
void rawCorners(const Placement& p, SDL_Vertex* out) {
    const float radians = p.rotation * 3.14159265F / 180.0F;
    // Folding the scale into both factors lets one matrix rotate and scale at once. At 90 degrees
    // and scale 1, c is 0 and s is 1, so the corner (-60, -60) moves to (-60, 60): bottom left
    // becomes top left, a clockwise turn.
    const float c = std::cos(radians) * p.scale;
    const float s = std::sin(radians) * p.scale;
    const float half = kSide / 2;
    const float local[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    // The first two corners are the lower ones in y-up space, so they take v = 1, the bottom row
    // of the image. Without this flip the texture would appear upside down.
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        // Clockwise rotation in y-up design space, then to y-down pixels.
        const float dx = local[i][0] * c + local[i][1] * s + p.x;
        const float dy = -local[i][0] * s + local[i][1] * c + p.y;
        // Design point (0, 0) lands on pixel (0, 1300) and (1200, 2600) on (600, 0).
        out[i] = SDL_Vertex{SDL_FPoint{dx * kScale, (kDesignHeight - dy) * kScale},
                            SDL_Color{255, 255, 255, 200}, SDL_FPoint{uv[i][0], uv[i][1]}};
    }
}

// The buffers belong to the caller and clear() keeps their capacity, so after the callers' reserve
// no frame allocates memory for them.
void rawFrame(Stage& stage, std::vector<SDL_Vertex>& vertices, std::vector<int>& indices) {
    SDL_Renderer* sdl = stage.renderer().sdl();
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    // The texture is shared with the engine side, so setting the mode here keeps this frame
    // independent of whatever was left on it.
    SDL_SetTextureBlendMode(stage.sdlTexture(), SDL_BLENDMODE_BLEND);
    vertices.clear();
    indices.clear();
    for (const Placement& p : stage.placements()) {
        // Taken before the resize, so it is the index of this sprite's first new vertex. The third
        // sprite has base 8 and adds 8, 9, 10 and 8, 10, 11: two triangles sharing a diagonal.
        const int base = static_cast<int>(vertices.size());
        vertices.resize(vertices.size() + 4);
        rawCorners(p, &vertices[static_cast<std::size_t>(base)]);
        for (int k : {0, 1, 2, 0, 2, 3}) {
            indices.push_back(base + k);
        }
    }
    SDL_RenderGeometry(sdl, stage.sdlTexture(), vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
    SDL_RenderFlush(sdl);
    stage.finishFrame();
}

void BM_EngineFrame(benchmark::State& state) {
    Stage& stage = Stage::instance();
    if (!stage.ok()) {
        state.SkipWithError("no renderer");
        return;
    }
    for (auto _ : state) {
        engineFrame(stage);
    }
    // Read after the loop, so these describe the final frame rather than a sum. The scene does not
    // change between frames.
    state.counters["draw_calls"] = stage.renderer().drawCallsLastFrame();
    state.counters["quads"] = stage.renderer().quadsLastFrame();
    state.SetLabel(stage.renderer().driverName());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);

void BM_RawSdlBatched(benchmark::State& state) {
    Stage& stage = Stage::instance();
    if (!stage.ok()) {
        state.SkipWithError("no renderer");
        return;
    }
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // Four corners and six indices per sprite, reserved up front so that growing the vectors is
    // not timed.
    vertices.reserve(kSprites * 4);
    indices.reserve(kSprites * 6);
    for (auto _ : state) {
        rawFrame(stage, vertices, indices);
    }
}
BENCHMARK(BM_RawSdlBatched)->Unit(benchmark::kMillisecond);

void BM_RawSdlPerQuad(benchmark::State& state) {
    Stage& stage = Stage::instance();
    if (!stage.ok()) {
        state.SkipWithError("no renderer");
        return;
    }
    SDL_Renderer* sdl = stage.renderer().sdl();
    // Each call passes its own four vertices, so the same indices serve every quad, with no base
    // offset as in rawFrame.
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_SetTextureBlendMode(stage.sdlTexture(), SDL_BLENDMODE_BLEND);
        for (const Placement& p : stage.placements()) {
            SDL_Vertex quad[4];
            rawCorners(p, quad);
            SDL_RenderGeometry(sdl, stage.sdlTexture(), quad, 4, indices, 6);
        }
        SDL_RenderFlush(sdl);
        stage.finishFrame();
    }
}
BENCHMARK(BM_RawSdlPerQuad)->Unit(benchmark::kMillisecond);

// Both sides in one loop, alternating, so they share the same machine state; the ratio is
// engine time over batched plain SDL time.
void BM_EngineVsRawSdl(benchmark::State& state) {
    Stage& stage = Stage::instance();
    if (!stage.ok()) {
        state.SkipWithError("no renderer");
        return;
    }
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    vertices.reserve(kSprites * 4);
    indices.reserve(kSprites * 6);
    using Clock = std::chrono::steady_clock;
    Clock::duration engine{};
    Clock::duration raw{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engineFrame(stage);
        // One reading both ends the engine span and starts the plain SDL span. The read back
        // closing each frame keeps the GPU work of one side from being charged to the other.
        const auto t1 = Clock::now();
        rawFrame(stage, vertices, indices);
        const auto t2 = Clock::now();
        engine += t1 - t0;
        raw += t2 - t1;
    }
    // Both sums cover all iterations, so dividing gives milliseconds per frame. For example, 600
    // ms and 400 ms over 200 frames give 3 ms, 2 ms and a ratio of 1.5. The benchmark's own time
    // column covers both frames together.
    const double frames = static_cast<double>(state.iterations());
    const double engineMs = std::chrono::duration<double, std::milli>(engine).count() / frames;
    const double rawMs = std::chrono::duration<double, std::milli>(raw).count() / frames;
    state.counters["engine_ms"] = engineMs;
    state.counters["raw_sdl_ms"] = rawMs;
    state.counters["ratio"] = rawMs > 0.0 ? engineMs / rawMs : 0.0;
}
BENCHMARK(BM_EngineVsRawSdl)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
