#pragma once
// Pictures drawn from a readable list of simple shapes (circles, boxes, polygons, lines, the
// motifs, icons and the inventions' own art) in a small design space of their own, optionally on a
// card: the inventions of the jigsaw and of the card game. "drawingPiece" cuts one region out of
// such a drawing, so the pieces of a jigsaw come from the very picture they make up.

#include <string_view>

#include "picture_kinds.hpp"

namespace quibo::baker {

// "drawing": size, view [w, h] (the shapes' space, default the size), card {fill, outline,
// radius, border, glow}, shapes.
// "drawingPiece": size, whole [w, h] (the drawing's size), centre [x, y] (the point of the
// whole drawing at the piece picture's centre), region [[x, y], ...] (the piece's outline in
// the whole drawing), edge (colour of the cut), and the drawing's view, card and shapes.
// Null for another kind.
PictureDrawer drawingPictureDrawer(std::string_view kind);

}  // namespace quibo::baker
