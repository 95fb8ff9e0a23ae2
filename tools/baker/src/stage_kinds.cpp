/*
 * Paints the stage screen's pictures with cairo from recipe fields, and finds the painter for a
 * kind by name. Each drawer here reads its size, makes a canvas, paints from back to front with a
 * default for most fields, and ends in finish. A fault does not stop the painting, so one run can
 * report several mistakes in a recipe; finish then withholds the picture. The drawers share no
 * state beyond the fields passed in, and scattered details use seeded sequences rather than a
 * global source of chance.
 */
#include "stage_kinds.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "canvas.hpp"
#include "jigsaw.hpp"
#include "motifs.hpp"
#include "scenery.hpp"
#include "shapes.hpp"

namespace quibo::baker {

namespace {

constexpr double kPi = std::numbers::pi;
using Png = std::optional<std::vector<std::uint8_t>>;

// The common last step of the drawers: the canvas is encoded only if the fields are still good, so
// a drawer must have read and checked its fields before calling this.
Png finish(const RecipeFields& fields, const Canvas& canvas) {
    return fields.good() ? std::optional(canvas.png()) : std::nullopt;
}

// Reads the look shared by plain and glowing blocks, so both pictures of a colour take the same
// fields and defaults.
BlockLook blockLook(const RecipeFields& f) {
    std::string shape = f.text("shape", "circle");
    if (!isBlockShape(shape)) {
        f.fault("'shape' must be circle, square, triangle, diamond or star");
    }
    return {std::move(shape), f.color("fill", "#ff5a5a"), f.color("outline", "#7a1c1c"),
            f.flag("face", true)};
}

// A block stands in its 120-unit cell; its glow is a larger picture with the same centre.
Png drawBlockKind(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    const BlockLook look = blockLook(f);
    // Without a radius the block takes 0.4 of the shorter side, for example 48 in a 120-unit
    // picture.
    const double r = f.number("radius", std::min(w, h) * 0.4);
    if (f.flag("glow", false)) {
        // The last argument is half the shorter side, the furthest the glow can reach without
        // being cut: 75 in a 150-unit picture whose block has radius 50.
        drawGlowingBlock(canvas.cr(), look, w / 2.0, h / 2.0, r, std::min(w, h) / 2.0);
    } else {
        drawBlock(canvas.cr(), look, w / 2.0, h / 2.0, r);
    }
    return finish(f, canvas);
}

// A rounded panel filled first and outlined second along the same path. The default outline is
// fully transparent, so a tile shows an edge only when the recipe gives a colour.
Png drawTile(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    // The stroke is centred on the path, so half of it lies outside. The default width of 4 needs
    // 2 units, which the inset of 3 leaves room for.
    const double inset = f.number("inset", 3);
    roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, f.number("radius", 22));
    setColor(cr, f.color("fill", "#ffffff80"));
    cairo_fill_preserve(cr);
    setColor(cr, f.color("outline", "#00000000"));
    cairo_set_line_width(cr, f.number("outlineWidth", 4));
    cairo_stroke(cr);
    return finish(f, canvas);
}

// Fills a four-pointed star reaching r from the centre. Both control points of each curve sit on
// the diagonal at 0.12 r, which pulls the sides inwards: with r 50 they lie 6 units across and 6
// up or down from the centre.
void sparkle(cairo_t* cr, double cx, double cy, double r) {
    cairo_move_to(cr, cx, cy - r);
    cairo_curve_to(cr, cx + r * 0.12, cy - r * 0.12, cx + r * 0.12, cy - r * 0.12, cx + r, cy);
    cairo_curve_to(cr, cx + r * 0.12, cy + r * 0.12, cx + r * 0.12, cy + r * 0.12, cx, cy + r);
    cairo_curve_to(cr, cx - r * 0.12, cy + r * 0.12, cx - r * 0.12, cy + r * 0.12, cx - r, cy);
    cairo_curve_to(cr, cx - r * 0.12, cy - r * 0.12, cx - r * 0.12, cy - r * 0.12, cx, cy - r);
    cairo_set_source_rgba(cr, 1, 1, 0.85, 0.95);
    cairo_fill(cr);
}

// A mission piece: a round token holding an invention's part; "shine" draws only the
// twinkle the stage blinks over it.
Png drawPiece(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const double r = std::min(w, h) * 0.42;
    // Leaves before the token's colours and motif are read, so a twinkle recipe needs neither.
    if (f.flag("shine", false)) {
        sparkle(cr, w / 2.0, h / 2.0, std::min(w, h) * 0.45);
        return finish(f, canvas);
    }
    const Rgba fill = f.color("fill", "#ffd54a");
    // The body is 2.1 r high and its lower lip takes 0.1 r, so the face is 2 r by 2 r and the
    // corner radius r makes it a circle.
    drawBody(cr, w / 2.0 - r, h / 2.0 - r, 2 * r, 2 * r + r * 0.1,
             {fill, f.color("outline", "#7a4a00"), r, r * 0.1, r * 0.1, true});
    const std::string motif = f.text("motif", "bulb");
    if (!isMotif(motif)) {
        f.fault("'motif' must be blocks, star, bulb, clock or board");
    }
    drawMotif(cr, motif, w / 2.0, h / 2.0 - r * 0.04, r * 0.62, f.color("accent", "#fff3a0"));
    if (f.flag("dim", false)) {
        // The ATOP operator tints only what is already painted and keeps its alpha. A plain fill
        // over the whole canvas would turn the clear corners brown.
        roundedRect(cr, 0, 0, w, h, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        cairo_set_source_rgba(cr, 0.35, 0.3, 0.28, 0.75);
        cairo_fill(cr);
    }
    return finish(f, canvas);
}

// Scatters white dots from a seed, so the same recipe gives the same picture on every bake. Either
// mode takes four values per dot, in the order x, y, radius and alpha; changing the number or
// order of these draws moves every later dot.
void sprinkle(cairo_t* cr, double w, double h, int count, std::uint32_t seed, bool stars) {
    Scatter scatter(seed);
    for (int i = 0; i < count; ++i) {
        const double x = scatter.next() * w;
        const double y = scatter.next() * h;
        // Stars are sized in plain units, while soft lights scale with the picture's width.
        const double r = stars ? 3 + 5 * scatter.next() : w * (0.03 + 0.08 * scatter.next());
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1,
                              stars ? 0.5 + 0.4 * scatter.next() : 0.08 + 0.14 * scatter.next());
        cairo_fill(cr);
    }
}

// A land's place: its sky with soft lights, its landmarks on the horizon above the board,
// and a meadow in the land's colour behind the board.
Png drawStageBackground(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    verticalGradient(cr, w, h, f.color("top", "#7fd3ff"), f.color("bottom", "#fff4c2"));
    // Lights fall over the top 0.6 of the picture. The meadow is painted later and hides those
    // below the horizon.
    sprinkle(cr, w, h * 0.6, f.whole("lights", 14), static_cast<std::uint32_t>(f.whole("seed", 1)),
             f.flag("stars", false));
    const std::string skyline = f.text("skyline", "hills");
    if (!isSkyline(skyline)) {
        f.fault("unknown 'skyline' '" + skyline + "'");
    }
    const Rgba land = f.color("land", "#8ad66b");
    // The field is a fraction of the height: 0.3 in a picture 1000 high puts the horizon at 300.
    const double horizon = h * f.number("horizon", 0.3);
    // The far landmarks come before the meadow, so its edge covers their feet.
    drawSkyline(cr, skyline, w, horizon, h * 0.11, shade(land, 1.3));
    // The outline runs 10 units past the sides and bottom, so the 8-unit stroke shows only along
    // the top edge of the meadow. At height 1000 and horizon 300 that edge starts at 300, bends
    // through control points at 270 and 330, and ends at 290.
    cairo_move_to(cr, -10, horizon);
    cairo_curve_to(cr, w * 0.3, horizon - h * 0.03, w * 0.7, horizon + h * 0.03, w + 10,
                   horizon - h * 0.01);
    cairo_line_to(cr, w + 10, h + 10);
    cairo_line_to(cr, -10, h + 10);
    cairo_close_path(cr);
    setColor(cr, shade(land, 1.1));
    // Keeps the path, which the stroke below still needs.
    cairo_fill_preserve(cr);
    setColor(cr, shade(land, 0.75));
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    // A second, nearer row in a slightly darker shade than the land goes on top of the meadow, so
    // it must follow the fill.
    drawSkyline(cr, skyline, w * 1.2, h * 0.74, h * 0.07, shade(land, 0.92));
    return finish(f, canvas);
}

// Little five-dot flowers scattered over the lower ground.
void flowers(cairo_t* cr, double w, double h, Rgba color) {
    // The fixed seed gives every ground the same arrangement, stretched to its width and height.
    // The flowers themselves keep their size in units.
    Scatter scatter(7);
    for (int i = 0; i < 14; ++i) {
        const double x = scatter.next() * w;
        const double y = h * (0.62 + 0.33 * scatter.next());
        const double r = 7 + 5 * scatter.next();
        for (int petal = 0; petal < 5; ++petal) {
            const double a = petal * 2 * kPi / 5;
            cairo_arc(cr, x + r * std::cos(a), y + r * std::sin(a), r * 0.7, 0, 2 * kPi);
            // Closing each petal ends its outline before the next one begins; the five are then
            // filled together, and the yellow heart goes over them.
            cairo_close_path(cr);
        }
        setColor(cr, color);
        cairo_fill(cr);
        cairo_arc(cr, x, y, r * 0.55, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 0.8, 0.25, 1);
        cairo_fill(cr);
    }
}

// The ground in front of the board: a rounded bank with grass tufts and the land's props.
Png drawGround(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const Rgba ground = f.color("fill", "#7ccf5a");
    const std::string props = f.text("props", "hills");
    if (!isSkyline(props)) {
        f.fault("unknown 'props' '" + props + "'");
    }
    // Props are painted before the bank, which hides whatever lies below its upper edge.
    drawSkyline(cr, props, w, h * 0.45, h * 0.3, f.color("propColor", "#5aa344"));
    // As in drawStageBackground, the path overshoots the sides and bottom so that the dark stroke,
    // 5 units to each side, is seen only along the top.
    cairo_move_to(cr, -10, h * 0.42);
    cairo_curve_to(cr, w * 0.3, h * 0.3, w * 0.7, h * 0.52, w + 10, h * 0.36);
    cairo_line_to(cr, w + 10, h + 10);
    cairo_line_to(cr, -10, h + 10);
    cairo_close_path(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, h * 0.3, 0, h);
    const Rgba light = shade(ground, 1.25);
    const Rgba dark = shade(ground, 0.8);
    cairo_pattern_add_color_stop_rgba(fill, 0, light.r, light.g, light.b, 1);
    cairo_pattern_add_color_stop_rgba(fill, 1, dark.r, dark.g, dark.b, 1);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    // Drops this function's own reference, while the context holds another for as long as the
    // pattern is its source.
    cairo_pattern_destroy(fill);
    setColor(cr, shade(ground, 0.6));
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
    flowers(cr, w, h, f.color("flower", "#ffffff"));
    return finish(f, canvas);
}

// Soft clouds hanging from the top edge, behind the top panel.
Png drawCloudBand(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const Rgba color = f.color("fill", "#ffffffd0");
    // The strip and the circles form one path filled once. With a translucent colour, filling them
    // one by one would darken the overlaps.
    cairo_rectangle(cr, 0, 0, w, h * 0.4);
    for (int i = 0; i <= 6; ++i) {
        // Without this, cairo would draw a line from the previous shape to the start of the next
        // circle.
        cairo_new_sub_path(cr);
        // Seven centres run from the left edge to the right. Even ones reach down to 0.92 of the
        // height and odd ones to 0.80, which gives the scalloped edge.
        cairo_arc(cr, w * i / 6.0, h * 0.42, h * (i % 2 == 0 ? 0.5 : 0.38), 0, 2 * kPi);
    }
    // Overlapping circles must add up; the even-odd rule would cut holes where two of them cross.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    setColor(cr, color);
    cairo_fill(cr);
    return finish(f, canvas);
}

// Shared by banners and button labels. On a button, "outline" and "outlineWidth" therefore govern
// both the face and its label when the recipe sets them, though the defaults differ: 7 for the
// face, a fifth of the text size for the label.
TextStyle bannerStyle(const RecipeFields& f, double size) {
    TextStyle style;
    style.font = f.text("font", "NanumSquareRound");
    style.size = size;
    style.fill = f.color("textColor", "#ffffff");
    style.outline = f.color("outline", "#6a1f00");
    style.outlineWidth = f.number("outlineWidth", size * 0.2);
    return style;
}

// A button face with an icon (round or rounded square), normal, pressed or disabled.
Png drawIconButton(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const bool pressed = f.flag("pressed", false);
    const bool disabled = f.flag("disabled", false);
    Rgba fill = f.color("fill", "#ffb13d");
    // Disabled wins over pressed for the colour, but a button with both flags still takes the
    // pressed geometry.
    fill = disabled ? Rgba{0.7, 0.7, 0.7, 1} : pressed ? shade(fill, 0.85) : fill;
    // A pressed face starts lower and has a thinner lip, so it seems to sink while the picture's
    // size stays the same.
    const double drop = pressed ? h * 0.05 : 0;
    const double radius = f.number("radius", std::min(w, h) / 2.0);
    drawBody(cr, 0, drop, w, h - drop,
             {fill, disabled ? Rgba{0.4, 0.4, 0.4, 1} : f.color("outline", "#7a3b10"), radius,
              f.number("outlineWidth", 7), pressed ? 3.0 : h * 0.07, true});
    const std::string icon = f.text("icon", "none");
    if (!isIcon(icon)) {
        f.fault("unknown 'icon' '" + icon + "'");
    }
    // The height of the face without its lip, which must use the same lip as drawBody above. At
    // height 100 this is 93 for a normal button and 92 for a pressed one, whose face starts at 5.
    const double bodyH = h - drop - (pressed ? 3.0 : h * 0.07);
    const double iconR = f.number("iconSize", std::min<double>(w, bodyH) * 0.3);
    const std::string label = f.text("label");
    // A label pushes the icon up to 0.4 of the face to make room for the text at 0.8.
    const double iconY = drop + bodyH * (label.empty() ? 0.5 : 0.4);
    drawIcon(cr, icon, w / 2.0, iconY, iconR, f.color("iconColor", "#ffffff"));
    if (!label.empty()) {
        drawText(cr, label, w / 2.0, drop + bodyH * 0.8,
                 fitToWidth(cr, label, bannerStyle(f, bodyH * 0.2), w * 0.86));
    }
    return finish(f, canvas);
}

// Text drawn into a picture: big outlined letters with a top-to-bottom gradient.
Png drawBanner(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const std::string text = f.requiredText("text");
    if (f.json().contains("ribbon")) {
        drawBody(cr, 0, h * 0.12, w, h * 0.8,
                 {f.color("ribbon", "#ff6fa8"), shade(f.color("ribbon", "#ff6fa8"), 0.55), h * 0.3,
                  6, 8, true});
    }
    const TextStyle style =
        fitToWidth(cr, text, bannerStyle(f, f.number("textSize", h * 0.6)), w * 0.9);
    // On a ribbon the text is centred on the face, not the picture: at height 100 the ribbon spans
    // 12 to 92, its 8-unit lip leaves 12 to 84, and the middle is 48.
    const double cy = f.json().contains("ribbon") ? h * 0.48 : h / 2.0;
    drawText(cr, text, w / 2.0, cy, style);
    return finish(f, canvas);
}

// An icon alone, for marks laid over other pictures.
Png drawIconKind(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    const std::string icon = f.text("icon", "check");
    if (!isIcon(icon)) {
        f.fault("unknown 'icon' '" + icon + "'");
    }
    drawIcon(canvas.cr(), icon, w / 2.0, h / 2.0, std::min(w, h) * 0.42,
             f.color("fill", "#7be35f"));
    return finish(f, canvas);
}

// The rainbow block: a white orb holding the arcs of a rainbow, matching every colour.
Png drawRainbowOrb(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const double r = std::min(w, h) * 0.42;
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    drawBlock(cr, {"circle", {1, 1, 1, 1}, {0.35, 0.3, 0.5, 1}, false}, cx, cy, r / 0.84);
    constexpr std::array<Rgba, 6> kBands{{{1, 0.35, 0.4, 1},
                                          {1, 0.62, 0.25, 1},
                                          {1, 0.86, 0.25, 1},
                                          {0.4, 0.85, 0.4, 1},
                                          {0.3, 0.65, 1, 1},
                                          {0.65, 0.45, 1, 1}}};
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (std::size_t i = 0; i < kBands.size(); ++i) {
        // Radii shrink by 0.1 r, which is also the line width, so neighbouring bands touch without
        // a gap. They run from 0.78 r for red to 0.28 r for violet.
        const double band = r * (0.78 - 0.1 * static_cast<double>(i));
        // Keeps each arc free of a joining line from an earlier path.
        cairo_new_sub_path(cr);
        // Cairo's angles grow clockwise on a y-down canvas, so 1.08 to 1.92 pi is the upper arch,
        // stopping a little short of level at both ends.
        cairo_arc(cr, cx, cy + r * 0.28, band, kPi * 1.08, kPi * 1.92);
        setColor(cr, kBands[i]);
        cairo_set_line_width(cr, r * 0.1);
        cairo_stroke(cr);
    }
    sparkle(cr, cx + r * 0.45, cy + r * 0.4, r * 0.22);
    return finish(f, canvas);
}

// A soft round light for particles: white at the centre, fading to nothing at the edge.
Png drawSpark(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const Rgba color = f.color("fill", "#ffffff");
    // The light ends at half the shorter side. The colour is the same at every stop and only alpha
    // falls, so the rim does not turn grey.
    cairo_pattern_t* light =
        cairo_pattern_create_radial(w / 2.0, h / 2.0, 0, w / 2.0, h / 2.0, std::min(w, h) / 2.0);
    cairo_pattern_add_color_stop_rgba(light, 0, color.r, color.g, color.b, color.a);
    cairo_pattern_add_color_stop_rgba(light, 0.35, color.r, color.g, color.b, color.a * 0.7);
    cairo_pattern_add_color_stop_rgba(light, 1, color.r, color.g, color.b, 0);
    // The whole canvas can be filled, because beyond the last stop the gradient carries on with
    // its alpha of 0.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
    if (f.flag("sparkle", false)) {
        sparkle(cr, w / 2.0, h / 2.0, std::min(w, h) * 0.48);
    }
    return finish(f, canvas);
}

// The names are the "kind" values recipes use, including those written by expandSheetFrames. The
// table's size is spelled out, so adding a kind means raising it too.
constexpr DrawerTable<12> kStageDrawers{{
    {"rainbowOrb", drawRainbowOrb},
    {"spark", drawSpark},
    {"icon", drawIconKind},
    {"block", drawBlockKind},
    {"tile", drawTile},
    {"piece", drawPiece},
    {"jigsawPiece", drawJigsawPiece},
    {"stageBackground", drawStageBackground},
    {"ground", drawGround},
    {"cloudBand", drawCloudBand},
    {"iconButton", drawIconButton},
    {"banner", drawBanner},
}};

}  // namespace

PictureDrawer stagePictureDrawer(std::string_view kind) {
    return findDrawer(kStageDrawers, kind);
}

}  // namespace quibo::baker
