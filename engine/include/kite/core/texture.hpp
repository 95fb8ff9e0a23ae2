#pragma once
// A picture on the GPU. Textures are shared through the TextureCache; a sprite keeps a
// reference to its texture.
//
// A texture has two sizes: its content size, in the units nodes measure it in (the picture
// file's own pixels, which are design units), and the pixels it really holds on the GPU.
// Pictures are stored at the size the window shows them, so the two differ whenever the
// window is smaller than the design; frame rectangles, insets and cells stay in content units
// and texture coordinates are content units divided by the content size.

#include <cstdint>
#include <memory>
#include <string>

#include "kite/base/math.hpp"
#include "kite/base/ref.hpp"

struct SDL_Texture;
struct SDL_Surface;

namespace kite {

class Renderer;

enum class PixelFormat {
    RGBA8888,  // 32-bit with alpha (default)
    RGB565,    // 16-bit without alpha, for big opaque backgrounds
};

// The SDL pixel format of the surfaces and textures of each format.
std::uint32_t sdlPixelFormat(PixelFormat format);

// What the loader learnt about a picture before uploading it.
struct PictureInfo {
    Size contentSize;     // the file's size; empty means the surface's own size
    bool opaque = false;  // every pixel has full alpha: it may be drawn without blending
};

class Texture : public Ref {
  public:
    // Uploads a decoded picture; returns null when the renderer refuses it. A RGB565 request
    // on a renderer without a 16-bit format is stored in 32 bits (one log line per run).
    static Ptr<Texture> createFromSurface(Renderer& renderer, SDL_Surface* surface,
                                          PixelFormat format, std::string key,
                                          const PictureInfo& info = {});
    // The stand-in for pictures that could not be loaded: a 64x64 magenta and black checker
    // that is easy to spot on screen. Marked as placeholder.
    static Ptr<Texture> createPlaceholder(Renderer& renderer);
    // The format a request for `wanted` is stored in on this renderer.
    static PixelFormat storedFormat(Renderer& renderer, PixelFormat wanted);
    ~Texture() override;

    static constexpr int kPlaceholderSize = 64;

    // What the GPU holds.
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // In content units (see above).
    Size getContentSize() const { return contentSize_; }
    SDL_Texture* sdl() const { return texture_; }
    // The cache key (usually the asset path) it was loaded under.
    const std::string& getKey() const { return key_; }
    // True for the stand-in drawn in place of a picture that could not be loaded.
    bool isPlaceholder() const { return placeholder_; }
    void markPlaceholder() { placeholder_ = true; }
    // The format the GPU copy really has (RGBA8888 when a 16-bit request fell back).
    PixelFormat getPixelFormat() const { return format_; }
    // No pixel is even partly transparent.
    bool isOpaque() const { return opaque_; }
    // Smooth (linear, the default) or blocky (nearest) sampling when scaled.
    void setLinearFilter(bool linear);
    // Unique among every texture of the process and renewed when the texture's look
    // changes: a frame drawn with a texture freed and remade at the same address is never
    // taken for the frame before.
    std::uint64_t getRevision() const { return revision_; }
    // How many textures have been destroyed so far: a recorded frame may be drawn again only
    // while this has not changed.
    static std::uint64_t destroyedCount();

  private:
    Texture(SDL_Texture* texture, int width, int height, PixelFormat format, std::string key,
            const PictureInfo& info, std::weak_ptr<const void> rendererLife);

    SDL_Texture* texture_;  // owned; destroyed with the texture
    int width_;
    int height_;
    Size contentSize_;
    std::string key_;
    PixelFormat format_;
    bool placeholder_ = false;
    bool opaque_ = false;
    // The SDL renderer frees its textures itself; once the renderer is gone we must not.
    std::weak_ptr<const void> rendererLife_;
    std::uint64_t revision_ = newRevision();

    static std::uint64_t newRevision();
};

}  // namespace kite
