#pragma once
// The block shapes. Each colour of a land has its own shape as well, so players who cannot
// tell the colours apart still tell the blocks apart.

#include <cairo.h>

#include <string>
#include <string_view>

#include "json_source.hpp"

namespace quibo::baker {

bool isBlockShape(std::string_view shape);
// The outline of a shape of radius r centred on (cx, cy), as a closed cairo path.
void shapePath(cairo_t* cr, std::string_view shape, double cx, double cy, double r);

struct BlockLook {
    std::string shape = "circle";
    Rgba fill{1, 0.4, 0.4, 1};
    Rgba outline{0.4, 0.1, 0.1, 1};
    bool face = true;  // two friendly eyes and a smile
};
// A block of radius r centred on (cx, cy): soft shadow, shaded body, outline, gloss.
void drawBlock(cairo_t* cr, const BlockLook& look, double cx, double cy, double r);
// The same block lit from inside and ringed by a soft halo reaching out to `haloR`.
void drawGlowingBlock(cairo_t* cr, const BlockLook& look, double cx, double cy, double r,
                      double haloR);

}  // namespace quibo::baker
