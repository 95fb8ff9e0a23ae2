#include "picture_prep.hpp"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace kite::detail {
namespace {

using SurfacePtr = std::shared_ptr<SDL_Surface>;

SurfacePtr own(SDL_Surface* surface) {
    return surface != nullptr ? SurfacePtr(surface, &SDL_FreeSurface) : nullptr;
}

// Both name the packed 32-bit word alpha, red, green, blue, whatever the byte order; it is
// also the one layout SDL premultiplies.
constexpr Uint32 kWorkFormat = SDL_PIXELFORMAT_ARGB8888;
constexpr pixman_format_code_t kPixmanWork = PIXMAN_a8r8g8b8;

struct PixmanImage {
    pixman_image_t* image;
    explicit PixmanImage(pixman_image_t* i) : image(i) {}
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
    ~PixmanImage() {
        if (image != nullptr) {
            pixman_image_unref(image);
        }
    }
};

Uint32* row(SDL_Surface& surface, int y) {
    return reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(surface.pixels) +
                                     static_cast<std::ptrdiff_t>(y) * surface.pitch);
}

Uint32 undivide(Uint32 channel, Uint32 alpha) {
    return std::min(255U, (channel * 255U + alpha / 2U) / alpha);
}

// Filtering straight alpha bleeds the colour of invisible pixels into the edges, so the
// average is taken over premultiplied colours; SDL has no way back, hence this division.
void unpremultiply(SDL_Surface& argb) {
    for (int y = 0; y < argb.h; ++y) {
        Uint32* p = row(argb, y);
        for (int x = 0; x < argb.w; ++x) {
            const Uint32 a = p[x] >> 24U;
            if (a == 255U) {
                continue;
            }
            if (a == 0U) {
                p[x] = 0;
                continue;
            }
            const Uint32 r = undivide((p[x] >> 16U) & 0xFFU, a);
            const Uint32 g = undivide((p[x] >> 8U) & 0xFFU, a);
            const Uint32 b = undivide(p[x] & 0xFFU, a);
            p[x] = (a << 24U) | (r << 16U) | (g << 8U) | b;
        }
    }
}

pixman_fixed_t fixed(double value) {
    return pixman_double_to_fixed(value);
}

// An area (box) filter: every window pixel is the average of the file pixels it covers.
bool shrinkInto(SDL_Surface& source, SDL_Surface& target) {
    PixmanImage from(pixman_image_create_bits(
        kPixmanWork, source.w, source.h, static_cast<std::uint32_t*>(source.pixels), source.pitch));
    PixmanImage to(pixman_image_create_bits(
        kPixmanWork, target.w, target.h, static_cast<std::uint32_t*>(target.pixels), target.pitch));
    if (from.image == nullptr || to.image == nullptr) {
        return false;
    }
    const double sx = static_cast<double>(source.w) / target.w;
    const double sy = static_cast<double>(source.h) / target.h;
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, fixed(sx), fixed(sy));
    pixman_image_set_transform(from.image, &transform);
    int count = 0;
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &count, fixed(sx), fixed(sy), PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX,
        PIXMAN_KERNEL_BOX, 4, 4);
    if (params == nullptr) {
        return false;
    }
    const bool filtered = pixman_image_set_filter(from.image, PIXMAN_FILTER_SEPARABLE_CONVOLUTION,
                                                  params, count) != 0;
    std::free(params);  // pixman copies them
    if (!filtered) {
        return false;
    }
    // Edge pixels average with themselves, not with transparent black outside.
    pixman_image_set_repeat(from.image, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, from.image, nullptr, to.image, 0, 0, 0, 0, 0, 0,
                             target.w, target.h);
    return true;
}

SurfacePtr shrink(SDL_Surface& rgba, int width, int height, bool opaque, std::string& error) {
    SurfacePtr source = own(SDL_ConvertSurfaceFormat(&rgba, kWorkFormat, 0));
    SurfacePtr target = own(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kWorkFormat));
    if (!source || !target) {
        error = SDL_GetError();
        return nullptr;
    }
    if (!opaque &&
        SDL_PremultiplyAlpha(source->w, source->h, kWorkFormat, source->pixels, source->pitch,
                             kWorkFormat, source->pixels, source->pitch) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (!shrinkInto(*source, *target)) {
        error = "the picture could not be filtered";
        return nullptr;
    }
    if (!opaque) {
        unpremultiply(*target);
    }
    return target;
}

}  // namespace

int scaledLength(int length, float scale) {
    if (!(scale > 0.0F) || scale >= 1.0F) {
        return length;
    }
    const auto scaled = static_cast<int>(std::lround(static_cast<double>(length) * scale));
    return std::clamp(scaled, 1, length);
}

bool isFullyOpaque(const SDL_Surface& rgba) {
    for (int y = 0; y < rgba.h; ++y) {
        const std::uint8_t* p = static_cast<const std::uint8_t*>(rgba.pixels) +
                                static_cast<std::ptrdiff_t>(y) * rgba.pitch;
        for (int x = 0; x < rgba.w; ++x) {
            if (p[x * 4 + 3] != 255) {
                return false;
            }
        }
    }
    return true;
}

PreparedPicture preparePicture(SDL_Surface* decoded, float scale, std::uint32_t target) {
    PreparedPicture result;
    if (decoded == nullptr) {
        result.error = "no pixels";
        return result;
    }
    SurfacePtr rgba = own(SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        result.error = SDL_GetError();
        return result;
    }
    result.info.contentSize = {static_cast<float>(rgba->w), static_cast<float>(rgba->h)};
    result.info.opaque = isFullyOpaque(*rgba);
    const int width = scaledLength(rgba->w, scale);
    const int height = scaledLength(rgba->h, scale);
    if (width != rgba->w || height != rgba->h) {
        std::string why;
        if (SurfacePtr small = shrink(*rgba, width, height, result.info.opaque, why)) {
            rgba = std::move(small);
        } else {
            // Drawn at the file's size it still looks right, only heavier.
            result.warning = "kept at full size: " + why;
        }
    }
    if (rgba->format->format == target) {
        result.surface = std::move(rgba);
        return result;
    }
    result.surface = own(SDL_ConvertSurfaceFormat(rgba.get(), target, 0));
    if (!result.surface) {
        result.error = SDL_GetError();
    }
    return result;
}

}  // namespace kite::detail
