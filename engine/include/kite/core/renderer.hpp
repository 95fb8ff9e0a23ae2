#pragma once
// The one drawing path: nodes hand the renderer quads and triangle lists in design space;
// the renderer transforms them to window pixels and batches consecutive geometry with the
// same texture and blending into one SDL_RenderGeometry call.

#include <cstdint>
#include <string>
#include <vector>

#include "kite/base/math.hpp"

struct SDL_Renderer;
struct SDL_Window;

namespace kite {

class Texture;

enum class BlendMode { Alpha, Additive, None };

struct Vertex {
    Vec2 position;  // design space
    Color4B color;
    Vec2 uv;        // normalised texture coordinates
};

class Renderer {
public:
    // Does not own the SDL renderer.
    explicit Renderer(SDL_Renderer* sdl);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    SDL_Renderer* sdl() const { return sdl_; }
    // Name of the SDL driver in use ("opengl", "opengles2", "software").
    std::string driverName() const;
    // Output size in pixels.
    int outputWidth() const;
    int outputHeight() const;

    // Maps design space (y up) to output pixels (y down): pixel = design * scale, flipped.
    void setDesignToPixels(float scale, float designHeight);

    void beginFrame(Color4B clear);
    // Draws everything still batched.
    void flush();
    void endFrame();  // flush + present

    // A textured (or, with a null texture, solid) quad: `local` in the node's space,
    // `uv` in normalised texture coordinates (flips swap its edges).
    void drawQuad(const Texture* texture, const AffineTransform& transform, const Rect& local,
                  const Rect& uv, Color4B color, BlendMode blend = BlendMode::Alpha);
    // Triangles (indices into vertices, three per triangle) already in design space.
    void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount, BlendMode blend = BlendMode::Alpha);

    // Clipping to an axis-aligned rectangle in design space; nested clips intersect.
    void pushClip(const Rect& designRect);
    void popClip();

    // Reads the current output (after flush) into a PNG file. Returns false on failure.
    bool saveScreenshot(const std::string& path);

    // Counters of the last frame, for tests and benchmarks.
    int drawCallsLastFrame() const { return drawCallsLast_; }
    int quadsLastFrame() const { return quadsLast_; }

private:
    void flushBatch();
    // ...implementation state
    SDL_Renderer* sdl_;
    float scale_ = 1.0F;
    float designHeight_ = 0.0F;
    int drawCalls_ = 0;
    int quads_ = 0;
    int drawCallsLast_ = 0;
    int quadsLast_ = 0;
};

}  // namespace kite
