#pragma once
// Turns a decoded picture into what the GPU will hold: RGBA, shrunk to the size the window
// shows it at, converted to the stored format, with a note of whether it is fully opaque.
// Touches nothing but the surfaces it is given, so workers run it as well as the main thread.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "kite/core/texture.hpp"

namespace kite::detail {

struct PreparedPicture {
    std::shared_ptr<SDL_Surface> surface;  // null on failure
    PictureInfo info;
    std::string error;  // why there is no surface
};

// `scale`: window pixels per file pixel; pictures are never made larger than the file.
// `target`: the SDL pixel format of the result. The decoded picture is used up (it may be
// changed in place and is freed as soon as it is no longer needed).
PreparedPicture preparePicture(std::shared_ptr<SDL_Surface> decoded, float scale,
                               std::uint32_t target);

// Every pixel of an RGBA32 surface has alpha 255.
bool isFullyOpaque(const SDL_Surface& rgba);

// The pixel size a side of `length` file pixels gets at `scale` (at least 1, never more).
int scaledLength(int length, float scale);

}  // namespace kite::detail
