/*
 * Draws small cartoon illustrations straight onto a cairo context the caller owns. drawMotif picks
 * a painter by name, and the painters scale their lengths from the radius r, so a motif keeps its
 * look when resized. Larger motifs are built from the simple ones, such as the board from gems.
 * Painters leave colour and line settings changed on the context and expect no path left over from
 * earlier drawing.
 */
#include "motifs.hpp"

#include <array>
#include <cmath>
#include <numbers>

#include "canvas.hpp"
#include "jigsaw.hpp"
#include "scenery.hpp"

namespace quibo::baker {

namespace {

constexpr double kPi = std::numbers::pi;

// The extra r * 0.15 of height equals the shadow depth, so the face stays 2r by 2r and the shadow
// hangs below it.
void gem(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    drawBody(cr, cx - r, cy - r, 2 * r, 2 * r + r * 0.15,
             {color, shade(color, 0.5), r * 0.45, r * 0.12, r * 0.15, true});
}

void star(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    // Ten corners 36 degrees apart, starting straight up because y grows downwards. Even corners
    // lie at r and odd ones at 0.48r, which gives five points. On an empty path the first line_to
    // acts as a move_to.
    for (int i = 0; i < 10; ++i) {
        const double angle = -kPi / 2 + i * kPi / 5;
        const double radius = i % 2 == 0 ? r : r * 0.48;
        cairo_line_to(cr, cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
    cairo_close_path(cr);
    setColor(cr, color);
    cairo_fill_preserve(cr);
    setColor(cr, shade(color, 0.55));
    cairo_set_line_width(cr, r * 0.08);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void bulb(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    cairo_arc(cr, cx, cy - r * 0.2, r * 0.75, 0, 2 * kPi);
    setColor(cr, color);
    cairo_fill_preserve(cr);
    setColor(cr, shade(color, 0.55));
    cairo_set_line_width(cr, r * 0.08);
    cairo_stroke(cr);
    // The glass ends at cy + 0.55r and this base starts at cy + 0.45r, so it must be drawn later
    // to cover the join.
    gem(cr, cx, cy + r * 0.75, r * 0.3, {0.55, 0.6, 0.7, 1});
    cairo_arc(cr, cx - r * 0.25, cy - r * 0.45, r * 0.18, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);
}

void clockFace(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    cairo_arc(cr, cx, cy, r * 0.85, 0, 2 * kPi);
    setColor(cr, {1, 1, 1, 1});
    cairo_fill_preserve(cr);
    setColor(cr, color);
    cairo_set_line_width(cr, r * 0.16);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, r * 0.1);
    setColor(cr, shade(color, 0.5));
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy - r * 0.55);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + r * 0.4, cy + r * 0.1);
    cairo_stroke(cr);
}

constexpr std::array<Rgba, 5> kBlockColors{
    Rgba{1.0, 0.36, 0.36, 1}, Rgba{1.0, 0.78, 0.2, 1},   Rgba{0.36, 0.8, 0.35, 1},
    Rgba{0.3, 0.6, 1.0, 1},   Rgba{0.72, 0.45, 0.95, 1},
};

void boardMotif(cairo_t* cr, double cx, double cy, double r) {
    const double cell = r * 0.62;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Rows take colours 0 1 2, 2 3 4 and 4 0 1, so side-by-side and stacked gems never
            // match. The 5 is the size of kBlockColors.
            const std::size_t c = static_cast<std::size_t>((row * 2 + col) % 5);
            gem(cr, cx + (col - 1) * cell, cy + (row - 1) * cell, cell * 0.42, kBlockColors[c]);
        }
    }
}

// A mission piece, as the stage draws it: a jigsaw piece holding a bulb.
void pieceMotif(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    cairo_save(cr);
    // jigsawPath takes no position, so the origin moves to the corner of the 2r box. The restore
    // below must come before bulb, which expects the caller's coordinates.
    cairo_translate(cr, cx - r, cy - r);
    const double side = jigsawSide(2 * r, 2 * r);
    jigsawPath(cr, 2 * r, 2 * r, side);
    setColor(cr, color);
    cairo_fill_preserve(cr);
    setColor(cr, shade(color, 0.5));
    cairo_set_line_width(cr, r * 0.08);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
    bulb(cr, cx - r * 0.12, cy + r * 0.12, side / 2.0 * 0.5, {1, 0.95, 0.6, 1});
}

// The four items in the order of their buttons, each in its button's colour.
void itemsMotif(cairo_t* cr, double cx, double cy, double r) {
    struct Item {
        const char* icon;
        Rgba fill;
        Rgba mark;
    };
    constexpr std::array<Item, 4> kItems{{
        {"arrow", {1.0, 0.6, 0.24, 1}, {1, 1, 1, 1}},
        {"clock", {0.37, 0.81, 0.35, 1}, {0.16, 0.42, 0.12, 1}},
        {"glasses", {0.69, 0.49, 1.0, 1}, {1, 1, 1, 1}},
        {"bomb", {1.0, 0.36, 0.43, 1}, {0.23, 0.16, 0.25, 1}},
    }};
    const double button = r * 0.42;
    for (std::size_t i = 0; i < kItems.size(); ++i) {
        // Centres fall at -1.425r, -0.475r, 0.475r and 1.425r. With the button radius the row
        // reaches about 1.85r to each side, well past r, so the caller needs that much width.
        const double x = cx + (static_cast<double>(i) - 1.5) * r * 0.95;
        drawBody(cr, x - button, cy - button, 2 * button, 2 * button + button * 0.15,
                 {kItems[i].fill, shade(kItems[i].fill, 0.5), button, button * 0.12, button * 0.15,
                  true});
        drawIcon(cr, kItems[i].icon, x, cy, button * 0.62, kItems[i].mark);
    }
}

}  // namespace

bool isMotif(std::string_view motif) {
    return motif == "blocks" || motif == "star" || motif == "bulb" || motif == "clock" ||
           motif == "board" || motif == "piece" || motif == "items";
}

// The accent colours only the star, bulb, clock and piece; the others bring their own colours.
void drawMotif(cairo_t* cr, std::string_view motif, double cx, double cy, double r, Rgba accent) {
    if (motif == "star") {
        star(cr, cx, cy, r, accent);
    } else if (motif == "bulb") {
        bulb(cr, cx, cy, r, accent);
    } else if (motif == "clock") {
        clockFace(cr, cx, cy, r, accent);
    } else if (motif == "board") {
        boardMotif(cr, cx, cy, r);
    } else if (motif == "piece") {
        pieceMotif(cr, cx, cy, r, accent);
    } else if (motif == "items") {
        itemsMotif(cr, cx, cy, r);
    } else {
        // Blocks are also the fallback for a name isMotif rejects, so a new motif needs a branch
        // here and an entry there.
        for (std::size_t i = 0; i < kBlockColors.size(); ++i) {
            gem(cr, cx + (static_cast<double>(i) - 2) * r * 0.55, cy, r * 0.24, kBlockColors[i]);
        }
    }
}

}  // namespace quibo::baker
