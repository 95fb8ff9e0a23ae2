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

Uint32 sdlFormat(PixelFormat format) {
    // RGBA32 is the byte order R,G,B,A whatever the host's endianness.
    return format == PixelFormat::RGB565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGBA32;
}

}  // namespace

Texture::Texture(SDL_Texture* texture, int width, int height, PixelFormat format, std::string key,
                 std::weak_ptr<const void> rendererLife)
    : texture_(texture),
      width_(width),
      height_(height),
      key_(std::move(key)),
      format_(format),
      rendererLife_(std::move(rendererLife)) {}

namespace {
std::atomic<std::uint64_t> gRevisions{0};
std::atomic<std::uint64_t> gDestroyed{0};
}  // namespace

std::uint64_t Texture::newRevision() {
    return ++gRevisions;
}

std::uint64_t Texture::destroyedCount() {
    return gDestroyed.load();
}

Texture::~Texture() {
    ++gDestroyed;
    if (texture_ != nullptr && !rendererLife_.expired()) {
        SDL_DestroyTexture(texture_);
    }
}

Ptr<Texture> Texture::createFromSurface(Renderer& renderer, SDL_Surface* surface,
                                        PixelFormat format, std::string key) {
    if (surface == nullptr || renderer.sdl() == nullptr) {
        log("cannot upload picture %s: no pixels or no renderer", key.c_str());
        return nullptr;
    }
    // Converting first means the GPU copy holds exactly the requested precision.
    SurfacePtr converted(SDL_ConvertSurfaceFormat(surface, sdlFormat(format), 0));
    if (!converted) {
        log("cannot upload picture %s: %s", key.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer.sdl(), converted.get());
    if (texture == nullptr) {
        log("cannot upload picture %s: %s", key.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return Ptr<Texture>(new Texture(texture, converted->w, converted->h, format, std::move(key),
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
            const bool even = ((x / kSquare) + (y / kSquare)) % 2 == 0;
            SDL_FillRect(surface.get(), &square, even ? magenta : black);
        }
    }
    Ptr<Texture> texture =
        createFromSurface(renderer, surface.get(), PixelFormat::RGBA8888, "<placeholder>");
    if (texture) {
        texture->markPlaceholder();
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
