#pragma once
// The twenty inventions of the collection as small illustrations, and the inventors'
// country flags, in the game's style: bright bodies with a dark outline.

#include <cairo.h>

#include <string_view>

namespace quibo::baker {

bool isInventionArt(std::string_view code);
// The invention `code` drawn into the square of side `size` whose top-left is (x, y).
void drawInventionArt(cairo_t* cr, std::string_view code, double x, double y, double size);

bool isFlagCountry(std::string_view country);
// The flag of `country` (kr, cn, de, nl, fr, gb, it, us) filling w x h from the top-left.
void drawFlag(cairo_t* cr, std::string_view country, double w, double h);

}  // namespace quibo::baker
