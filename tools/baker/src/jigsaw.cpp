/*
 * Draws a jigsaw piece, or the dashed empty slot for one, as a PNG. jigsawSide sizes the square
 * body to the picture, jigsawPath leaves the outline as cairo's current path, and drawJigsawPiece
 * fills and strokes it. The placing sums in jigsawPath and drawJigsawPiece must stay in step, or
 * the motif drifts off the body's middle.
 */
#include "jigsaw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "canvas.hpp"
#include "motifs.hpp"

namespace quibo::baker {

namespace {

constexpr double kPi = std::numbers::pi;
// A tab's radius as a share of the body's side, and how far its centre stands off the edge
// (as a share of the radius).
constexpr double kTab = 0.17;
constexpr double kReach = 0.75;

}  // namespace

// Divides by body plus one tab and keeps 6% free for the outline. For 100 x 100 the extent is
// 1.2975, so the side is about 72.4 and 3 pixels stay clear around the shape.
double jigsawSide(double w, double h) {
    const double extent = 1.0 + kTab * (1.0 + kReach);
    return std::min(w, h) * 0.94 / extent;
}

void jigsawPath(cairo_t* cr, double w, double h, double side) {
    const double k = side * kTab;
    const double reach = k * kReach;
    // Half the width of a tab's opening, by Pythagoras: the circle's centre stands `reach` off the
    // edge.
    const double neck = k * std::sqrt(1.0 - kReach * kReach);
    const double total = side + k + reach;
    const double x0 = (w - total) / 2.0;
    const double y0 = (h - total) / 2.0 + k + reach;
    const double x1 = x0 + side;
    const double y1 = y0 + side;
    const double cx = x0 + side / 2.0;
    const double cy = y0 + side / 2.0;
    // Angles where a tab's circle meets the edge, in cairo's turning (y grows downwards).
    const double meet = std::atan2(kReach, -std::sqrt(1.0 - kReach * kReach));
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, cx - neck, y0);
    // `meet` is about 131 degrees, so the arc runs to about 409, clockwise over the tab's top and
    // back to the edge at cx + neck.
    cairo_arc(cr, cx, y0 - reach, k, meet, kPi - meet + 2.0 * kPi);
    cairo_line_to(cr, x1, y0);
    cairo_line_to(cr, x1, cy - neck);
    cairo_arc(cr, x1 + reach, cy, k, meet + kPi / 2.0, 3.5 * kPi - meet);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, cx + neck, y1);
    // The centre lies inside the body and the turn is reversed, so the same circle cuts a notch
    // inwards.
    cairo_arc_negative(cr, cx, y1 - reach, k, kPi - meet, meet - 2.0 * kPi);
    cairo_line_to(cr, x0, y1);
    cairo_close_path(cr);
}

std::optional<std::vector<std::uint8_t>> drawJigsawPiece(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const double side = jigsawSide(w, h);
    const Rgba fill = f.color("fill", "#ffd54a");
    const Rgba outline = f.color("outline", "#7a4a00");
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (f.flag("slot", false)) {
        jigsawPath(cr, w, h, side);
        setColor(cr, fill);
        cairo_fill_preserve(cr);
        const double dash = side * 0.12;
        cairo_set_dash(cr, &dash, 1, 0);
        cairo_set_line_width(cr, side * 0.06);
        setColor(cr, outline);
        cairo_stroke(cr);
        return f.good() ? std::optional(canvas.png()) : std::nullopt;
    }
    // A soft shadow, the shaded body, its outline and a gloss.
    cairo_save(cr);
    cairo_translate(cr, 0, side * 0.05);
    jigsawPath(cr, w, h, side);
    // Cairo stores path points already transformed, so the shadow keeps its shift after the
    // restore.
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
    cairo_fill(cr);
    jigsawPath(cr, w, h, side);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, h);
    const Rgba light = shade(fill, 1.3);
    const Rgba dark = shade(fill, 0.8);
    cairo_pattern_add_color_stop_rgba(body, 0, light.r, light.g, light.b, 1);
    cairo_pattern_add_color_stop_rgba(body, 1, dark.r, dark.g, dark.b, 1);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    setColor(cr, outline);
    cairo_set_line_width(cr, side * 0.07);
    cairo_stroke(cr);
    const std::string motif = f.text("motif", "bulb");
    if (!isMotif(motif)) {
        f.fault("'motif' must be blocks, star, bulb, clock or board");
    }
    // Repeats jigsawPath's placing: the tabs push the body's middle left of and below the
    // picture's middle.
    const double total = side * (1.0 + kTab * (1.0 + kReach));
    const double cx = (w - total) / 2.0 + side / 2.0;
    const double cy = (h - total) / 2.0 + side * kTab * (1.0 + kReach) + side / 2.0;
    drawMotif(cr, motif, cx, cy, side * 0.3, f.color("accent", "#fff3a0"));
    return f.good() ? std::optional(canvas.png()) : std::nullopt;
}

}  // namespace quibo::baker
