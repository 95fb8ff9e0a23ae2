/*
 * Records a frame as coloured, optionally textured triangles grouped into batches, compares it
 * with another recording, and plays it back through SDL. Recording starts with reset(), then
 * open() comes before the vertices and indices of a shape, since both go to the last batch.
 * differenceFrom() first checks that two lists line up batch by batch, then compares their
 * triangles and returns a rectangle around the changed ones. replay() clears and draws, over the
 * whole target or just inside such a rectangle. Texture pointers are held without ownership, so
 * the textures must still exist at replay.
 */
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

// With both sides unclipped the rectangles are ignored, so leftover values in them cannot split a
// batch or cause a clip change.
bool sameClip(bool clippedA, const SDL_Rect& a, bool clippedB, const SDL_Rect& b) {
    if (clippedA != clippedB) {
        return false;
    }
    return !clippedA || (a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h);
}

// An edge covers a pixel when it passes the pixel's centre, so positions that round to the
// same whole pixel cover the same pixels. Compared as floats: a NaN never equals.
float wholePixel(float value) {
    // Halves go upwards for negative values too: 10.4 gives 10, 10.5 gives 11 and -0.5 gives 0.
    return std::floor(value + 0.5F);
}

bool sameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

DrawList::DrawList() {
    // A quad takes 4 vertices and 6 indices (two triangles), so this makes room for 16384 vertices
    // and 24576 indices.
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
        // The new vertices are counted before they arrive: 16777212 in the batch plus a quad's 4
        // just fits, and the next quad starts a new batch.
        const bool fits = last.vertexCount + vertexCount <= kMaxBatchVertices;
        // Just the last batch can be continued, because joining an earlier one would change the
        // drawing order. Textures are matched by revision, with 0 standing for untextured.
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
    // Taken before the shape's data is added, so both offsets point at its first vertex and first
    // index.
    batch.firstVertex = static_cast<int>(vertices_.size());
    batch.firstIndex = static_cast<int>(indices_.size());
    batches_.push_back(batch);
}

// Needs an open() since the last reset(): with no batch, back() has nothing to refer to.
void DrawList::addVertex(const SDL_Vertex& vertex) {
    vertices_.push_back(vertex);
    ++batches_.back().vertexCount;
}

// For a quad that follows 8 vertices in the batch the indices run from 8 to 11, so
// openVertexCount() has to be read before its vertices are added.
void DrawList::addIndex(int index) {
    indices_.push_back(index);
    ++batches_.back().indexCount;
}

bool DrawList::sameStructure(const DrawList& shown) const {
    // Vertices are not compared here. Equal counts in each batch also mean equal offsets, which
    // lets vertexLooksLike() use one index for both lists.
    if (clear_ != shown.clear_ || batches_.size() != shown.batches_.size() ||
        indices_ != shown.indices_) {
        return false;
    }
    for (std::size_t i = 0; i < batches_.size(); ++i) {
        const DrawBatch& mine = batches_[i];
        const DrawBatch& theirs = shown.batches_[i];
        if (mine.textureRevision != theirs.textureRevision || mine.blend != theirs.blend ||
            mine.vertexCount != theirs.vertexCount || mine.indexCount != theirs.indexCount ||
            !sameClip(mine.clipped, mine.clip, theirs.clipped, theirs.clip)) {
            return false;
        }
    }
    return true;
}

bool DrawList::vertexLooksLike(const DrawBatch& mine, int index, const DrawBatch& theirs,
                               const DrawList& shown) const {
    // The index is relative to the batch, so each list adds its own first vertex.
    const SDL_Vertex& a = vertices_[static_cast<std::size_t>(mine.firstVertex + index)];
    const SDL_Vertex& b = shown.vertices_[static_cast<std::size_t>(theirs.firstVertex + index)];
    if (wholePixel(a.position.x) != wholePixel(b.position.x) ||
        wholePixel(a.position.y) != wholePixel(b.position.y) || !sameColor(a.color, b.color)) {
        return false;
    }
    // A bar that crops its picture moves its coordinates with its edge: a change of less than
    // a texel shows no more than the edge's sub-pixel move does.
    return mine.texture == nullptr || (wholePixel(a.tex_coord.x * mine.texelsWide) ==
                                           wholePixel(b.tex_coord.x * theirs.texelsWide) &&
                                       wholePixel(a.tex_coord.y * mine.texelsHigh) ==
                                           wholePixel(b.tex_coord.y * theirs.texelsHigh));
}

void DrawList::addChangedTriangles(const DrawBatch& mine, const DrawBatch& theirs,
                                   const DrawList& shown, float (&box)[4]) const {
    const int* triangle = indices_.data() + mine.firstIndex;
    // One or two indices left over after the last full triangle are not read.
    for (int t = 0; t + 2 < mine.indexCount; t += 3) {
        const bool same = vertexLooksLike(mine, triangle[t], theirs, shown) &&
                          vertexLooksLike(mine, triangle[t + 1], theirs, shown) &&
                          vertexLooksLike(mine, triangle[t + 2], theirs, shown);
        if (same) {
            continue;
        }
        // Where it was and where it is now both need drawing.
        for (int k = 0; k < 3; ++k) {
            const auto v = static_cast<std::size_t>(triangle[t + k]);
            for (const SDL_FPoint& p :
                 {vertices_[static_cast<std::size_t>(mine.firstVertex) + v].position,
                  shown.vertices_[static_cast<std::size_t>(theirs.firstVertex) + v].position}) {
                box[0] = std::min(box[0], p.x);
                box[1] = std::min(box[1], p.y);
                box[2] = std::max(box[2], p.x);
                box[3] = std::max(box[3], p.y);
            }
        }
    }
}

DrawList::Difference DrawList::differenceFrom(const DrawList& shown) const {
    Difference difference;
    if (!sameStructure(shown)) {
        difference.everywhere = true;
        return difference;
    }
    // Starts inverted, so the first finite point sets both the minimum and the maximum.
    float box[4] = {HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (std::size_t i = 0; i < batches_.size(); ++i) {
        addChangedTriangles(batches_[i], shown.batches_[i], shown, box);
    }
    if (box[0] > box[2]) {
        return difference;  // nothing changed
    }
    // A NaN position (a degenerate transform) cannot be bounded: draw everything.
    if (!(std::isfinite(box[0]) && std::isfinite(box[1]) && std::isfinite(box[2]) &&
          std::isfinite(box[3]))) {
        difference.everywhere = true;
        return difference;
    }
    // A pixel of margin for the edges' filtering; far-off geometry clamps to a sane range.
    constexpr float kLimit = 1 << 20;
    // Minimums round down and maximums round up before the margin: x from 10.2 to 20.7 gives 9 to
    // 22, a width of 13. The clamp comes first because converting a float outside int's range is
    // undefined.
    const auto x0 = static_cast<int>(std::floor(std::clamp(box[0], -kLimit, kLimit))) - 1;
    const auto y0 = static_cast<int>(std::floor(std::clamp(box[1], -kLimit, kLimit))) - 1;
    const auto x1 = static_cast<int>(std::ceil(std::clamp(box[2], -kLimit, kLimit))) + 1;
    const auto y1 = static_cast<int>(std::ceil(std::clamp(box[3], -kLimit, kLimit))) + 1;
    difference.area = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    return difference;
}

int DrawList::replay(SDL_Renderer* sdl, const SDL_Rect* limit) const {
    // Without blending, the fill below replaces the old pixels even when the clear colour is
    // translucent.
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, clear_.r, clear_.g, clear_.b, clear_.a);
    // Clearing ignores the clip; filling a rectangle does not.
    SDL_RenderSetClipRect(sdl, limit);
    if (limit != nullptr) {
        SDL_RenderFillRect(sdl, limit);
    } else {
        SDL_RenderClear(sdl);
    }
    int calls = 0;
    bool clipped = limit != nullptr;
    SDL_Rect clip = limit != nullptr ? *limit : SDL_Rect{};
    for (const DrawBatch& batch : batches_) {
        if (batch.indexCount == 0) {
            continue;
        }
        // With both clips present the intersection below overwrites `want`: a 100 by 100 clip at
        // (0, 0) and a limit of that size at (50, 50) leave 50 by 50 at (50, 50).
        bool wantClipped = batch.clipped || limit != nullptr;
        SDL_Rect want = batch.clipped ? batch.clip : (limit != nullptr ? *limit : SDL_Rect{});
        if (batch.clipped && limit != nullptr &&
            SDL_IntersectRect(&batch.clip, limit, &want) == SDL_FALSE) {
            continue;  // nothing of it inside the limit
        }
        // The last clip set is remembered, so a run of batches with the same clip needs one SDL
        // call.
        if (!sameClip(clipped, clip, wantClipped, want)) {
            clipped = wantClipped;
            clip = want;
            SDL_RenderSetClipRect(sdl, clipped ? &clip : nullptr);
        }
        // SDL takes the blend mode from the texture for textured geometry and from the renderer
        // otherwise. It is set again for each batch because batches may share a texture but blend
        // differently.
        if (batch.texture != nullptr) {
            SDL_SetTextureBlendMode(batch.texture, sdlBlend(batch.blend));
        } else {
            SDL_SetRenderDrawBlendMode(sdl, sdlBlend(batch.blend));
        }
        // The vertex pointer starts at the batch's own data, which is what makes its relative
        // indices valid.
        if (SDL_RenderGeometry(sdl, batch.texture, vertices_.data() + batch.firstVertex,
                               batch.vertexCount, indices_.data() + batch.firstIndex,
                               batch.indexCount) != 0) {
            log("renderer: drawing failed: %s", SDL_GetError());
        }
        ++calls;
    }
    // Leaves the renderer without a clip, so later drawing is not cut to the last batch.
    if (clipped) {
        SDL_RenderSetClipRect(sdl, nullptr);
    }
    return calls;
}

}  // namespace kite::detail
