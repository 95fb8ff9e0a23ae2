#pragma once
// PNG bytes of a drawn picture. Shipped pictures are compressed as well as zlib's default
// does; a bake that only checks sources (the baker's own tests bake the whole tree many
// times) may trade size for speed, since most of a bake's time is spent compressing.

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace quibo::baker {

enum class PngCompression { Shipped, Fast };

// For the bakes that follow, in this process.
void setPngCompression(PngCompression compression);

// The surface (ARGB32 or RGB24, as cairo draws them) as a PNG; empty if it cannot be encoded.
std::vector<std::uint8_t> encodePng(cairo_surface_t* surface);

}  // namespace quibo::baker
