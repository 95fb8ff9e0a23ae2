/*
 * Draws the pictures of the stage map: land tiles with their road, padlocks, pins, round buttons,
 * cloud cover and the bulb counter's plate. mapPictureDrawer looks a kind up in kMapDrawers, and
 * the drawer found there reads its recipe fields, paints back to front on its own Canvas and hands
 * it to finish. Fields are read while painting goes on, so a fault can come late and the good flag
 * is tested at the end. The small helpers share the cairo context, so the path, colour and line
 * settings one leaves behind carry over to the next.
 */
#include "map_kinds.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "canvas.hpp"
#include "scenery.hpp"

namespace quibo::baker {

namespace {

constexpr double kPi = std::numbers::pi;
using Png = std::optional<std::vector<std::uint8_t>>;

// Tested after the drawing, because a bad field may be read at any step; a faulty recipe then
// yields no picture.
Png finish(const RecipeFields& fields, const Canvas& canvas) {
    return fields.good() ? std::optional(canvas.png()) : std::nullopt;
}

struct Point {
    double x = 0;
    double y = 0;
};

// The road's points, in picture pixels from the top-left; a fault when malformed.
std::vector<Point> roadPoints(const RecipeFields& f) {
    std::vector<Point> points;
    const auto it = f.json().find("path");
    // roadCurve and roadX read the first point without a check, so a shorter list must not get
    // through. The tests run in this order because size() says little before the value is known to
    // be a list.
    if (it == f.json().end() || !it->is_array() || it->size() < 2) {
        f.fault("'path' must list at least two [x, y] points");
        return points;
    }
    for (const auto& p : *it) {
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
            f.fault("'path' must list [x, y] points");
            return {};
        }
        points.push_back({p[0].get<double>(), p[1].get<double>()});
    }
    return points;
}

// A smooth curve through every point (Catmull-Rom turned into Bezier segments).
void roadCurve(cairo_t* cr, const std::vector<Point>& p) {
    cairo_new_path(cr);
    cairo_move_to(cr, p[0].x, p[0].y);
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        // The end points stand in for the neighbours missing at either end. For (0,0), (60,0),
        // (120,60) the first segment's handles are (10,0) and (40,-10), and the next one starts
        // with (80,10). That mirrors (40,-10) about (60,0), so the road passes the point without a
        // kink.
        const Point& a = p[i == 0 ? 0 : i - 1];
        const Point& b = p[i];
        const Point& c = p[i + 1];
        const Point& d = p[std::min(i + 2, p.size() - 1)];
        cairo_curve_to(cr, b.x + (c.x - a.x) / 6, b.y + (c.y - a.y) / 6, c.x - (d.x - b.x) / 6,
                       c.y - (d.y - b.y) / 6, c.x, c.y);
    }
}

// Strokes the same curve four times, wide to narrow: a faint shadow, a darker edge, the surface
// and a dashed middle line. The widths 104, 92 and 76 leave 6 units of shadow and 8 of edge on
// each side. The curve is built anew each time because cairo_stroke clears the path.
void drawRoad(cairo_t* cr, const std::vector<Point>& points, Rgba road) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    roadCurve(cr, points);
    setColor(cr, {0, 0, 0, 0.12});
    cairo_set_line_width(cr, 104);
    cairo_stroke(cr);
    roadCurve(cr, points);
    setColor(cr, shade(road, 0.72));
    cairo_set_line_width(cr, 92);
    cairo_stroke(cr);
    roadCurve(cr, points);
    setColor(cr, road);
    cairo_set_line_width(cr, 76);
    cairo_stroke(cr);
    // The round caps add 4 units to both ends of a dash, so 18 on and 30 off look like 26 and 22.
    const double dash[] = {18, 30};
    cairo_set_dash(cr, dash, 2, 0);
    roadCurve(cr, points);
    setColor(cr, shade(road, 0.88));
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    // Dashes stay set on the context, so they are switched off for later strokes.
    cairo_set_dash(cr, nullptr, 0, 0);
}

// Where the road crosses the row y (the nearest point's x when it does not).
double roadX(const std::vector<Point>& p, double y) {
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const double y0 = p[i].y;
        const double y1 = p[i + 1].y;
        // The product is zero or negative just when y lies between the two ends. Level segments
        // are skipped, as they would divide by zero. Between (100,0) and (300,200), row 50 gives x
        // = 150; this follows the straight line, so the drawn curve may differ a little.
        if ((y - y0) * (y - y1) <= 0 && y0 != y1) {
            return p[i].x + (p[i + 1].x - p[i].x) * (y - y0) / (y1 - y0);
        }
    }
    // No segment spans the row, so the first point's x is used.
    return p.front().x;
}

// Scatters bushes made of one large circle and a smaller one at each side. The three share one
// path and one fill, so a translucent colour does not darken where they overlap.
void tufts(cairo_t* cr, double w, double h, Rgba color, std::uint32_t seed, int count) {
    Scatter scatter(seed);
    for (int i = 0; i < count; ++i) {
        const double x = scatter.next() * w;
        const double y = scatter.next() * h;
        const double r = 18 + 34 * scatter.next();
        cairo_new_path(cr);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_arc(cr, x + r * 0.9, y + r * 0.2, r * 0.7, 0, 2 * kPi);
        cairo_arc(cr, x - r * 0.9, y + r * 0.25, r * 0.6, 0, 2 * kPi);
        setColor(cr, color);
        cairo_fill(cr);
    }
}

void nightStars(cairo_t* cr, double w, double h, std::uint32_t seed) {
    // Its own Scatter, started from a mixed seed, keeps the stars from following the tufts'
    // sequence. Unsigned arithmetic makes a large seed wrap around without harm.
    Scatter scatter(seed * 31U + 5U);
    for (int i = 0; i < 70; ++i) {
        const double r = 2 + 4 * scatter.next();
        cairo_new_path(cr);
        cairo_arc(cr, scatter.next() * w, scatter.next() * h, r, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 0.9, 0.35 + 0.5 * scatter.next());
        cairo_fill(cr);
    }
}

// The land's landmarks in groups beside the road, a little shadow under each group.
void landmarks(cairo_t* cr, const std::vector<Point>& road, double w, double h,
               std::string_view skyline, Rgba color, std::uint32_t seed) {
    Scatter scatter(seed * 17U + 3U);
    constexpr int kGroups = 4;
    for (int g = 0; g < kGroups; ++g) {
        // The foot of the group: for h = 1000 the four stand at 200, 450, 700 and 950.
        const double base = h * (g + 0.8) / kGroups;
        // Looks at the road 80 units above the foot, level with the landmarks themselves rather
        // than the ground under them.
        const double along = roadX(road, base - 80);
        const double groupW = 300 + 80 * scatter.next();
        const double left =
            along > w / 2 ? 40 + 40 * scatter.next() : w - groupW - 40 - 40 * scatter.next();
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, left + groupW / 2, base + 6);
        cairo_scale(cr, groupW / 2, 26);
        // A unit circle under the scale becomes a flat ellipse. The path keeps that shape after
        // the inner restore, so the fill and the skyline work in unscaled units.
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        setColor(cr, {0, 0, 0, 0.13});
        cairo_fill(cr);
        cairo_translate(cr, left, 0);
        drawSkyline(cr, skyline, groupW, base, 150 + 60 * scatter.next(), color);
        cairo_restore(cr);
    }
}

// A light mist along the top and bottom edges, the same on every tile, so that the seam
// between two lands of different colours meets in it.
void edgeMist(cairo_t* cr, double w, double h, Rgba mist) {
    for (int side = 0; side < 2; ++side) {
        const double y0 = side == 0 ? 0 : h;
        const double y1 = side == 0 ? 110 : h - 110;
        // The gradient starts at the outer edge and fades inwards. With h = 1000 the lower one
        // runs from 1000 up to 890, so the rectangle must start at the smaller of the two.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
        cairo_pattern_add_color_stop_rgba(p, 0, mist.r, mist.g, mist.b, mist.a);
        cairo_pattern_add_color_stop_rgba(p, 1, mist.r, mist.g, mist.b, 0);
        cairo_rectangle(cr, 0, std::min(y0, y1), w, 110);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

// One land of the map: its ground, the road through its stages, its landmarks. The tile is
// drawn in the units of `design` (the size it is shown at; the road's points are in them)
// into a picture of `size`, which may be smaller: the map is shown enlarged, soft shapes
// lose nothing by it and the map's pictures take far less memory.
Png drawMapTile(const RecipeFields& f) {
    const auto [pw, ph] = f.size("size");
    const auto [w, h] = f.json().contains("design") ? f.size("design") : f.size("size");
    Canvas canvas(pw, ph);
    cairo_t* cr = canvas.cr();
    // From here on the drawing uses design units. A 540-wide picture of a 1080-wide design gets
    // scale 0.5, and the road's 76 units come out as 38 pixels.
    cairo_scale(cr, static_cast<double>(pw) / w, static_cast<double>(ph) / h);
    const std::vector<Point> road = roadPoints(f);
    const std::string skyline = f.text("skyline", "hills");
    if (!isSkyline(skyline)) {
        f.fault("unknown 'skyline' '" + skyline + "'");
    }
    // Stops before painting, since landmarks and drawRoad need at least one point.
    if (road.empty() || !f.good()) {
        return std::nullopt;
    }
    const auto seed = static_cast<std::uint32_t>(f.whole("seed", 1));
    const Rgba top = f.color("top", "#bff0a0");
    const Rgba bottom = f.color("bottom", "#8fdc72");
    // The order matters: the ground covers the whole tile, the road must lie over tufts and
    // landmarks, and the mist comes last so that it veils the road's ends too.
    verticalGradient(cr, w, h, top, bottom);
    if (f.flag("night", false)) {
        nightStars(cr, w, h, seed);
    }
    tufts(cr, w, h, shade(bottom, 1.08), seed, 26);
    // The shifted seed gives the second set its own places instead of covering the first.
    tufts(cr, w, h, shade(top, 0.93), seed + 101U, 14);
    landmarks(cr, road, w, h, skyline, f.color("propColor", "#5aa344"), seed);
    drawRoad(cr, road, f.color("road", "#f6e7b8"));
    edgeMist(cr, w, h, f.color("mist", "#ffffffb0"));
    return finish(f, canvas);
}

void padlockBody(cairo_t* cr, double w, double h, Rgba fill, Rgba outline) {
    const double bodyW = w * 0.72;
    const double bodyH = h * 0.5;
    drawBody(cr, (w - bodyW) / 2, h * 0.44, bodyW, bodyH, {fill, outline, w * 0.12, 7, 8, true});
    // The keyhole.
    const double cx = w / 2;
    const double cy = h * 0.44 + bodyH * 0.42;
    cairo_new_path(cr);
    // Circle and slot form one path and turn the same way, so their overlap stays filled under
    // cairo's default winding rule.
    cairo_arc(cr, cx, cy, w * 0.06, 0, 2 * kPi);
    cairo_move_to(cr, cx - w * 0.035, cy);
    cairo_line_to(cr, cx + w * 0.035, cy);
    cairo_line_to(cr, cx + w * 0.05, cy + h * 0.14);
    cairo_line_to(cr, cx - w * 0.05, cy + h * 0.14);
    cairo_close_path(cr);
    setColor(cr, shade(outline, 0.9));
    cairo_fill(cr);
}

// A padlock; `open` lifts and turns its shackle.
Png drawPadlock(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const Rgba fill = f.color("fill", "#ffcf3f");
    const Rgba outline = f.color("outline", "#8a5a14");
    const bool open = f.flag("open", false);
    cairo_save(cr);
    if (open) {
        // Cairo applies these from last to first: the pivot near the right leg moves to the
        // origin, the shackle turns about 29 degrees counter-clockwise, and it is put back 0.12 h
        // higher. In a 100 x 100 picture the right leg's end goes from (74,50) to about (78,36),
        // clear of the body's top at 44, while the left end lands near (36,59), still behind the
        // body.
        cairo_translate(cr, w * 0.72, h * 0.3);
        cairo_rotate(cr, -0.5);
        cairo_translate(cr, -w * 0.72, -h * 0.42);
    }
    cairo_new_path(cr);
    cairo_arc(cr, w / 2, h * 0.36, w * 0.24, kPi, 2 * kPi);
    cairo_line_to(cr, w * 0.74, h * 0.5);
    // The left leg is a separate subpath that ends where the arc begins; the round caps hide the
    // join.
    cairo_move_to(cr, w * 0.26, h * 0.5);
    cairo_line_to(cr, w * 0.26, h * 0.36);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, outline);
    cairo_set_line_width(cr, w * 0.13);
    // Keeps the path for the narrower stroke, which leaves a dark rim of 0.025 w on each side.
    cairo_stroke_preserve(cr);
    setColor(cr, f.color("shackle", "#d8dde6"));
    cairo_set_line_width(cr, w * 0.08);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Drawn after the shackle, so the body hides the ends of its legs.
    padlockBody(cr, w, h, fill, outline);
    return finish(f, canvas);
}

// A map pin pointing down at a stage, with a smiling face of the character's colour. The
// map stands a pin's bottom on the stage's middle: `lift` leaves that much clear below the
// tip, so the pin stands over the stage's number instead of on it.
Png drawMapPin(const RecipeFields& f) {
    const auto [w, full] = f.size("size");
    Canvas canvas(w, full);
    cairo_t* cr = canvas.cr();
    // With a full height of 200 and a lift of 50, h is 150 and the tip sits at 146. The limits
    // keep a negative lift from pushing the tip out and a large one from taking more than 60% of
    // the height.
    const double h = full - std::clamp(f.number("lift", 0), 0.0, full * 0.6);
    const Rgba fill = f.color("fill", "#5ab0ff");
    const Rgba outline = f.color("outline", "#1f4f8a");
    const double r = w * 0.42;
    const double cx = w / 2;
    const double cy = r + 6;
    cairo_new_path(cr);
    // Goes over the top from 144 to 396 degrees, leaving a gap of 108 degrees below. The line to
    // the tip and the closing line fill that gap with the point.
    cairo_arc(cr, cx, cy, r, kPi * 0.8, kPi * 2.2);
    cairo_line_to(cr, cx, h - 4);
    cairo_close_path(cr);
    setColor(cr, fill);
    cairo_fill_preserve(cr);
    setColor(cr, outline);
    cairo_set_line_width(cr, 6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx - r * 0.3, cy - r * 0.35, r * 0.28, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    const Rgba eyes = shade(outline, 0.7);
    for (const double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        cairo_arc(cr, cx + side * r * 0.32, cy, r * 0.11, 0, 2 * kPi);
        setColor(cr, eyes);
        cairo_fill(cr);
        cairo_new_path(cr);
        cairo_arc(cr, cx + side * r * 0.55, cy + r * 0.3, r * 0.12, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 0.55, 0.6, 0.6);
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    // Angles grow clockwise on screen, so this stretch is the lower part of the circle and reads
    // as a smile.
    cairo_arc(cr, cx, cy + r * 0.2, r * 0.26, kPi * 0.15, kPi * 0.85);
    setColor(cr, eyes);
    cairo_set_line_width(cr, std::max(2.0, r * 0.08));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    const std::string accent = f.text("accent");
    if (accent == "fuse") {  // the little bomb's fuse and spark
        cairo_new_path(cr);
        cairo_move_to(cr, cx + r * 0.5, cy - r * 0.8);
        cairo_curve_to(cr, cx + r * 0.7, cy - r * 1.1, cx + r * 0.9, cy - r * 0.9, cx + r * 0.95,
                       cy - r * 1.15);
        setColor(cr, outline);
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        cairo_new_path(cr);
        cairo_arc(cr, cx + r * 0.95, cy - r * 1.15, 8, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 0.85, 0.2, 1);
        cairo_fill(cr);
    }
    return finish(f, canvas);
}

// Sixteen arcs of 22.5 degrees take turns between the full radius and 0.78 of it; cairo joins each
// to the next with a straight line, which makes the teeth's flanks.
void gearIcon(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    constexpr int kTeeth = 8;
    cairo_new_path(cr);
    for (int i = 0; i < kTeeth * 2; ++i) {
        const double a0 = kPi * i / kTeeth;
        const double a1 = kPi * (i + 1) / kTeeth;
        const double rr = i % 2 == 0 ? r : r * 0.78;
        cairo_arc(cr, cx, cy, rr, a0, a1);
    }
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    // Turned against the rim, so the windings cancel and the middle stays clear. The new subpath
    // above keeps a line from being drawn from the rim to the hole.
    cairo_arc_negative(cr, cx, cy, r * 0.36, 2 * kPi, 0);
    setColor(cr, color);
    cairo_fill(cr);
}

// The handle is a stroked half circle whose ends meet the body's top edge at cy - 0.45 r; the fill
// after it reuses the colour.
void bagIcon(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy - r * 0.45, r * 0.38, kPi, 2 * kPi);
    setColor(cr, color);
    cairo_set_line_width(cr, r * 0.16);
    cairo_stroke(cr);
    roundedRect(cr, cx - r * 0.8, cy - r * 0.45, r * 1.6, r * 1.35, r * 0.25);
    cairo_fill(cr);
}

void giftIcon(cairo_t* cr, double cx, double cy, double r, Rgba color) {
    setColor(cr, color);
    roundedRect(cr, cx - r * 0.85, cy - r * 0.2, r * 1.7, r * 1.05, r * 0.12);
    cairo_fill(cr);
    // The lid is wider than the box and overlaps its top by 0.05 r, so no gap shows between the
    // two fills.
    roundedRect(cr, cx - r, cy - r * 0.55, r * 2.0, r * 0.4, r * 0.1);
    cairo_fill(cr);
    // The bow.
    for (const double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy - r * 0.55);
        // Starts and ends at the knot, so each curve makes one loop; `side` mirrors it.
        cairo_curve_to(cr, cx + side * r * 0.2, cy - r * 1.2, cx + side * r * 0.8, cy - r * 1.0, cx,
                       cy - r * 0.55);
        cairo_set_line_width(cr, r * 0.14);
        cairo_stroke(cr);
    }
}

// A round menu button of the map with its drawn icon (gear, bag, gift or any stage icon).
Png drawMapButton(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const bool pressed = f.flag("pressed", false);
    const Rgba fill =
        pressed ? shade(f.color("fill", "#3fb7ff"), 0.85) : f.color("fill", "#3fb7ff");
    const double drop = pressed ? h * 0.05 : 0;
    const double shadow = pressed ? 3.0 : h * 0.07;
    drawBody(cr, 0, drop, w, h - drop,
             {fill, f.color("outline", "#1a5a8a"), std::min(w, h) / 2.0, 7, shadow, true});
    const std::string icon = f.text("icon", "gear");
    const double cx = w / 2.0;
    // Centres the icon on the face above the shadow. For h = 100 that is 46.5 at rest and 51 when
    // pressed, so the icon sinks with the button.
    const double cy = drop + (h - drop - shadow) / 2.0;
    const double r = std::min(w, h) * 0.3;
    const Rgba color = f.color("iconColor", "#ffffff");
    if (icon == "gear") {
        gearIcon(cr, cx, cy, r, color);
    } else if (icon == "bag") {
        bagIcon(cr, cx, cy + r * 0.15, r, color);
    } else if (icon == "gift") {
        giftIcon(cr, cx, cy + r * 0.2, r, color);
    } else if (isIcon(icon)) {
        drawIcon(cr, icon, cx, cy, r, color);
    } else {
        f.fault("unknown 'icon' '" + icon + "'");
    }
    return finish(f, canvas);
}

// Lays puffs on a jittered grid whose steps are shorter than r, so neighbours overlap, and fills
// them as one path.
void cloudPuffs(cairo_t* cr, double w, double h, std::uint32_t seed, double dy, Rgba color) {
    Scatter scatter(seed);
    const double r = std::min(w, h) * 0.24;
    cairo_new_path(cr);
    for (double y = r; y <= h - r + 1; y += r * 0.8) {
        for (double x = r * 0.9; x <= w - r * 0.9 + 1; x += r * 0.95) {
            const double rr = r * (0.8 + 0.3 * scatter.next());
            const double cx = x + r * 0.2 * (scatter.next() - 0.5);
            const double cy = y + r * 0.2 * (scatter.next() - 0.5) + dy;
            cairo_new_sub_path(cr);
            // Cuts the radius to the nearest border so that no puff is sliced flat. The lower
            // border is h + dy, since cy already holds the shift.
            cairo_arc(cr, cx, cy, std::min({rr, cx, w - cx, cy, h - cy + dy}), 0, 2 * kPi);
        }
    }
    setColor(cr, color);
    cairo_fill(cr);
}

// A thick bank of cloud filling its picture to bumpy edges, with a cool shade underneath.
Png drawCloudCover(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    // Overlapping puffs must merge; the even-odd rule would punch holes where two of them cross.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    const auto seed = static_cast<std::uint32_t>(f.whole("seed", 1));
    const Rgba fill = f.color("fill", "#ffffff");
    cloudPuffs(cr, w, h, seed, 0, f.color("shade", "#d6e2f2"));
    // The white layer reaches down to 0.96 h - 0.02 h = 0.94 h at most, so the shade can show
    // beneath it.
    cloudPuffs(cr, w, h * 0.96, seed, -h * 0.02, fill);
    return finish(f, canvas);
}

// The bulb counter's plate: a dark bar for the white countdown, and on its left a light
// round badge with a bulb behind the count.
Png drawBulbPanel(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const Rgba fill = f.color("fill", "#3d5a8a");
    const Rgba outline = f.color("outline", "#1f2f4a");
    const double bar = h * 0.72;
    // For h = 100 the bar starts at x = 30, and the badge, drawn later from 6 to 94, covers its
    // left end.
    drawBody(cr, h * 0.3, (h - bar) / 2, w - h * 0.3, bar, {fill, outline, bar / 2, 6, 6, true});
    const Rgba badge = f.color("badge", "#fff2b0");
    const double r = h * 0.44;
    drawBody(cr, h / 2 - r, h / 2 - r, 2 * r, 2 * r + 6, {badge, outline, r, 6, 6, true});
    // Just a little darker than the badge, so the bulb stays faint behind the count.
    drawIcon(cr, "bulb", h / 2, h / 2, r * 0.75, shade(badge, 0.86));
    return finish(f, canvas);
}

// A new kind needs a row here, and the number in the type goes up with it.
constexpr DrawerTable<6> kMapDrawers{{
    {"mapTile", drawMapTile},
    {"padlock", drawPadlock},
    {"mapPin", drawMapPin},
    {"mapButton", drawMapButton},
    {"cloudCover", drawCloudCover},
    {"bulbPanel", drawBulbPanel},
}};

}  // namespace

PictureDrawer mapPictureDrawer(std::string_view kind) {
    return findDrawer(kMapDrawers, kind);
}

}  // namespace quibo::baker
