#pragma once
// The small illustrations of the loading tips, drawn in the game's style.

#include <cairo.h>

#include <string_view>

#include "json_source.hpp"

namespace quibo::baker {

bool isMotif(std::string_view motif);
// A motif ("blocks", "star", "bulb", "clock", "board", "piece" for a mission piece, "items"
// for the four items) of radius r centred on (cx, cy).
void drawMotif(cairo_t* cr, std::string_view motif, double cx, double cy, double r, Rgba accent);

}  // namespace quibo::baker
