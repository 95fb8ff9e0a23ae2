#pragma once
// The one drawing path: nodes hand the renderer quads and triangle lists in design space;
// the renderer transforms them to window pixels and batches consecutive geometry with the
// same texture and blending into one SDL_RenderGeometry call.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kite/base/math.hpp"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Vertex;

namespace kite {

class Texture;

enum class BlendMode { Alpha, Additive, None };

struct Vertex {
    Vec2 position;  // design space
    Color4B color;
    Vec2 uv;  // normalised texture coordinates
};

// Creates the best SDL renderer for the window: opengl, then opengles2, then software, with a
// log line naming the one chosen. Null (and a log line) when none works. The caller owns it.
SDL_Renderer* createBestRenderer(SDL_Window* window);

class Renderer {
  public:
    // Does not own the SDL renderer; destroy this first, then the SDL renderer.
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
    // Letterbox offset in pixels added after scaling (zero unless the view letterboxes).
    void setPixelOffset(Vec2 offset) { offset_ = offset; }
    Vec2 designToPixel(Vec2 design) const {
        return {design.x * scale_ + offset_.x, (designHeight_ - design.y) * scale_ + offset_.y};
    }

    void beginFrame(Color4B clear);
    // Draws everything still batched.
    void flush();
    void endFrame();  // flush + present

    // A textured (or, with a null texture, solid) quad: `local` in the node's space,
    // `uv` in normalised texture coordinates (flips swap its edges).
    void drawQuad(const Texture* texture, const AffineTransform& transform, const Rect& local,
                  const Rect& uv, Color4B color, BlendMode blend = BlendMode::Alpha);
    // Like drawQuad with one texture coordinate per corner, in the order bottom-left,
    // bottom-right, top-right, top-left of `local` (frames stored turned in a sheet).
    void drawQuadCorners(const Texture* texture, const AffineTransform& transform,
                         const Rect& local, const Vec2 (&uv)[4], Color4B color,
                         BlendMode blend = BlendMode::Alpha);
    // A quad whose four corners (same order as above) each carry their own colour.
    void drawQuadColors(const AffineTransform& transform, const Rect& local,
                        const Color4B (&colors)[4], BlendMode blend = BlendMode::Alpha);
    // Triangles (indices into vertices, three per triangle) already in design space.
    void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount, BlendMode blend = BlendMode::Alpha);

    // Clipping to an axis-aligned rectangle in design space; nested clips intersect.
    void pushClip(const Rect& designRect);
    void popClip();

    // Reads the current output (after flush) into a PNG file. Returns false on failure.
    bool saveScreenshot(const std::string& path);
    // Reads the current output (after flush), row by row from the top, one RGBA value per
    // pixel. Returns false on failure.
    bool readPixels(std::vector<Color4B>& out);

    // Expires when this renderer goes away: textures that outlive it (held by a cache or a
    // singleton at exit) must not touch the SDL renderer's freed textures then.
    std::weak_ptr<const void> lifetime() const { return life_; }

    // Counters of the last frame, for tests and benchmarks.
    int drawCallsLastFrame() const { return drawCallsLast_; }
    int quadsLastFrame() const { return quadsLast_; }

  private:
    struct PixelRect {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
    };

    void flushBatch();
    // Starts a new batch when texture or blending change; false when clipped to nothing.
    bool prepare(const Texture* texture, BlendMode blend, int vertexCount);
    void pushVertex(Vec2 design, Color4B color, Vec2 uv);
    void applyClip();

    SDL_Renderer* sdl_;
    float scale_ = 1.0F;
    float designHeight_ = 0.0F;
    Vec2 offset_;
    int drawCalls_ = 0;
    int quads_ = 0;
    int drawCallsLast_ = 0;
    int quadsLast_ = 0;

    // The batch being collected; capacity is kept between frames.
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    const Texture* batchTexture_ = nullptr;
    BlendMode batchBlend_ = BlendMode::Alpha;
    std::vector<PixelRect> clips_;
    std::shared_ptr<const void> life_ = std::make_shared<int>(0);
};

}  // namespace kite
