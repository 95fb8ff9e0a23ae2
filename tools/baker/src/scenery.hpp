#pragma once
// Silhouettes of the ten lands' places, drawn behind and below the board, and the small
// icons of the stage's buttons.

#include <cairo.h>

#include <string_view>

#include "json_source.hpp"

namespace quibo::baker {

bool isSkyline(std::string_view skyline);
// A row of the land's landmarks standing on y = base across the width w.
void drawSkyline(cairo_t* cr, std::string_view skyline, double w, double base, double height,
                 Rgba color);

bool isIcon(std::string_view icon);
// An icon of radius r centred on (cx, cy).
void drawIcon(cairo_t* cr, std::string_view icon, double cx, double cy, double r, Rgba color);

}  // namespace quibo::baker
