/*
 * Records each frame's geometry in a draw list and repaints only what differs from the frame last
 * presented. A frame runs from beginFrame through the quad, triangle and clip calls to endFrame,
 * which skips an unchanged frame, repaints the changed area of a canvas texture, or draws
 * everything when no canvas can be used. Positions arrive in design units and are stored as
 * pixels. backBufferHoldsRecording_ ties drawing to reading back: while it is false, readPixels
 * has to replay the recording first.
 */
#include "kite/core/renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "draw_list.hpp"
#include "kite/base/log.hpp"
#include "kite/core/texture.hpp"

namespace kite {
namespace {

// SDL_CreateRenderer takes a driver by index, and the indices depend on how SDL was built, so the
// name is looked up each time. Gives -1 when this SDL has no such driver.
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

// Tries the drivers in order of preference and returns the first renderer that can be created.
// Null means there was no window or that no driver worked.
SDL_Renderer* createBestRenderer(SDL_Window* window) {
    if (window == nullptr) {
        log("renderer: no window to draw into");
        return nullptr;
    }
    // SDL batches its own commands only when no driver is named, unless asked to; we name one.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    for (const char* name : {"opengl", "opengles2", "software"}) {
        const int index = driverIndex(name);
        // SDL reads an index of -1 as "pick any driver", so a missing one must not reach
        // SDL_CreateRenderer.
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

Renderer::Renderer(SDL_Renderer* sdl)
    : sdl_(sdl),
      recording_(std::make_unique<detail::DrawList>()),
      presented_(std::make_unique<detail::DrawList>()) {
    clips_.reserve(16);
}

// Only the canvas is released; sdl_ is left to its owner. SDL frees a renderer's textures along
// with it, so sdl_ must still be alive here.
Renderer::~Renderer() {
    dropCanvas();
}

void Renderer::dropCanvas() {
    if (canvas_ != nullptr) {
        SDL_DestroyTexture(canvas_);
        canvas_ = nullptr;
    }
}

std::string Renderer::driverName() const {
    SDL_RendererInfo info;
    if (sdl_ == nullptr || SDL_GetRendererInfo(sdl_, &info) != 0) {
        return {};
    }
    return info.name;
}

// Both sizes start at 0, so a failed query reads as an empty output, which drawIntoCanvas and
// readPixels turn away.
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

// Conversion happens as vertices and clips are added, so those already recorded keep the pixels of
// the old scale.
void Renderer::setDesignToPixels(float scale, float designHeight) {
    scale_ = scale;
    designHeight_ = designHeight;
}

void Renderer::beginFrame(Color4B clear) {
    recording_->reset(clear);
    backBufferHoldsRecording_ = false;
    quads_ = 0;
    // A clip left without its popClip must not cut into the next frame.
    clips_.clear();
}

void Renderer::draw() {
    // Remembers how many textures had been destroyed at this point; readPixels compares the count
    // before it replays the same recording.
    destroyedAtRecording_ = Texture::destroyedCount();
    drawCallsLast_ = recording_->replay(sdl_);
    quadsLast_ = quads_;
    backBufferHoldsRecording_ = true;
}

// With batching on, SDL may hold the replayed commands back; this hands them to the driver without
// presenting.
void Renderer::flush() {
    draw();
    SDL_RenderFlush(sdl_);
}

// Returns true when a frame was presented and false when nothing had changed, in which case the
// window keeps its picture and presented_ stays as it was.
bool Renderer::endFrame() {
    // Taken before the early return too, because readPixels may replay this recording even if the
    // frame is skipped.
    destroyedAtRecording_ = Texture::destroyedCount();
    detail::DrawList::Difference difference;
    difference.everywhere = true;
    if (!forceNext_ && hasPresented_) {
        difference = recording_->differenceFrom(*presented_);
        if (difference.none()) {
            ++framesSkipped_;
            drawCallsLast_ = 0;
            quadsLast_ = quads_;
            return false;
        }
    }
    if (!drawIntoCanvas(difference.everywhere ? nullptr : &difference.area)) {
        // An earlier flush may already have drawn this same recording, and then it need not be
        // replayed.
        if (!backBufferHoldsRecording_) {
            draw();
        }
        pixelsDrawnLast_ = static_cast<long long>(outputWidth()) * outputHeight();
    }
    SDL_RenderPresent(sdl_);
    // SDL leaves the back buffer undefined after presenting, so it can't be read or reused from
    // here on.
    backBufferHoldsRecording_ = false;
    // Compared against until a frame differs, so a slow move adds up to a whole pixel.
    *presented_ = *recording_;
    hasPresented_ = true;
    forceNext_ = false;
    ++framesPresented_;
    return true;
}

// The canvas keeps its pixels between frames, so only the changed area is replayed into it before
// the whole canvas is copied to the back buffer. A null area means everything. On false the caller
// has to draw the frame itself.
bool Renderer::drawIntoCanvas(const SDL_Rect* area) {
    if (canvasFailed_ || SDL_RenderTargetSupported(sdl_) == SDL_FALSE) {
        return false;
    }
    const int w = outputWidth();
    const int h = outputHeight();
    if (w <= 0 || h <= 0) {
        return false;  // nothing to keep (a window shrunk to nothing)
    }
    if (canvas_ == nullptr || w != canvasWidth_ || h != canvasHeight_) {
        dropCanvas();
        canvas_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (canvas_ == nullptr) {
            log("renderer: no canvas (%s); every frame is drawn whole", SDL_GetError());
            canvasFailed_ = true;
            return false;
        }
        // The copy must replace the back buffer's pixels; blending would mix in whatever they
        // held.
        SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
        canvasWidth_ = w;
        canvasHeight_ = h;
        area = nullptr;  // a new canvas holds nothing yet
    }
    SDL_Rect limit{};
    if (area != nullptr) {
        const SDL_Rect whole{0, 0, w, h};
        // The change may reach past the window. In an 800x600 canvas, an area at (-10, 20) of
        // 50x40 is cut to (0, 20) and 40x40, so 1600 pixels count as drawn. With no overlap the
        // size is set to zero explicitly.
        if (SDL_IntersectRect(area, &whole, &limit) == SDL_FALSE) {
            limit = SDL_Rect{0, 0, 0, 0};
        }
    }
    if (SDL_SetRenderTarget(sdl_, canvas_) != 0) {
        log("renderer: cannot draw into the canvas (%s); every frame is drawn whole",
            SDL_GetError());
        canvasFailed_ = true;
        dropCanvas();
        return false;
    }
    if (area == nullptr || limit.w > 0) {
        destroyedAtRecording_ = Texture::destroyedCount();
        drawCallsLast_ = recording_->replay(sdl_, area != nullptr ? &limit : nullptr);
        quadsLast_ = quads_;
    } else {
        drawCallsLast_ = 0;  // changed only outside the window
    }
    SDL_SetRenderTarget(sdl_, nullptr);
    // A clip rectangle still in force would cut the copy of the canvas.
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_RenderCopy(sdl_, canvas_, nullptr, nullptr);
    pixelsDrawnLast_ =
        area == nullptr ? static_cast<long long>(w) * h : static_cast<long long>(limit.w) * limit.h;
    return true;
}

// Makes endFrame present even if the recording is unchanged, and clears the back buffer flag so
// that a picture drawn earlier is not reused.
void Renderer::forceNextFrame() {
    forceNext_ = true;
    backBufferHoldsRecording_ = false;
}

// Opens the draw list for vertices with this texture, blend mode and the innermost clip. It has to
// come before openVertexCount and the push calls; on false the caller must add nothing.
bool Renderer::prepare(const Texture* texture, BlendMode blend, int vertexCount) {
    if (clips_.empty()) {
        recording_->open(texture, blend, nullptr, vertexCount);
    } else {
        const PixelRect& top = clips_.back();
        // Nothing can show through an empty clip, so the geometry is not recorded at all.
        if (top.w <= 0 || top.h <= 0) {
            return false;
        }
        const SDL_Rect clip{top.x, top.y, top.w, top.h};
        recording_->open(texture, blend, &clip, vertexCount);
    }
    backBufferHoldsRecording_ = false;
    return true;
}

void Renderer::pushVertex(Vec2 design, Color4B color, Vec2 uv) {
    const Vec2 pixel = designToPixel(design);
    recording_->addVertex(SDL_Vertex{SDL_FPoint{pixel.x, pixel.y},
                                     SDL_Color{color.r, color.g, color.b, color.a},
                                     SDL_FPoint{uv.x, uv.y}});
}

void Renderer::pushIndex(int index) {
    recording_->addIndex(index);
}

// The uv corners go bottom left, bottom right, top right, top left, matching the order in which
// drawQuadCorners lists the local ones.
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
    // Blending a picture without transparency at full opacity changes nothing but the cost.
    if (blend == BlendMode::Alpha && color.a == 255 && texture != nullptr && texture->isOpaque()) {
        blend = BlendMode::None;
    }
    if (!prepare(texture, blend, 4)) {
        return;
    }
    // Read after prepare and before the first push, since indices count from the start of the open
    // vertices. If 8 are there already, the quad's indices are 8, 9, 10, 8, 10, 11.
    const int base = recording_->openVertexCount();
    const Vec2 corners[4] = {{local.minX(), local.minY()},
                             {local.maxX(), local.minY()},
                             {local.maxX(), local.maxY()},
                             {local.minX(), local.maxY()}};
    for (int i = 0; i < 4; ++i) {
        pushVertex(transform.apply(corners[i]), color, uv[i]);
    }
    for (int index : {0, 1, 2, 0, 2, 3}) {
        pushIndex(base + index);
    }
    ++quads_;
}

// Untextured quad with one color per corner, counted from the bottom left through bottom right and
// top right to top left.
void Renderer::drawQuadColors(const AffineTransform& transform, const Rect& local,
                              const Color4B (&colors)[4], BlendMode blend) {
    if (!prepare(nullptr, blend, 4)) {
        return;
    }
    const int base = recording_->openVertexCount();
    const Vec2 corners[4] = {{local.minX(), local.minY()},
                             {local.maxX(), local.minY()},
                             {local.maxX(), local.maxY()},
                             {local.minX(), local.maxY()}};
    for (int i = 0; i < 4; ++i) {
        pushVertex(transform.apply(corners[i]), colors[i], Vec2{});
    }
    for (int index : {0, 1, 2, 0, 2, 3}) {
        pushIndex(base + index);
    }
    ++quads_;
}

// Positions are design units with no transform applied. Missing arrays or fewer than three indices
// draw nothing, and quads_ is not raised.
void Renderer::drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                             const int* indices, int indexCount, BlendMode blend) {
    if (vertices == nullptr || indices == nullptr || vertexCount <= 0 || indexCount < 3) {
        return;
    }
    if (!prepare(texture, blend, vertexCount)) {
        return;
    }
    const int base = recording_->openVertexCount();
    for (int i = 0; i < vertexCount; ++i) {
        pushVertex(vertices[i].position, vertices[i].color, vertices[i].uv);
    }
    // Whole triangles only; an index outside the list would read past the vertices.
    const int usable = indexCount - indexCount % 3;
    for (int i = 0; i < usable; i += 3) {
        // Indices are checked against the caller's own list before base is added. A bad one drops
        // only its triangle; of 8 indices, the last two are ignored.
        const bool valid = std::all_of(indices + i, indices + i + 3,
                                       [&](int v) { return v >= 0 && v < vertexCount; });
        if (valid) {
            for (int k = 0; k < 3; ++k) {
                pushIndex(base + indices[i + k]);
            }
        }
    }
}

void Renderer::pushClip(const Rect& designRect) {
    const Vec2 a = designToPixel(designRect.origin);
    const Vec2 b = designToPixel({designRect.maxX(), designRect.maxY()});
    PixelRect rect;
    // Edges round outwards so that partly covered pixels stay visible: 10.4 to 20.2 gives x 10 and
    // width 11. Taking min and max keeps the size positive whichever way the axes run.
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
        // Each stored clip is already cut by those outside it, so checking the top one is enough.
        // An outer span of 0 to 50 and an inner one of 60 to 80 give width 0, which is still
        // pushed so that popClip calls match.
        rect = PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    clips_.push_back(rect);
}

void Renderer::popClip() {
    if (clips_.empty()) {
        return;
    }
    clips_.pop_back();
}

// Reads the current recording as it would look on screen, whether or not it was presented,
// replaying it if needed. On success, out holds width times height colors, row by row.
bool Renderer::readPixels(std::vector<Color4B>& out) {
    if (!backBufferHoldsRecording_) {
        // The recording names textures by their SDL handles, which must still be alive.
        if (Texture::destroyedCount() != destroyedAtRecording_) {
            log("renderer: a texture went away since the last frame; draw one before reading");
            return false;
        }
        flush();
    }
    const int w = outputWidth();
    const int h = outputHeight();
    if (w <= 0 || h <= 0) {
        return false;
    }
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    static_assert(sizeof(Color4B) == 4);
    // RGBA32 means red, green, blue, alpha in memory order on any byte order, and rows are packed
    // at four bytes a pixel.
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), w * 4) != 0) {
        log("renderer: cannot read pixels: %s", SDL_GetError());
        return false;
    }
    return true;
}

// Reads the canvas without replaying anything, so destroyed textures don't matter. It uses the
// canvas's own size, as the window may have changed since, and fails when there is no canvas.
bool Renderer::readPresentedPixels(std::vector<Color4B>& out) {
    if (canvas_ == nullptr || SDL_SetRenderTarget(sdl_, canvas_) != 0) {
        return false;
    }
    out.resize(static_cast<std::size_t>(canvasWidth_) * static_cast<std::size_t>(canvasHeight_));
    const bool read = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(),
                                           canvasWidth_ * 4) == 0;
    SDL_SetRenderTarget(sdl_, nullptr);
    backBufferHoldsRecording_ = false;
    return read;
}

bool Renderer::saveScreenshot(const std::string& path) {
    std::vector<Color4B> pixels;
    if (!readPixels(pixels)) {
        return false;
    }
    const int w = outputWidth();
    const int h = outputHeight();
    // The surface borrows the memory of pixels instead of copying it. Being declared later, it is
    // freed first.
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
