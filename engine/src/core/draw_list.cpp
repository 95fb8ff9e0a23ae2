#include "draw_list.hpp"

#include <algorithm>
#include <cmath>

#include "kite/base/log.hpp"
#include "kite/core/texture.hpp"

namespace kite::detail {
namespace {

// Enough for a busy screen; the buffers grow beyond this if needed and keep their capacity.
constexpr std::size_t kInitialQuads = 4096;
// Indices are ints: a batch never grows near their limit.
constexpr int kMaxBatchVertices = 1 << 24;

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

bool sameClip(bool clippedA, const SDL_Rect& a, bool clippedB, const SDL_Rect& b) {
    if (clippedA != clippedB) {
        return false;
    }
    return !clippedA || (a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h);
}

// An edge covers a pixel when it passes the pixel's centre, so positions that round to the
// same whole pixel cover the same pixels. Compared as floats: a NaN never equals.
float wholePixel(float value) {
    return std::floor(value + 0.5F);
}

bool sameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

DrawList::DrawList() {
    vertices_.reserve(kInitialQuads * 4);
    indices_.reserve(kInitialQuads * 6);
    batches_.reserve(64);
}

void DrawList::reset(Color4B clear) {
    clear_ = clear;
    vertices_.clear();
    indices_.clear();
    batches_.clear();
}

void DrawList::open(const Texture* texture, BlendMode blend, const SDL_Rect* clip,
                    int vertexCount) {
    SDL_Texture* sdl = texture != nullptr ? texture->sdl() : nullptr;
    const std::uint64_t revision = texture != nullptr ? texture->getRevision() : 0;
    if (!batches_.empty()) {
        const DrawBatch& last = batches_.back();
        const bool fits = last.vertexCount + vertexCount <= kMaxBatchVertices;
        if (fits && last.textureRevision == revision && last.blend == blend &&
            sameClip(last.clipped, last.clip, clip != nullptr,
                     clip != nullptr ? *clip : SDL_Rect{})) {
            return;
        }
    }
    DrawBatch batch;
    batch.texture = sdl;
    batch.textureRevision = revision;
    if (texture != nullptr) {
        batch.texelsWide = static_cast<float>(texture->getPixelsWide());
        batch.texelsHigh = static_cast<float>(texture->getPixelsHigh());
    }
    batch.blend = blend;
    batch.clipped = clip != nullptr;
    if (clip != nullptr) {
        batch.clip = *clip;
    }
    batch.firstVertex = static_cast<int>(vertices_.size());
    batch.firstIndex = static_cast<int>(indices_.size());
    batches_.push_back(batch);
}

void DrawList::addVertex(const SDL_Vertex& vertex) {
    vertices_.push_back(vertex);
    ++batches_.back().vertexCount;
}

void DrawList::addIndex(int index) {
    indices_.push_back(index);
    ++batches_.back().indexCount;
}

bool DrawList::looksLike(const DrawList& shown) const {
    if (clear_ != shown.clear_ || batches_.size() != shown.batches_.size() ||
        indices_ != shown.indices_) {
        return false;
    }
    for (std::size_t i = 0; i < batches_.size(); ++i) {
        if (!batchLooksLike(batches_[i], shown.batches_[i], shown)) {
            return false;
        }
    }
    return true;
}

bool DrawList::batchLooksLike(const DrawBatch& mine, const DrawBatch& theirs,
                              const DrawList& shown) const {
    if (mine.textureRevision != theirs.textureRevision || mine.blend != theirs.blend ||
        mine.vertexCount != theirs.vertexCount || mine.indexCount != theirs.indexCount ||
        !sameClip(mine.clipped, mine.clip, theirs.clipped, theirs.clip)) {
        return false;
    }
    const bool textured = mine.texture != nullptr;
    const SDL_Vertex* a = vertices_.data() + mine.firstVertex;
    const SDL_Vertex* b = shown.vertices_.data() + theirs.firstVertex;
    for (int v = 0; v < mine.vertexCount; ++v) {
        if (wholePixel(a[v].position.x) != wholePixel(b[v].position.x) ||
            wholePixel(a[v].position.y) != wholePixel(b[v].position.y) ||
            !sameColor(a[v].color, b[v].color)) {
            return false;
        }
        // A bar that crops its picture moves its coordinates with its edge: a change of less
        // than a texel shows no more than the edge's sub-pixel move does.
        if (textured && (wholePixel(a[v].tex_coord.x * mine.texelsWide) !=
                             wholePixel(b[v].tex_coord.x * theirs.texelsWide) ||
                         wholePixel(a[v].tex_coord.y * mine.texelsHigh) !=
                             wholePixel(b[v].tex_coord.y * theirs.texelsHigh))) {
            return false;
        }
    }
    return true;
}

int DrawList::replay(SDL_Renderer* sdl) const {
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, clear_.r, clear_.g, clear_.b, clear_.a);
    SDL_RenderClear(sdl);
    int calls = 0;
    bool clipped = false;
    SDL_Rect clip{};
    for (const DrawBatch& batch : batches_) {
        if (batch.indexCount == 0) {
            continue;
        }
        if (!sameClip(clipped, clip, batch.clipped, batch.clip)) {
            clipped = batch.clipped;
            clip = batch.clip;
            SDL_RenderSetClipRect(sdl, clipped ? &clip : nullptr);
        }
        if (batch.texture != nullptr) {
            SDL_SetTextureBlendMode(batch.texture, sdlBlend(batch.blend));
        } else {
            SDL_SetRenderDrawBlendMode(sdl, sdlBlend(batch.blend));
        }
        if (SDL_RenderGeometry(sdl, batch.texture, vertices_.data() + batch.firstVertex,
                               batch.vertexCount, indices_.data() + batch.firstIndex,
                               batch.indexCount) != 0) {
            log("renderer: drawing failed: %s", SDL_GetError());
        }
        ++calls;
    }
    if (clipped) {
        SDL_RenderSetClipRect(sdl, nullptr);
    }
    return calls;
}

}  // namespace kite::detail
