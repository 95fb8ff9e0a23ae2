#include "picture_prep.hpp"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kite::detail {
namespace {

using SurfacePtr = std::shared_ptr<SDL_Surface>;

SurfacePtr own(SDL_Surface* surface) {
    return surface != nullptr ? SurfacePtr(surface, &SDL_FreeSurface) : nullptr;
}

// SDL's RGBA32 is the byte order R,G,B,A; pixman names formats by the 32-bit word. (pixman
// stretches only 32-bit pixels fast, so 24-bit pictures are widened first.)
constexpr pixman_format_code_t kPixmanRgba =
    SDL_BYTEORDER == SDL_LIL_ENDIAN ? PIXMAN_a8b8g8r8 : PIXMAN_r8g8b8a8;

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

std::uint8_t* row(SDL_Surface& surface, int y) {
    return static_cast<std::uint8_t*>(surface.pixels) +
           static_cast<std::ptrdiff_t>(y) * surface.pitch;
}

// Filtering straight alpha bleeds the colour of invisible pixels into the edges, so the
// average is taken over premultiplied colours. Done in place on the decoded picture (SDL
// premultiplies only into another layout, which would cost a second full-size copy).
void premultiply(SDL_Surface& rgba) {
    for (int y = 0; y < rgba.h; ++y) {
        std::uint8_t* p = row(rgba, y);
        for (int x = 0; x < rgba.w; ++x, p += 4) {
            const unsigned a = p[3];
            for (int c = 0; c < 3 && a != 255U; ++c) {
                p[c] = static_cast<std::uint8_t>((p[c] * a + 127U) / 255U);
            }
        }
    }
}

void unpremultiply(SDL_Surface& rgba) {
    for (int y = 0; y < rgba.h; ++y) {
        std::uint8_t* p = row(rgba, y);
        for (int x = 0; x < rgba.w; ++x, p += 4) {
            const unsigned a = p[3];
            for (int c = 0; c < 3 && a != 255U; ++c) {
                p[c] = a == 0U
                           ? 0
                           : static_cast<std::uint8_t>(std::min(255U, (p[c] * 255U + a / 2U) / a));
            }
        }
    }
}

pixman_fixed_t fixed(double value) {
    return pixman_double_to_fixed(value);
}

// One bilinear pass. Sampling at pixel centres, a pass of at most 2:1 takes every file pixel
// into account (an exact 2:1 pass is the average of each 2x2 block).
bool stretch(SDL_Surface& source, SDL_Surface& target) {
    PixmanImage from(pixman_image_create_bits(
        kPixmanRgba, source.w, source.h, static_cast<std::uint32_t*>(source.pixels), source.pitch));
    PixmanImage to(pixman_image_create_bits(
        kPixmanRgba, target.w, target.h, static_cast<std::uint32_t*>(target.pixels), target.pitch));
    if (from.image == nullptr || to.image == nullptr) {
        return false;
    }
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, fixed(static_cast<double>(source.w) / target.w),
                                fixed(static_cast<double>(source.h) / target.h));
    pixman_image_set_transform(from.image, &transform);
    pixman_image_set_filter(from.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Edge pixels average with themselves, not with transparent black outside.
    pixman_image_set_repeat(from.image, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, from.image, nullptr, to.image, 0, 0, 0, 0, 0, 0,
                             target.w, target.h);
    return true;
}

SurfacePtr blank(int width, int height) {
    return own(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
}

// Close to an area filter at a fraction of the cost of a true one: one bilinear pass down to
// the target's size times a power of two, then exact halvings. pixman's own area filter
// (separable convolution) takes ten times as long on a full-screen picture.
SurfacePtr shrinkInSteps(SDL_Surface& source, int width, int height) {
    int halvings = 0;
    while ((width << (halvings + 1)) <= source.w && (height << (halvings + 1)) <= source.h) {
        ++halvings;
    }
    SurfacePtr current;
    SDL_Surface* from = &source;
    const int firstWidth = width << halvings;
    const int firstHeight = height << halvings;
    if (firstWidth != source.w || firstHeight != source.h) {
        current = blank(firstWidth, firstHeight);
        if (!current || !stretch(source, *current)) {
            return nullptr;
        }
        from = current.get();
    }
    for (int step = halvings - 1; step >= 0; --step) {
        SurfacePtr next = blank(width << step, height << step);
        if (!next || !stretch(*from, *next)) {
            return nullptr;
        }
        current = std::move(next);
        from = current.get();
    }
    return current;
}

// `rgba` is used up: its colours are premultiplied in place.
SurfacePtr shrink(SDL_Surface& rgba, int width, int height, bool opaque, std::string& error) {
    SurfacePtr target;
    if (!opaque) {
        premultiply(rgba);
    }
    target = shrinkInSteps(rgba, width, height);
    if (!target) {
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

namespace {

PreparedPicture inFormat(SurfacePtr picture, std::uint32_t target, PreparedPicture& result) {
    if (picture->format->format == target) {
        result.surface = std::move(picture);
        return std::move(result);
    }
    result.surface = own(SDL_ConvertSurfaceFormat(picture.get(), target, 0));
    if (!result.surface) {
        result.error = SDL_GetError();
    }
    return std::move(result);
}

}  // namespace

PreparedPicture preparePicture(SurfacePtr decoded, float scale, std::uint32_t target) {
    PreparedPicture result;
    if (!decoded) {
        result.error = "no pixels";
        return result;
    }
    const int width = scaledLength(decoded->w, scale);
    const int height = scaledLength(decoded->h, scale);
    // Decoders mostly give RGBA already; only other layouts pay for a copy.
    SurfacePtr rgba = decoded->format->format == SDL_PIXELFORMAT_RGBA32
                          ? std::move(decoded)
                          : own(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    decoded.reset();
    if (!rgba) {
        result.error = SDL_GetError();
        return result;
    }
    result.info.contentSize = {static_cast<float>(rgba->w), static_cast<float>(rgba->h)};
    result.info.opaque = isFullyOpaque(*rgba);
    if (width != rgba->w || height != rgba->h) {
        std::string why;
        SurfacePtr small = shrink(*rgba, width, height, result.info.opaque, why);
        if (!small) {
            // The full-size picture may be premultiplied by now: not worth keeping.
            result.error = "it could not be shrunk: " + why;
            return result;
        }
        rgba = std::move(small);
    }
    return inFormat(std::move(rgba), target, result);
}

}  // namespace kite::detail
