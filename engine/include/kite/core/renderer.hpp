#pragma once
// The one drawing path: nodes hand the renderer quads and triangle lists in design space;
// the renderer transforms them to window pixels and batches consecutive geometry with the
// same texture and blending into one SDL_RenderGeometry call.
//
// A frame is recorded first and drawn when it is flushed or presented. A frame that would
// look like the one last presented (the same batches, every vertex in the same whole pixel)
// is neither drawn nor presented: a still screen costs no drawing at all. Where the renderer
// can draw into a texture, presented frames are kept in one (the canvas) and only the part
// that changed is drawn again before the canvas is copied to the window.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kite/base/math.hpp"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
struct SDL_Vertex;

namespace kite {

namespace detail {
class DrawList;
}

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

    // Starts recording a frame.
    void beginFrame(Color4B clear);
    // Draws the frame recorded so far into the back buffer (always, so it can be read).
    void flush();
    // Draws and presents the frame, unless it looks like the frame last presented and
    // nothing forced a new one. True when it presented.
    bool endFrame();
    // The next endFrame presents even when its frame looks unchanged: the window's contents
    // were lost or may have been (exposed, resized, shown again, the GL context reset).
    void forceNextFrame();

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

    // Writes the frame last recorded as a PNG file. Returns false on failure.
    bool saveScreenshot(const std::string& path);
    // Reads the frame last recorded, row by row from the top, one RGBA value per pixel,
    // drawing it again first when the back buffer no longer holds it (after a present its
    // contents are undefined). False on failure, and when a texture was destroyed since the
    // frame was recorded: draw a new frame first then.
    bool readPixels(std::vector<Color4B>& out);
    // Reads the picture last presented as the canvas keeps it (same layout as readPixels).
    // False when frames are presented without a canvas.
    bool readPresentedPixels(std::vector<Color4B>& out);

    // Expires when this renderer goes away: textures that outlive it (held by a cache or a
    // singleton at exit) must not touch the SDL renderer's freed textures then.
    std::weak_ptr<const void> lifetime() const { return life_; }

    // Counters of the last frame, for tests and benchmarks: the draw calls made for it
    // (none when it was skipped) and the quads recorded.
    int drawCallsLastFrame() const { return drawCallsLast_; }
    int quadsLastFrame() const { return quadsLast_; }
    // Frames presented, and frames skipped because they looked like the last one presented.
    std::uint64_t framesPresented() const { return framesPresented_; }
    std::uint64_t framesSkipped() const { return framesSkipped_; }
    // Output pixels drawn for the last presented frame (the whole output when all of it was
    // drawn again, less when only a changed part was).
    long long pixelsDrawnLastFrame() const { return pixelsDrawnLast_; }

  private:
    struct PixelRect {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
    };

    // Opens the batch for the geometry that follows; false when clipped to nothing.
    bool prepare(const Texture* texture, BlendMode blend, int vertexCount);
    void pushVertex(Vec2 design, Color4B color, Vec2 uv);
    void pushIndex(int index);
    void draw();
    // Brings the canvas up to the recording, drawing only inside `area` when given; false
    // when there is no canvas to draw into.
    bool drawIntoCanvas(const SDL_Rect* area);
    void dropCanvas();

    SDL_Renderer* sdl_;
    float scale_ = 1.0F;
    float designHeight_ = 0.0F;
    Vec2 offset_;
    int quads_ = 0;
    int drawCallsLast_ = 0;
    int quadsLast_ = 0;
    std::uint64_t framesPresented_ = 0;
    std::uint64_t framesSkipped_ = 0;
    long long pixelsDrawnLast_ = 0;
    // The picture last presented, kept so a frame only redraws what changed; owned.
    SDL_Texture* canvas_ = nullptr;
    int canvasWidth_ = 0;
    int canvasHeight_ = 0;
    bool canvasFailed_ = false;

    // The frame being recorded and the one last presented; capacity is kept between frames.
    std::unique_ptr<detail::DrawList> recording_;
    std::unique_ptr<detail::DrawList> presented_;
    bool hasPresented_ = false;
    bool forceNext_ = true;
    bool backBufferHoldsRecording_ = false;
    // Texture::destroyedCount() when the recording was last finished: it may be drawn again
    // later only while no texture it may name has gone.
    std::uint64_t destroyedAtRecording_ = 0;
    std::vector<PixelRect> clips_;
    std::shared_ptr<const void> life_ = std::make_shared<int>(0);
};

}  // namespace kite
