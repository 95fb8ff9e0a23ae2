#pragma once
// One frame's drawing as the renderer recorded it: the clear colour and batches of triangles,
// each with its texture, blending and clip. The renderer keeps the list it last presented, so
// a frame that would look the same on screen is neither drawn nor presented again.

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "kite/base/math.hpp"
#include "kite/core/renderer.hpp"

namespace kite {

class Texture;

namespace detail {

struct DrawBatch {
    SDL_Texture* texture = nullptr;  // null: untextured; never dereferenced when comparing
    std::uint64_t textureRevision = 0;
    float texelsWide = 0.0F;  // the texture's pixels, to compare coordinates in texels
    float texelsHigh = 0.0F;
    BlendMode blend = BlendMode::Alpha;
    bool clipped = false;
    SDL_Rect clip{};
    int firstVertex = 0;
    int vertexCount = 0;
    int firstIndex = 0;
    int indexCount = 0;
};

class DrawList {
  public:
    DrawList();

    void reset(Color4B clear);
    Color4B clearColor() const { return clear_; }

    // Makes the open batch the one for this texture, blending and clip (a new batch when
    // any differs or the batch would grow too big) before `vertexCount` more vertices.
    void open(const Texture* texture, BlendMode blend, const SDL_Rect* clip, int vertexCount);
    // Vertices of the open batch so far: the base for the indices that follow.
    int openVertexCount() const { return batches_.empty() ? 0 : batches_.back().vertexCount; }
    void addVertex(const SDL_Vertex& vertex);
    // An index relative to the open batch's first vertex.
    void addIndex(int index);

    // How the picture of this list differs from the one `shown` gave. Lists of the same
    // clear colour, batches, blending, clips and indices differ only where a triangle has a
    // vertex that differs: a position in another whole output pixel, another colour, or
    // texture coordinates in another whole texel. Otherwise they differ everywhere.
    struct Difference {
        bool everywhere = false;
        SDL_Rect area{};  // in output pixels, with a pixel of margin; empty: the same picture
        bool none() const { return !everywhere && (area.w <= 0 || area.h <= 0); }
    };
    Difference differenceFrom(const DrawList& shown) const;
    bool looksLike(const DrawList& shown) const { return differenceFrom(shown).none(); }

    // Draws every batch into the SDL renderer's target after clearing it, or only inside
    // `limit` (which is cleared first) when given. Returns the draw calls made.
    int replay(SDL_Renderer* sdl, const SDL_Rect* limit = nullptr) const;

  private:
    bool sameStructure(const DrawList& shown) const;
    bool vertexLooksLike(const DrawBatch& mine, int index, const DrawBatch& theirs,
                         const DrawList& shown) const;
    // Grows `box` (min x, min y, max x, max y) by the triangles of the batch that changed.
    void addChangedTriangles(const DrawBatch& mine, const DrawBatch& theirs, const DrawList& shown,
                             float (&box)[4]) const;

    Color4B clear_{0, 0, 0, 255};
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<DrawBatch> batches_;
};

}  // namespace detail
}  // namespace kite
