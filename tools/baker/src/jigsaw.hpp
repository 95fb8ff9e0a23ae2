#pragma once
// The mission pieces as jigsaw pieces of an invention, so they read as pieces of a whole and
// not as round items; and the empty place on the mission bar a piece is brought to.

#include <cairo.h>

#include "picture_kinds.hpp"

namespace quibo::baker {

// The outline of a piece whose square body has side `side`, centred in a w x h picture: a tab
// on the top and on the right, a notch in the bottom.
void jigsawPath(cairo_t* cr, double w, double h, double side);
// The body's side that lets the tabs fit in a w x h picture.
double jigsawSide(double w, double h);

// Kind "jigsawPiece": size, motif, fill, outline, accent; "slot" draws the empty place.
std::optional<std::vector<std::uint8_t>> drawJigsawPiece(const RecipeFields& fields);

}  // namespace quibo::baker
