/*
 * Builds the block shapes as cairo paths and paints blocks from them in layers. shapePath picks
 * the outline, using regular for corner points and roundedPolygon to soften them. drawBlock lays
 * down shadow, body, outline, gloss and face in that order, each over the last, and
 * drawGlowingBlock paints a halo before calling it with a brighter look. The helpers hand the path
 * on through the cairo context, so it must be empty when drawing starts.
 */
#include "shapes.hpp"

#include <array>
#include <cmath>
#include <numbers>

#include "canvas.hpp"

namespace quibo::baker {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr std::array<std::string_view, 5> kShapes{"circle", "square", "triangle", "diamond",
                                                  "star"};

// A polygon with its corners rounded by `round` (share of r), so no shape has sharp points.
void roundedPolygon(cairo_t* cr, const std::vector<std::pair<double, double>>& points,
                    double round) {
    const std::size_t n = points.size();
    cairo_new_sub_path(cr);
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n before taking 1 away keeps the unsigned index from wrapping at the first
        // corner, whose neighbour is the last point.
        const auto [px, py] = points[(i + n - 1) % n];
        const auto [x, y] = points[i];
        const auto [nx, ny] = points[(i + 1) % n];
        // The curve starts and ends at this share of each side, measured from the corner. For a
        // side of length 100 and round = 0.2 it takes 20 at either end and leaves 60 straight; a
        // share above 0.5 would make neighbouring curves overlap.
        const double inX = x + (px - x) * round;
        const double inY = y + (py - y) * round;
        const double outX = x + (nx - x) * round;
        const double outY = y + (ny - y) * round;
        if (i == 0) {
            cairo_move_to(cr, inX, inY);
        } else {
            cairo_line_to(cr, inX, inY);
        }
        // Both control points sit on the corner itself, which pulls the curve close to it without
        // reaching it.
        cairo_curve_to(cr, x, y, x, y, outX, outY);
    }
    cairo_close_path(cr);
}

// Corner points spaced evenly around a circle. With inner above 0, points at r * inner are put
// between the outer ones: five corners and 0.55 give ten points 36 degrees apart, the odd ones at
// 0.55 r. A start of -kPi / 2 puts the first at the top, because y grows downwards.
std::vector<std::pair<double, double>> regular(double cx, double cy, double r, int corners,
                                               double start, double inner) {
    std::vector<std::pair<double, double>> points;
    const int count = inner > 0 ? corners * 2 : corners;
    for (int i = 0; i < count; ++i) {
        const double angle = start + i * 2 * kPi / count;
        const double radius = inner > 0 && i % 2 == 1 ? r * inner : r;
        points.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
    return points;
}

void face(cairo_t* cr, double cx, double cy, double r) {
    const double eye = r * 0.11;
    for (const double side : {-1.0, 1.0}) {
        cairo_arc(cr, cx + side * r * 0.24, cy, eye, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 0.16, 0.1, 0.08, 0.9);
        cairo_fill(cr);
        // The glint is moved up and to the right in both eyes, so they seem lit from the same
        // side.
        cairo_arc(cr, cx + side * r * 0.24 + eye * 0.35, cy - eye * 0.35, eye * 0.4, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
        cairo_fill(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, r * 0.07);
    // Angles run clockwise on screen from the right, so 0.15 to 0.85 of a half turn is the lower
    // part of the circle: a smile.
    cairo_arc(cr, cx, cy + r * 0.12, r * 0.13, 0.15 * kPi, 0.85 * kPi);
    cairo_set_source_rgba(cr, 0.16, 0.1, 0.08, 0.85);
    cairo_stroke(cr);
}

// Where the face sits: shapes with a heavy bottom carry it lower.
double faceY(std::string_view shape, double cy, double r) {
    return shape == "triangle" ? cy + r * 0.22 : shape == "star" ? cy + r * 0.05 : cy;
}

void shadedFill(cairo_t* cr, const BlockLook& look, double cx, double cy, double r) {
    // The gradient's inner circle is off to the upper left, so the light seems to come from there,
    // in line with the gloss.
    cairo_pattern_t* body =
        cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.45, r * 0.1, cx, cy, r * 1.25);
    const Rgba light = shade(look.fill, 1.45);
    const Rgba dark = shade(look.fill, 0.78);
    cairo_pattern_add_color_stop_rgba(body, 0, light.r, light.g, light.b, 1);
    cairo_pattern_add_color_stop_rgba(body, 0.5, look.fill.r, look.fill.g, look.fill.b, 1);
    cairo_pattern_add_color_stop_rgba(body, 1, dark.r, dark.g, dark.b, 1);
    cairo_set_source(cr, body);
    // The path is kept because drawBlock strokes the outline along it next.
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so this one can be dropped.
    cairo_pattern_destroy(body);
}

void gloss(cairo_t* cr, double cx, double cy, double r) {
    // The tilt and squash apply only while the unit circle is added, which makes it a slanted
    // oval; the restore gives later drawing its normal coordinates back.
    cairo_save(cr);
    cairo_translate(cr, cx - r * 0.3, cy - r * 0.48);
    cairo_rotate(cr, -0.5);
    cairo_scale(cr, r * 0.3, r * 0.14);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_fill(cr);
}

}  // namespace

bool isBlockShape(std::string_view shape) {
    return std::find(kShapes.begin(), kShapes.end(), shape) != kShapes.end();
}

void shapePath(cairo_t* cr, std::string_view shape, double cx, double cy, double r) {
    if (shape == "square") {
        roundedRect(cr, cx - r * 0.86, cy - r * 0.86, r * 1.72, r * 1.72, r * 0.24);
    } else if (shape == "triangle") {
        // The centre is lowered because a triangle reaches further up than down: the unrounded
        // shape spans from cy - 0.92 r to cy + 0.7 r.
        roundedPolygon(cr, regular(cx, cy + r * 0.16, r * 1.08, 3, -kPi / 2, 0), 0.2);
    } else if (shape == "diamond") {
        roundedPolygon(cr, regular(cx, cy, r * 1.04, 4, -kPi / 2, 0), 0.18);
    } else if (shape == "star") {
        roundedPolygon(cr, regular(cx, cy + r * 0.06, r * 1.08, 5, -kPi / 2, 0.55), 0.16);
    } else {
        // "circle" and any unknown name end up here, so a path is always made; isBlockShape is the
        // check for valid names.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r * 0.84, 0, 2 * kPi);
    }
}

void drawBlock(cairo_t* cr, const BlockLook& look, double cx, double cy, double r) {
    // The same outline 0.08 r lower, painted first so that only its bottom edge shows under the
    // block.
    shapePath(cr, look.shape, cx, cy + r * 0.08, r);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
    cairo_fill(cr);
    shapePath(cr, look.shape, cx, cy, r);
    shadedFill(cr, look, cx, cy, r);
    setColor(cr, look.outline);
    cairo_set_line_width(cr, r * 0.1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    gloss(cr, cx, cy, r);
    if (look.face) {
        face(cr, cx, faceY(look.shape, cy, r), r);
    }
}

void drawGlowingBlock(cairo_t* cr, const BlockLook& look, double cx, double cy, double r,
                      double haloR) {
    const Rgba glow = shade(look.fill, 1.3);
    // The inner circle starts at 0.6 r, under the block, so the glow is already bright at its
    // edge; haloR should be larger than r for it to show.
    cairo_pattern_t* halo = cairo_pattern_create_radial(cx, cy, r * 0.6, cx, cy, haloR);
    cairo_pattern_add_color_stop_rgba(halo, 0, 1, 1, 1, 0.95);
    cairo_pattern_add_color_stop_rgba(halo, 0.55, glow.r, glow.g, glow.b, 0.75);
    cairo_pattern_add_color_stop_rgba(halo, 1, glow.r, glow.g, glow.b, 0);
    cairo_arc(cr, cx, cy, haloR, 0, 2 * kPi);
    cairo_set_source(cr, halo);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);
    // Works on a copy, leaving the caller's look unchanged; shape and face carry over.
    BlockLook lit = look;
    lit.fill = shade(look.fill, 1.12);
    lit.outline = {1, 1, 1, 1};
    drawBlock(cr, lit, cx, cy, r);
}

}  // namespace quibo::baker
