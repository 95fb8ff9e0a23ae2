/*
 * Draws skylines and button icons as cairo paths, each picked by name from a table. For a skyline,
 * the landmark functions only add outlines to the current path, and drawSkyline then fills and
 * strokes the whole row at once, adding windows for the city. Icon functions instead paint for
 * themselves and leave the path empty when done. Sizes are shares of the height or radius passed
 * in, and y grows downwards, so "base - h" lies above the base. Both drawing entry points expect
 * an empty path on entry, since leftover segments would be painted too.
 */
#include "scenery.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "canvas.hpp"
#include "motifs.hpp"
#include "shapes.hpp"

namespace quibo::baker {

namespace {

constexpr double kPi = std::numbers::pi;

using Landmark = void (*)(cairo_t* cr, double x, double base, double h);

// The upper half of a circle whose centre lies 0.2 h below the base, so the hill rises 0.9 h above
// it and its flat edge sits under the ground line.
void hill(cairo_t* cr, double x, double base, double h) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, base + h * 0.2, h * 1.1, kPi, 2 * kPi);
    cairo_close_path(cr);
}
// The top is cut flat, 0.16 h wide, so the outline stroke has no needle-sharp tip.
void pyramid(cairo_t* cr, double x, double base, double h) {
    cairo_move_to(cr, x - h, base);
    cairo_line_to(cr, x - h * 0.08, base - h);
    cairo_line_to(cr, x + h * 0.08, base - h);
    cairo_line_to(cr, x + h, base);
    cairo_close_path(cr);
}
void tower(cairo_t* cr, double x, double base, double h) {
    const double w = h * 0.32;
    cairo_rectangle(cr, x - w / 2, base - h * 0.8, w, h * 0.8);
    // The roof is 1.4 times as wide as the walls, so it overhangs them by 0.2 w on each side, and
    // its tip reaches 1.15 h.
    cairo_move_to(cr, x - w * 0.7, base - h * 0.8);
    cairo_line_to(cr, x, base - h * 1.15);
    cairo_line_to(cr, x + w * 0.7, base - h * 0.8);
    cairo_close_path(cr);
}
void sail(cairo_t* cr, double x, double base, double h) {
    // Two closed outlines: the hull, sagging between its two ends, and above it the sail, bulging
    // to the right of a nearly straight edge.
    cairo_move_to(cr, x - h * 0.6, base - h * 0.2);
    cairo_curve_to(cr, x - h * 0.3, base + h * 0.05, x + h * 0.3, base + h * 0.05, x + h * 0.6,
                   base - h * 0.2);
    cairo_close_path(cr);
    cairo_move_to(cr, x - h * 0.05, base - h * 0.25);
    cairo_curve_to(cr, x + h * 0.4, base - h * 0.5, x + h * 0.35, base - h, x, base - h * 1.1);
    cairo_close_path(cr);
}
void chimney(cairo_t* cr, double x, double base, double h) {
    roundedRect(cr, x - h * 0.5, base - h * 0.45, h, h * 0.5, h * 0.08);
    cairo_rectangle(cr, x + h * 0.12, base - h * 1.05, h * 0.18, h * 0.7);
    // Without a new sub-path, cairo_arc would draw a line from the current point to the start of
    // the circle, tying the smoke puffs together.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + h * 0.3, base - h * 1.2, h * 0.16, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + h * 0.5, base - h * 1.35, h * 0.2, 0, 2 * kPi);
}
void building(cairo_t* cr, double x, double base, double h) {
    // The body reaches 0.05 h below the base, which puts nearly all of the rounding of the lower
    // corners under the ground line.
    roundedRect(cr, x - h * 0.28, base - h, h * 0.56, h * 1.05, h * 0.06);
}
void mast(cairo_t* cr, double x, double base, double h) {
    cairo_move_to(cr, x - h * 0.25, base);
    cairo_line_to(cr, x - h * 0.03, base - h);
    cairo_line_to(cr, x + h * 0.03, base - h);
    cairo_line_to(cr, x + h * 0.25, base);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, base - h * 1.05, h * 0.08, 0, 2 * kPi);
}
void cloud(cairo_t* cr, double x, double base, double h) {
    // Four overlapping circles, given as offsets and radius in shares of h.
    for (const auto& [dx, dy, r] : std::array<std::array<double, 3>, 4>{
             {{-0.5, -0.25, 0.3}, {0, -0.45, 0.42}, {0.5, -0.28, 0.32}, {0, -0.1, 0.3}}}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + dx * h, base + dy * h, r * h, 0, 2 * kPi);
    }
}
void chip(cairo_t* cr, double x, double base, double h) {
    roundedRect(cr, x - h * 0.4, base - h * 0.8, h * 0.8, h * 0.8, h * 0.1);
    // Three pins standing out of the top edge; each starts 0.18 h above the body and runs 0.02 h
    // into it, leaving no gap.
    for (int i = 0; i < 3; ++i) {
        cairo_rectangle(cr, x - h * 0.3 + i * h * 0.25, base - h * 0.98, h * 0.1, h * 0.2);
    }
}
void planet(cairo_t* cr, double x, double base, double h) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, base - h * 0.6, h * 0.45, 0, 2 * kPi);
    // The unit circle becomes a flat ring of half-width 0.8 h and half-height 0.16 h. cairo
    // transforms points as they are added, so after the restore the ring keeps its shape while the
    // later stroke has an even width.
    cairo_save(cr);
    cairo_translate(cr, x, base - h * 0.6);
    cairo_scale(cr, h * 0.8, h * 0.16);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

// Warm windows on the city's buildings, a few left dark.
void litWindows(cairo_t* cr, double w, double base, double height, int count) {
    for (int i = 0; i < count; ++i) {
        // Position and height repeat the formulas in drawSkyline; the two must change together or
        // the windows slide off their buildings.
        const double x = w * (i + 0.5) / count + (i % 2 == 0 ? -1 : 1) * w * 0.03;
        const double h = height * (0.75 + 0.25 * ((i * 7) % 3) / 2.0);
        for (int row = 0; row < 6; ++row) {
            for (int col = 0; col < 2; ++col) {
                const double wy = base - h + h * 0.1 + row * h * 0.15;
                // The sum decides which windows stay dark, so the pattern shifts from one building
                // to the next and is the same in every bake. On building 0 the dark ones are row 0
                // left, row 1 right, row 4 left and row 5 right.
                if (wy > base - h * 0.08 || (row * 3 + col + i) % 4 == 0) {
                    continue;
                }
                // The two columns cover -0.18 h to -0.04 h and 0.04 h to 0.18 h, even about the
                // middle and inside walls that stand at 0.28 h.
                roundedRect(cr, x - h * 0.18 + col * h * 0.22, wy, h * 0.14, h * 0.09, 3);
            }
        }
    }
    // One fill paints all the windows gathered above, so the path must hold nothing else by the
    // time this function is called.
    cairo_set_source_rgba(cr, 1, 0.9, 0.5, 0.85);
    cairo_fill(cr);
}

struct Skyline {
    std::string_view name;
    Landmark landmark;
    int count;
};
// A new skyline needs a landmark function and a row here; count is how many landmarks share the
// width.
constexpr std::array<Skyline, 10> kSkylines{{
    {"hills", hill, 4},
    {"pyramids", pyramid, 3},
    {"towers", tower, 5},
    {"sails", sail, 3},
    {"chimneys", chimney, 4},
    {"city", building, 7},
    {"masts", mast, 4},
    {"clouds", cloud, 4},
    {"chips", chip, 5},
    {"planets", planet, 3},
}};

// The pointer leads into the constant table, so it stays valid for the whole run.
const Skyline* findSkyline(std::string_view name) {
    const auto it = std::find_if(kSkylines.begin(), kSkylines.end(),
                                 [name](const Skyline& s) { return s.name == name; });
    return it == kSkylines.end() ? nullptr : &*it;
}

// Strokes and clears the current path. The width, cap and join stay set on the context afterwards.
void roundStroke(cairo_t* cr, Rgba color, double width) {
    setColor(cr, color);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void pauseIcon(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    // Each bar is 0.32 r wide and centred 0.32 r from the middle, which leaves a gap of the same
    // width between them.
    for (const double side : {-1.0, 1.0}) {
        roundedRect(cr, cx + side * r * 0.32 - r * 0.16, cy - r * 0.55, r * 0.32, r * 1.1,
                    r * 0.12);
    }
    setColor(cr, color);
    cairo_fill(cr);
}
void arrowIcon(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    cairo_move_to(cr, cx - r * 0.7, cy + r * 0.55);
    cairo_line_to(cr, cx + r * 0.45, cy - r * 0.6);
    // The shaft is stroked before the head is begun, since both need a different line width and
    // the head is filled as well.
    roundStroke(cr, color, r * 0.22);
    cairo_move_to(cr, cx + r * 0.7, cy - r * 0.85);
    cairo_line_to(cr, cx + r * 0.05, cy - r * 0.7);
    cairo_line_to(cr, cx + r * 0.55, cy - r * 0.2);
    cairo_close_path(cr);
    setColor(cr, color);
    // The head's path is kept so that the thin stroke in the same colour can round off its
    // corners.
    cairo_fill_preserve(cr);
    roundStroke(cr, color, r * 0.1);
}
void glassesIcon(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    for (const double side : {-1.0, 1.0}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + side * r * 0.45, cy + r * 0.05, r * 0.34, 0, 2 * kPi);
    }
    // The move starts the bridge as its own sub-path; its ends lie just inside the lenses' inner
    // edges at 0.11 r, so the strokes meet.
    cairo_move_to(cr, cx - r * 0.12, cy - r * 0.02);
    cairo_curve_to(cr, cx - r * 0.05, cy - r * 0.15, cx + r * 0.05, cy - r * 0.15, cx + r * 0.12,
                   cy - r * 0.02);
    roundStroke(cr, color, r * 0.14);
}
void bombIcon(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    // Begins with a bare arc, so it relies on the path being empty; each fill or stroke below
    // clears it again for the next part. Only the body and fuse take the given colour.
    cairo_arc(cr, cx - r * 0.08, cy + r * 0.15, r * 0.62, 0, 2 * kPi);
    setColor(cr, color);
    cairo_fill(cr);
    cairo_move_to(cr, cx + r * 0.3, cy - r * 0.3);
    cairo_curve_to(cr, cx + r * 0.5, cy - r * 0.6, cx + r * 0.7, cy - r * 0.5, cx + r * 0.75,
                   cy - r * 0.8);
    roundStroke(cr, color, r * 0.12);
    cairo_arc(cr, cx + r * 0.78, cy - r * 0.86, r * 0.14, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 0.8, 0.2, 1);
    cairo_fill(cr);
    cairo_arc(cr, cx - r * 0.3, cy - r * 0.1, r * 0.14, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_fill(cr);
}
void checkIcon(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    cairo_move_to(cr, cx - r * 0.6, cy);
    cairo_line_to(cr, cx - r * 0.15, cy + r * 0.45);
    cairo_line_to(cr, cx + r * 0.65, cy - r * 0.5);
    // The wide stroke goes first and clears the path, so the tick is traced again for the narrower
    // one on top. That leaves a rim of (0.42 - 0.26) / 2 = 0.08 r on each side.
    roundStroke(cr, shade(color, 0.5), r * 0.42);
    cairo_move_to(cr, cx - r * 0.6, cy);
    cairo_line_to(cr, cx - r * 0.15, cy + r * 0.45);
    cairo_line_to(cr, cx + r * 0.65, cy - r * 0.5);
    roundStroke(cr, color, r * 0.26);
}
void plusIcon(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    cairo_move_to(cr, cx - r * 0.55, cy);
    cairo_line_to(cr, cx + r * 0.55, cy);
    cairo_move_to(cr, cx, cy - r * 0.55);
    cairo_line_to(cr, cx, cy + r * 0.55);
    roundStroke(cr, color, r * 0.28);
}
void multiplyIcon(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    cairo_move_to(cr, cx - r * 0.45, cy - r * 0.45);
    cairo_line_to(cr, cx + r * 0.45, cy + r * 0.45);
    cairo_move_to(cr, cx + r * 0.45, cy - r * 0.45);
    cairo_line_to(cr, cx - r * 0.45, cy + r * 0.45);
    // Same rim as the tick's: both strokes of the cross go into one path, so the top coat covers
    // the crossing without a seam.
    roundStroke(cr, shade(color, 0.45), r * 0.4);
    cairo_move_to(cr, cx - r * 0.45, cy - r * 0.45);
    cairo_line_to(cr, cx + r * 0.45, cy + r * 0.45);
    cairo_move_to(cr, cx + r * 0.45, cy - r * 0.45);
    cairo_line_to(cr, cx - r * 0.45, cy + r * 0.45);
    roundStroke(cr, color, r * 0.24);
}
void boltIcon(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    cairo_move_to(cr, cx + r * 0.15, cy - r * 0.9);
    cairo_line_to(cr, cx - r * 0.5, cy + r * 0.1);
    cairo_line_to(cr, cx - r * 0.02, cy + r * 0.1);
    cairo_line_to(cr, cx - r * 0.2, cy + r * 0.9);
    cairo_line_to(cr, cx + r * 0.5, cy - r * 0.15);
    cairo_line_to(cr, cx + r * 0.02, cy - r * 0.15);
    cairo_close_path(cr);
    setColor(cr, color);
    // Keeps the path for the outline, which is drawn over the edge of the fill.
    cairo_fill_preserve(cr);
    roundStroke(cr, shade(color, 0.5), r * 0.08);
}
// A friendly gloved hand pointing up, its fingertip at the top centre.
void handIcon(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    // Three overlapping bodies, in the order finger, palm, thumb; a later one paints over the part
    // of an earlier one it covers.
    const BodyStyle glove{color, shade(color, 0.45), r * 0.2, r * 0.1, 0, true};
    drawBody(cr, cx - r * 0.16, cy - r * 0.95, r * 0.34, r * 1.1, glove);
    drawBody(cr, cx - r * 0.55, cy - r * 0.2, r * 1.05, r * 1.05,
             {glove.fill, glove.outline, r * 0.4, r * 0.1, 0, true});
    drawBody(cr, cx - r * 0.7, cy - r * 0.05, r * 0.3, r * 0.55, glove);
}

void motifIcon(cairo_t* cr, std::string_view motif, double cx, double cy, double r, Rgba color) {
    drawMotif(cr, motif, cx, cy, r, color);
}

struct Icon {
    std::string_view name;
    void (*draw)(cairo_t*, double, double, double, Rgba);
};
// Built-in icons, searched before the motifs. "none" is a valid name that draws nothing, so a
// recipe can ask for no icon without being treated as wrong.
constexpr std::array<Icon, 10> kIcons{{
    {"hand", handIcon},
    {"pause", pauseIcon},
    {"arrow", arrowIcon},
    {"glasses", glassesIcon},
    {"bomb", bombIcon},
    {"check", checkIcon},
    {"plus", plusIcon},
    {"multiply", multiplyIcon},
    {"bolt", boltIcon},
    {"none", [](cairo_t*, double, double, double, Rgba) {}},
}};

}  // namespace

bool isSkyline(std::string_view skyline) {
    return findSkyline(skyline) != nullptr;
}

void drawSkyline(cairo_t* cr, std::string_view skyline, double w, double base, double height,
                 Rgba color) {
    const Skyline* s = findSkyline(skyline);
    // An unknown name draws nothing; isSkyline lets a caller tell the two cases apart beforehand.
    if (s == nullptr) {
        return;
    }
    for (int i = 0; i < s->count; ++i) {
        // Each landmark sits in the middle of its equal share of w, nudged 3% of w left or right
        // in turn. With w = 1000 and four landmarks the first two land at 125 - 30 = 95 and 375 +
        // 30 = 405.
        const double x = w * (i + 0.5) / s->count + (i % 2 == 0 ? -1 : 1) * w * 0.03;
        // Heights run through 0.75, 0.875 and 1 times height as i goes 0, 1, 2, then repeat,
        // giving an uneven row without random numbers.
        const double h = height * (0.75 + 0.25 * ((i * 7) % 3) / 2.0);
        s->landmark(cr, x, base, h);
    }
    setColor(cr, color);
    // The whole row is one path, so a translucent colour does not build up where landmarks
    // overlap.
    cairo_fill_preserve(cr);
    setColor(cr, shade(color, 0.82));
    cairo_set_line_width(cr, 6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // Only the city has windows, and they have to wait for the stroke above, which empties the
    // path.
    if (s->landmark == building) {
        litWindows(cr, w, base, height, s->count);
    }
}

bool isIcon(std::string_view icon) {
    return isMotif(icon) || std::any_of(kIcons.begin(), kIcons.end(),
                                        [icon](const Icon& i) { return i.name == icon; });
}

void drawIcon(cairo_t* cr, std::string_view icon, double cx, double cy, double r, Rgba color) {
    for (const Icon& i : kIcons) {
        // A built-in icon wins over a motif of the same name.
        if (i.name == icon) {
            i.draw(cr, cx, cy, r, color);
            return;
        }
    }
    if (isMotif(icon)) {
        motifIcon(cr, icon, cx, cy, r, color);
    }
}

}  // namespace quibo::baker
