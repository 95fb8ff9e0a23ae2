/*
 * Draws avatar heads and rounded outlines with cairo from the fields of a recipe and returns them
 * as PNG bytes. titlePictureDrawer looks up the drawing function for a kind in a small table. Each
 * function reads its fields while it draws, does not stop at a bad one, and leaves it to finish to
 * decide whether there is a picture. Shapes are painted from back to front, so the order of the
 * calls decides what covers what.
 */
#include "title_kinds.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "canvas.hpp"

namespace quibo::baker {

namespace {

constexpr double kPi = std::numbers::pi;
// Must agree with the branches of drawHair, five cases and the default, and with the "0 to 5"
// written out in drawAvatar's message.
constexpr int kHairStyles = 6;

// Asked once, after all fields have been read, so one run can report several bad fields.
std::optional<std::vector<std::uint8_t>> finish(const RecipeFields& fields, const Canvas& canvas) {
    if (!fields.good()) {
        return std::nullopt;
    }
    return canvas.png();
}

void fillCircle(cairo_t* cr, double x, double y, double r, Rgba color) {
    // Drops any path left over, which the arc would otherwise join with a straight line.
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    setColor(cr, color);
    cairo_fill(cr);
}

// The hair behind and over the face; each style reads at a glance even small.
void drawHair(cairo_t* cr, int style, double cx, double cy, double r, Rgba hair) {
    setColor(cr, hair);
    cairo_new_path(cr);
    // Angles grow clockwise as y points down, so an arc from pi to 2 pi is the upper half of a
    // circle. Sizes are multiples of the head radius r, and each branch only builds a path; the
    // one fill at the end paints it.
    switch (style) {
        case 0:  // short, round
            cairo_arc(cr, cx, cy - r * 0.1, r * 1.02, kPi * 1.0, kPi * 2.0);
            break;
        case 1:  // long, down to the shoulders
            cairo_arc(cr, cx, cy - r * 0.05, r * 1.08, kPi * 0.95, kPi * 2.05);
            cairo_rectangle(cr, cx - r * 1.08, cy - r * 0.1, r * 0.35, r * 1.2);
            // Starts at 0.73 r and is 0.35 r wide, so it ends at 1.08 r, the mirror image of the
            // left strand.
            cairo_rectangle(cr, cx + r * 0.73, cy - r * 0.1, r * 0.35, r * 1.2);
            break;
        case 2:  // spikes
            for (int k = 0; k < 5; ++k) {
                // The spikes point to 1.1, 1.3, 1.5, 1.7 and 1.9 pi, so the middle one stands
                // straight up. Their feet at 0.9 r lie within the head and only the tips, at 1.45
                // r, stick out far.
                const double a = kPi * (1.1 + 0.2 * k);
                cairo_move_to(cr, cx + std::cos(a - 0.25) * r * 0.9,
                              cy + std::sin(a - 0.25) * r * 0.9);
                cairo_line_to(cr, cx + std::cos(a) * r * 1.45, cy + std::sin(a) * r * 1.45);
                cairo_line_to(cr, cx + std::cos(a + 0.25) * r * 0.9,
                              cy + std::sin(a + 0.25) * r * 0.9);
                cairo_close_path(cr);
            }
            cairo_arc(cr, cx, cy - r * 0.15, r * 0.98, kPi, 2 * kPi);
            break;
        case 3:  // two buns
            cairo_arc(cr, cx - r * 0.8, cy - r * 0.8, r * 0.38, 0, 2 * kPi);
            // Without a new sub-path cairo would connect the two buns by a line, and the fill
            // would take in the area beside it.
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + r * 0.8, cy - r * 0.8, r * 0.38, 0, 2 * kPi);
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy - r * 0.1, r * 1.0, kPi, 2 * kPi);
            break;
        case 4:  // a cap with a peak
            cairo_arc(cr, cx, cy - r * 0.2, r * 1.0, kPi, 2 * kPi);
            // Runs from 0.2 r left of the centre to 1.25 r right of it, so the peak juts out past
            // the head on one side.
            cairo_rectangle(cr, cx - r * 0.2, cy - r * 0.32, r * 1.45, r * 0.2);
            break;
        default:  // a side parting
            cairo_move_to(cr, cx - r * 1.0, cy - r * 0.1);
            cairo_curve_to(cr, cx - r * 1.1, cy - r * 1.5, cx + r * 1.2, cy - r * 1.4, cx + r * 1.0,
                           cy + r * 0.1);
            cairo_line_to(cr, cx + r * 0.2, cy - r * 0.55);
            cairo_close_path(cr);
            break;
    }
    cairo_fill(cr);
}

void drawFace(cairo_t* cr, double cx, double cy, double r, Rgba eyes) {
    fillCircle(cr, cx - r * 0.35, cy + r * 0.05, r * 0.12, eyes);
    fillCircle(cr, cx + r * 0.35, cy + r * 0.05, r * 0.12, eyes);
    // The highlights go on after the eyes, each 0.04 r to the right and up from the eye's centre.
    fillCircle(cr, cx - r * 0.31, cy + r * 0.01, r * 0.04, {1, 1, 1, 1});
    fillCircle(cr, cx + r * 0.39, cy + r * 0.01, r * 0.04, {1, 1, 1, 1});
    fillCircle(cr, cx - r * 0.58, cy + r * 0.32, r * 0.12, {1, 0.55, 0.6, 0.55});
    fillCircle(cr, cx + r * 0.58, cy + r * 0.32, r * 0.12, {1, 0.55, 0.6, 0.55});
    cairo_new_path(cr);
    // This stretch of the circle is its lower part, which makes a smile.
    cairo_arc(cr, cx, cy + r * 0.28, r * 0.25, kPi * 0.15, kPi * 0.85);
    setColor(cr, shade(eyes, 1.2));
    // Below a radius of about 29 the line would get thinner than 2, so small faces keep a visible
    // mouth.
    cairo_set_line_width(cr, std::max(2.0, r * 0.07));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// A friendly head and shoulders: shirt, head, hair of one of six styles, face.
std::optional<std::vector<std::uint8_t>> drawAvatar(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const int style = f.whole("hairStyle", 0);
    if (style < 0 || style >= kHairStyles) {
        f.fault("'hairStyle' must be 0 to 5");
    }
    // The shorter side sets the scale: 200 by 300 gives a radius of 60, with the head's centre at
    // 100, 132.
    const double r = std::min(w, h) * 0.3;
    const double cx = w / 2.0;
    const double cy = h * 0.44;
    const Rgba outline = f.color("outline", "#5a3a22");
    // Shoulders.
    cairo_new_path(cr);
    // The centre lies below the picture, so only a dome shows. At 200 by 200, r is 60 and the
    // dome's top is at 143, while the head reaches down to 148 and so overlaps it.
    cairo_arc(cr, cx, h + r * 0.55, r * 1.5, kPi, 2 * kPi);
    setColor(cr, f.color("shirt", "#5ab0ff"));
    // Keeps the path, so the outline can follow the same edge.
    cairo_fill_preserve(cr);
    setColor(cr, outline);
    cairo_set_line_width(cr, std::max(2.0, r * 0.06));
    cairo_stroke(cr);
    if (style == 1) {
        drawHair(cr, style, cx, cy, r, f.color("hair", "#6b3f1d"));
    }
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    setColor(cr, f.color("skin", "#ffd9b5"));
    cairo_fill_preserve(cr);
    setColor(cr, outline);
    cairo_stroke(cr);
    // Hair covers the head's outline at the crown, and the face comes last. In style 0 the hair
    // ends 0.1 r above the centre and the eyes begin at 0.07 r above it, so they just clear it.
    drawHair(cr, style, cx, cy, r, f.color("hair", "#6b3f1d"));
    drawFace(cr, cx, cy, r, f.color("eyes", "#3a2a20"));
    return finish(f, canvas);
}

// Only an outline, so what lies under it shows through.
std::optional<std::vector<std::uint8_t>> drawRing(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const double width = f.number("width", 8);
    // A stroke lies half on either side of its path, so the path is moved in by half the width.
    // With width 8 in a picture 100 wide it starts at 4 and is 92 wide, and the line's outer edge
    // meets the border.
    roundedRect(cr, width / 2.0, width / 2.0, w - width, h - width, f.number("radius", 30));
    setColor(cr, f.color("outline", "#ffffff"));
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    return finish(f, canvas);
}

// The entry count is written out, so it has to grow with each new kind.
constexpr DrawerTable<2> kDrawers{{
    {"avatar", drawAvatar},
    {"ring", drawRing},
}};

}  // namespace

PictureDrawer titlePictureDrawer(std::string_view kind) {
    return findDrawer(kDrawers, kind);
}

}  // namespace quibo::baker
