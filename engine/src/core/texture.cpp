/*
 * Copies pictures from CPU surfaces into static SDL textures and ties each texture's release to
 * the renderer that made it. createFromSurface picks the stored format, converts the pixels if
 * they differ, uploads them and wraps the handle; createPlaceholder draws a checkerboard and sends
 * it down the same path. Each Texture keeps a weak reference to its renderer's lifetime, because
 * SDL frees a renderer's textures along with it and the handle must not be touched after that.
 * Process-wide atomic counters supply revision numbers and count destroyed textures.
 */
#include "kite/core/texture.hpp"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "kite/base/log.hpp"
#include "kite/core/renderer.hpp"

namespace kite {
namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Looks for the format in the list SDL reports for this renderer. A failed query counts as no,
// which sends storedFormat to its 32-bit fallback.
bool rendererHolds(SDL_Renderer* renderer, Uint32 format) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) {
        return false;
    }
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        if (info.texture_formats[i] == format) {
            return true;
        }
    }
    return false;
}

}  // namespace

// 16 bits only where the renderer stores them as such: anything else would convert back to
// 32 bits behind our back and save nothing.
PixelFormat Texture::storedFormat(Renderer& renderer, PixelFormat wanted) {
    if (wanted != PixelFormat::RGB565 || renderer.sdl() == nullptr ||
        rendererHolds(renderer.sdl(), SDL_PIXELFORMAT_RGB565)) {
        return wanted;
    }
    // Static, so the notice appears once per run however many pictures fall back.
    static bool told = false;
    if (!told) {
        told = true;
        log("renderer keeps no 16-bit textures; 16-bit pictures are stored in 32 bits");
    }
    return PixelFormat::RGBA8888;
}

std::uint32_t sdlPixelFormat(PixelFormat format) {
    // RGBA32 is the byte order R,G,B,A whatever the host's endianness.
    return format == PixelFormat::RGB565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGBA32;
}

Texture::Texture(SDL_Texture* texture, int width, int height, PixelFormat format, std::string key,
                 const PictureInfo& info, std::weak_ptr<const void> rendererLife)
    : texture_(texture),
      width_(width),
      height_(height),
      contentSize_(info.contentSize),
      key_(std::move(key)),
      format_(format),
      opaque_(info.opaque),
      rendererLife_(std::move(rendererLife)) {
    // One missing side is enough to drop the whole given size: content 0x50 on a 128x64 texture
    // becomes 128x64.
    if (contentSize_.width <= 0.0F || contentSize_.height <= 0.0F) {
        contentSize_ = {static_cast<float>(width), static_cast<float>(height)};
    }
}

namespace {
std::atomic<std::uint64_t> gRevisions{0};
std::atomic<std::uint64_t> gDestroyed{0};
}  // namespace

std::uint64_t Texture::newRevision() {
    // Drawn from one counter for all textures, so two textures do not get the same number; the
    // first one handed out is 1.
    return ++gRevisions;
}

std::uint64_t Texture::destroyedCount() {
    return gDestroyed.load();
}

// Counts the object even when SDL already freed the handle together with its renderer; destroying
// it again here would be a double free.
Texture::~Texture() {
    ++gDestroyed;
    if (texture_ != nullptr && !rendererLife_.expired()) {
        SDL_DestroyTexture(texture_);
    }
}

// The caller keeps ownership of the surface. Failures are logged with the key and give null, so
// the key is moved only in the final step.
Ptr<Texture> Texture::createFromSurface(Renderer& renderer, SDL_Surface* surface,
                                        PixelFormat format, std::string key,
                                        const PictureInfo& info) {
    if (surface == nullptr || renderer.sdl() == nullptr) {
        log("cannot upload picture %s: no pixels or no renderer", key.c_str());
        return nullptr;
    }
    const PixelFormat stored = storedFormat(renderer, format);
    const Uint32 target = sdlPixelFormat(stored);
    // Converting first means the GPU copy holds exactly the requested precision; a loader
    // that already converted (on its worker) saves the main thread the copy.
    SurfacePtr converted;
    // Borrowed pointer to whichever surface gets uploaded; converted has to live until
    // SDL_UpdateTexture has copied the pixels.
    SDL_Surface* pixels = surface;
    if (surface->format->format != target) {
        converted.reset(SDL_ConvertSurfaceFormat(surface, target, 0));
        if (!converted) {
            log("cannot upload picture %s: %s", key.c_str(), SDL_GetError());
            return nullptr;
        }
        pixels = converted.get();
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer.sdl(), target, SDL_TEXTUREACCESS_STATIC, pixels->w, pixels->h);
    if (texture == nullptr ||
        SDL_UpdateTexture(texture, nullptr, pixels->pixels, pixels->pitch) != 0) {
        log("cannot upload picture %s: %s", key.c_str(), SDL_GetError());
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    PictureInfo stats = info;
    stats.opaque = info.opaque || stored == PixelFormat::RGB565;  // no alpha left to blend
    return Ptr<Texture>(new Texture(texture, pixels->w, pixels->h, stored, std::move(key), stats,
                                    renderer.lifetime()));
}

Ptr<Texture> Texture::createPlaceholder(Renderer& renderer) {
    constexpr int kSquare = 8;
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, kPlaceholderSize, kPlaceholderSize, 32,
                                                      SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        log("cannot make the placeholder picture: %s", SDL_GetError());
        return nullptr;
    }
    const Uint32 magenta = SDL_MapRGBA(surface->format, 255, 0, 255, 255);
    const Uint32 black = SDL_MapRGBA(surface->format, 0, 0, 0, 255);
    for (int y = 0; y < kPlaceholderSize; y += kSquare) {
        for (int x = 0; x < kPlaceholderSize; x += kSquare) {
            const SDL_Rect square{x, y, kSquare, kSquare};
            // Square indices, not pixels, decide the colour: (0,0) sums to 0 and is magenta, (8,0)
            // gives 1 and is black, (8,8) gives 2 and is magenta again.
            const bool even = ((x / kSquare) + (y / kSquare)) % 2 == 0;
            SDL_FillRect(surface.get(), &square, even ? magenta : black);
        }
    }
    Ptr<Texture> texture =
        createFromSurface(renderer, surface.get(), PixelFormat::RGBA8888, "<placeholder>");
    if (texture) {
        texture->markPlaceholder();
        // Overrides the linear filter set by the upload, so the squares keep hard edges when
        // scaled.
        texture->setLinearFilter(false);
    }
    return texture;
}

void Texture::setLinearFilter(bool linear) {
    if (rendererLife_.expired()) {
        return;
    }
    SDL_SetTextureScaleMode(texture_, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    revision_ = newRevision();
}

}  // namespace kite
