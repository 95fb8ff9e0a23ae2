#include "kite/core/renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "kite/base/log.hpp"
#include "kite/core/texture.hpp"

namespace kite {
namespace {

// Enough for a busy screen in one batch; the buffers grow beyond this if needed.
constexpr std::size_t kInitialQuads = 4096;

SDL_BlendMode sdlBlend(BlendMode blend) {
    switch (blend) {
        case BlendMode::Additive:
            return SDL_BLENDMODE_ADD;
        case BlendMode::None:
            return SDL_BLENDMODE_NONE;
        case BlendMode::Alpha:
            break;
    }
    return SDL_BLENDMODE_BLEND;
}

int driverIndex(const char* name) {
    const int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace

SDL_Renderer* createBestRenderer(SDL_Window* window) {
    if (window == nullptr) {
        log("renderer: no window to draw into");
        return nullptr;
    }
    // SDL batches its own commands only when no driver is named, unless asked to; we name one.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    for (const char* name : {"opengl", "opengles2", "software"}) {
        const int index = driverIndex(name);
        if (index < 0) {
            continue;
        }
        const bool software = std::strcmp(name, "software") == 0;
        const Uint32 flags = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags)) {
            log("renderer: using %s%s", name, software ? " (slow fallback)" : "");
            return renderer;
        }
        log("renderer: %s unavailable: %s", name, SDL_GetError());
    }
    log("renderer: no SDL renderer could be created");
    return nullptr;
}

Renderer::Renderer(SDL_Renderer* sdl) : sdl_(sdl) {
    vertices_.reserve(kInitialQuads * 4);
    indices_.reserve(kInitialQuads * 6);
    clips_.reserve(16);
}

Renderer::~Renderer() = default;

std::string Renderer::driverName() const {
    SDL_RendererInfo info;
    if (sdl_ == nullptr || SDL_GetRendererInfo(sdl_, &info) != 0) {
        return {};
    }
    return info.name;
}

int Renderer::outputWidth() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    return w;
}

int Renderer::outputHeight() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    return h;
}

void Renderer::setDesignToPixels(float scale, float designHeight) {
    scale_ = scale;
    designHeight_ = designHeight;
}

void Renderer::beginFrame(Color4B clear) {
    vertices_.clear();
    indices_.clear();
    batchTexture_ = nullptr;
    drawCalls_ = 0;
    quads_ = 0;
    clips_.clear();
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(sdl_);
}

void Renderer::flush() {
    flushBatch();
    SDL_RenderFlush(sdl_);
    drawCallsLast_ = drawCalls_;
    quadsLast_ = quads_;
}

void Renderer::endFrame() {
    flush();
    SDL_RenderPresent(sdl_);
}

void Renderer::flushBatch() {
    if (indices_.empty()) {
        return;
    }
    SDL_Texture* texture = batchTexture_ != nullptr ? batchTexture_->sdl() : nullptr;
    if (texture != nullptr) {
        SDL_SetTextureBlendMode(texture, sdlBlend(batchBlend_));
    } else {
        SDL_SetRenderDrawBlendMode(sdl_, sdlBlend(batchBlend_));
    }
    if (SDL_RenderGeometry(sdl_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size())) != 0) {
        log("renderer: drawing failed: %s", SDL_GetError());
    }
    ++drawCalls_;
    vertices_.clear();
    indices_.clear();
}

bool Renderer::prepare(const Texture* texture, BlendMode blend, int vertexCount) {
    if (!clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0)) {
        return false;
    }
    // Indices are ints: a batch never grows near their limit.
    constexpr std::size_t kMaxBatchVertices = 1U << 24U;
    if (texture != batchTexture_ || blend != batchBlend_ ||
        vertices_.size() + static_cast<std::size_t>(vertexCount) > kMaxBatchVertices) {
        flushBatch();
        batchTexture_ = texture;
        batchBlend_ = blend;
    }
    return true;
}

void Renderer::pushVertex(Vec2 design, Color4B color, Vec2 uv) {
    const Vec2 pixel = designToPixel(design);
    vertices_.push_back(SDL_Vertex{SDL_FPoint{pixel.x, pixel.y},
                                   SDL_Color{color.r, color.g, color.b, color.a},
                                   SDL_FPoint{uv.x, uv.y}});
}

void Renderer::drawQuad(const Texture* texture, const AffineTransform& transform, const Rect& local,
                        const Rect& uv, Color4B color, BlendMode blend) {
    // Local y grows upwards while texture v grows downwards: the bottom edge takes maxY of uv.
    const Vec2 corners[4] = {{uv.minX(), uv.maxY()},
                             {uv.maxX(), uv.maxY()},
                             {uv.maxX(), uv.minY()},
                             {uv.minX(), uv.minY()}};
    drawQuadCorners(texture, transform, local, corners, color, blend);
}

void Renderer::drawQuadCorners(const Texture* texture, const AffineTransform& transform,
                               const Rect& local, const Vec2 (&uv)[4], Color4B color,
                               BlendMode blend) {
    if (!prepare(texture, blend, 4)) {
        return;
    }
    const int base = static_cast<int>(vertices_.size());
    const Vec2 corners[4] = {{local.minX(), local.minY()},
                             {local.maxX(), local.minY()},
                             {local.maxX(), local.maxY()},
                             {local.minX(), local.maxY()}};
    for (int i = 0; i < 4; ++i) {
        pushVertex(transform.apply(corners[i]), color, uv[i]);
    }
    for (int index : {0, 1, 2, 0, 2, 3}) {
        indices_.push_back(base + index);
    }
    ++quads_;
}

void Renderer::drawQuadColors(const AffineTransform& transform, const Rect& local,
                              const Color4B (&colors)[4], BlendMode blend) {
    if (!prepare(nullptr, blend, 4)) {
        return;
    }
    const int base = static_cast<int>(vertices_.size());
    const Vec2 corners[4] = {{local.minX(), local.minY()},
                             {local.maxX(), local.minY()},
                             {local.maxX(), local.maxY()},
                             {local.minX(), local.maxY()}};
    for (int i = 0; i < 4; ++i) {
        pushVertex(transform.apply(corners[i]), colors[i], Vec2{});
    }
    for (int index : {0, 1, 2, 0, 2, 3}) {
        indices_.push_back(base + index);
    }
    ++quads_;
}

void Renderer::drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                             const int* indices, int indexCount, BlendMode blend) {
    if (vertices == nullptr || indices == nullptr || vertexCount <= 0 || indexCount < 3) {
        return;
    }
    if (!prepare(texture, blend, vertexCount)) {
        return;
    }
    const int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < vertexCount; ++i) {
        pushVertex(vertices[i].position, vertices[i].color, vertices[i].uv);
    }
    // Whole triangles only; an index outside the list would read past the vertices.
    const int usable = indexCount - indexCount % 3;
    for (int i = 0; i < usable; i += 3) {
        const bool valid = std::all_of(indices + i, indices + i + 3,
                                       [&](int v) { return v >= 0 && v < vertexCount; });
        if (valid) {
            for (int k = 0; k < 3; ++k) {
                indices_.push_back(base + indices[i + k]);
            }
        }
    }
}

void Renderer::pushClip(const Rect& designRect) {
    flushBatch();
    const Vec2 a = designToPixel(designRect.origin);
    const Vec2 b = designToPixel({designRect.maxX(), designRect.maxY()});
    PixelRect rect;
    rect.x = static_cast<int>(std::floor(std::min(a.x, b.x)));
    rect.y = static_cast<int>(std::floor(std::min(a.y, b.y)));
    rect.w = static_cast<int>(std::ceil(std::max(a.x, b.x))) - rect.x;
    rect.h = static_cast<int>(std::ceil(std::max(a.y, b.y))) - rect.y;
    if (!clips_.empty()) {
        const PixelRect& outer = clips_.back();
        const int x0 = std::max(rect.x, outer.x);
        const int y0 = std::max(rect.y, outer.y);
        const int x1 = std::min(rect.x + rect.w, outer.x + outer.w);
        const int y1 = std::min(rect.y + rect.h, outer.y + outer.h);
        rect = PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    clips_.push_back(rect);
    applyClip();
}

void Renderer::popClip() {
    if (clips_.empty()) {
        return;
    }
    flushBatch();
    clips_.pop_back();
    applyClip();
}

void Renderer::applyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(sdl_, nullptr);
        return;
    }
    // An empty clip draws nothing; prepare() drops geometry so SDL never sees a 0x0 rect.
    const PixelRect& top = clips_.back();
    if (top.w > 0 && top.h > 0) {
        const SDL_Rect rect{top.x, top.y, top.w, top.h};
        SDL_RenderSetClipRect(sdl_, &rect);
    }
}

bool Renderer::readPixels(std::vector<Color4B>& out) {
    flushBatch();
    const int w = outputWidth();
    const int h = outputHeight();
    if (w <= 0 || h <= 0) {
        return false;
    }
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    static_assert(sizeof(Color4B) == 4);
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), w * 4) != 0) {
        log("renderer: cannot read pixels: %s", SDL_GetError());
        return false;
    }
    return true;
}

bool Renderer::saveScreenshot(const std::string& path) {
    std::vector<Color4B> pixels;
    if (!readPixels(pixels)) {
        return false;
    }
    const int w = outputWidth();
    const int h = outputHeight();
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32),
        &SDL_FreeSurface);
    if (!surface || IMG_SavePNG(surface.get(), path.c_str()) != 0) {
        log("renderer: cannot save screenshot %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace kite
