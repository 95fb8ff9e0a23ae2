/*
 * Maps a picture kind to the function that draws it, and holds the drawers for the general
 * interface pictures. A drawer reads its recipe fields with defaults, paints back to front on its
 * own canvas, and ends in finish, which returns PNG bytes or nothing. Bad fields do not stop the
 * drawing: faults collect on the recipe and are checked once at the end, so one run can report
 * several. The number font is checked before drawing instead. Kinds unknown here are passed on to
 * the other groups in turn.
 */
#include "picture_kinds.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "canvas.hpp"
#include "drawing_kinds.hpp"
#include "invention_kinds.hpp"
#include "map_kinds.hpp"
#include "motifs.hpp"
#include "number_font.hpp"
#include "stage_kinds.hpp"
#include "title_kinds.hpp"

namespace quibo::baker {

namespace {

constexpr double kPi = std::numbers::pi;

std::optional<std::vector<std::uint8_t>> finish(const RecipeFields& fields, const Canvas& canvas) {
    // A field read after this call could no longer turn its fault into a missing picture, so
    // drawers read their fields first.
    if (!fields.good()) {
        return std::nullopt;
    }
    return canvas.png();
}

void softBubbles(cairo_t* cr, double w, double h, int count, std::uint32_t seed) {
    Scatter scatter(seed);
    for (int i = 0; i < count; ++i) {
        // Each bubble draws four numbers in a fixed order: x, y, radius, opacity. Reordering or
        // adding a call changes the picture for every existing seed.
        const double x = scatter.next() * w;
        const double y = scatter.next() * h;
        const double r = w * (0.03 + 0.09 * scatter.next());
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.10 + 0.15 * scatter.next());
        cairo_fill(cr);
    }
}

void hillPath(cairo_t* cr, double w, double h, int layer) {
    // Layer 0 is the back row. On a 1000 by 2000 canvas its base is 1720 and its radius 420, so
    // circles centred at y 2035 peak at 1615. Their centres lie at x -100, 500 and 1100, close
    // enough to overlap.
    const double base = h * (layer == 0 ? 0.86 : 0.92);
    const double radius = w * (layer == 0 ? 0.42 : 0.5);
    const double offset = layer == 0 ? -0.1 : 0.25;
    for (int k = 0; k < 3; ++k) {
        // Without a new sub-path, cairo would join each circle to the previous one with a straight
        // line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, w * (offset + 0.6 * k), base + radius * 0.75, radius, 0, 2 * kPi);
    }
    // Fills the area below the point where the circles meet; whatever passes the bottom edge falls
    // off the canvas.
    cairo_rectangle(cr, 0, base + radius * 0.4, w, h);
}

// Two layers of wide round hills along the bottom. The outline is stroked first and the
// fill laid over it, so only the outer edge of the overlapping circles shows a line.
void rollingHills(cairo_t* cr, double w, double h, Rgba color) {
    // The winding rule merges overlapping circles; even-odd would leave holes where two of them
    // cross.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (int layer = 0; layer < 2; ++layer) {
        hillPath(cr, w, h, layer);
        setColor(cr, shade(color, 0.7));
        cairo_set_line_width(cr, 12);
        cairo_stroke(cr);
        // Stroking consumed the path, so it is built again. The fill hides the inner half of the
        // 12-wide line and leaves 6 outside.
        hillPath(cr, w, h, layer);
        setColor(cr, layer == 0 ? shade(color, 1.15) : color);
        cairo_fill(cr);
    }
}

std::optional<std::vector<std::uint8_t>> drawBackground(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    verticalGradient(cr, w, h, f.color("top", "#7fd3ff"), f.color("bottom", "#fff4c2"));
    softBubbles(cr, w, h, f.whole("bubbles", 12), static_cast<std::uint32_t>(f.whole("seed", 1)));
    // Hills appear only when the recipe names them, so the default colour does not switch them on.
    if (f.json().contains("hills")) {
        rollingHills(cr, w, h, f.color("hills", "#8ad66b"));
    }
    return finish(f, canvas);
}

TextStyle labelStyle(const RecipeFields& f, double height) {
    TextStyle style;
    style.size = f.number("labelSize", height * 0.36);
    style.fill = f.color("labelColor", "#ffffff");
    style.outline = f.color("labelOutline", "#00000080");
    // The outline follows the size: a face 100 high gives text of 36 and an outline of about 5.
    // fitToWidth gets this style as its starting point.
    style.outlineWidth = style.size * 0.14;
    return style;
}

std::optional<std::vector<std::uint8_t>> drawButton(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const bool pressed = f.flag("pressed", false);
    const Rgba fill = f.color("fill", "#ff9a3c");
    BodyStyle body{pressed ? shade(fill, 0.85) : fill, f.color("outline", "#7a3b10"),
                   f.number("radius", h * 0.32),       f.number("outlineWidth", 7),
                   pressed ? 4.0 : h * 0.08,           true};
    // Pressed, the body sits lower on a shorter shadow, as if pushed in.
    const double drop = pressed ? h * 0.08 - 4.0 : 0;
    drawBody(cr, 0, drop, w, h - drop, body);
    const std::string label = f.text("label");
    if (!label.empty()) {
        // The label is centred on the face without the shadow, and so moves down with a pressed
        // button.
        const double bodyH = h - drop - body.shadow;
        drawText(cr, label, w / 2.0, drop + bodyH / 2.0,
                 fitToWidth(cr, label, labelStyle(f, bodyH), w * 0.86));
    }
    return finish(f, canvas);
}

std::optional<std::vector<std::uint8_t>> drawPanel(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const Rgba outline = f.color("outline", "#5a4632");
    const BodyStyle body{f.color("fill", "#fff7e6"),   outline, f.number("radius", 48),
                         f.number("outlineWidth", 10), 14,      false};
    drawBody(cr, 0, 0, w, h, body);
    const double header = f.number("headerHeight", 0);
    if (header > 0) {
        // The strip clears the outline by 18 on each side. With the default outline of 10 the
        // inset is 28, leaving a width of w - 56.
        const double inset = body.outlineWidth + 18;
        const BodyStyle strip{f.color("header", "#ff8a5c"),
                              shade(f.color("header", "#ff8a5c"), 0.6),
                              header * 0.4,
                              6,
                              6,
                              true};
        drawBody(cr, inset, inset, w - 2 * inset, header, strip);
    }
    return finish(f, canvas);
}

std::optional<std::vector<std::uint8_t>> drawFrame(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    // The window leaves out the 10 of shadow as well as both borders, so the rim looks even. At
    // height 300 and border 26 it is 238 high.
    const double border = f.number("border", 26);
    const Rgba fill = f.color("fill", "#ffd36b");
    const Rgba outline = f.color("outline", "#8a5a14");
    drawBody(cr, 0, 0, w, h, {fill, outline, f.number("radius", 40), 8, 10, true});
    // The window the tip picture shows through.
    roundedRect(cr, border, border, w - 2 * border, h - 10 - 2 * border, 24);
    setColor(cr, f.color("inner", "#fffaf0"));
    cairo_fill_preserve(cr);
    setColor(cr, shade(outline, 1.1));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    return finish(f, canvas);
}

void barStripes(cairo_t* cr, double w, double h, double stripe) {
    cairo_save(cr);
    roundedRect(cr, 4, 4, w - 8, h - 8, h / 2);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    // Each stripe leans by h over a height of h, a 45 degree slant, and the gap is as wide as the
    // stripe. Starting at -h covers the left end, where the first stripes lean in from outside.
    for (double x = -h; x < w + h; x += stripe * 2) {
        cairo_move_to(cr, x, h);
        cairo_line_to(cr, x + stripe, h);
        cairo_line_to(cr, x + stripe + h, 0);
        cairo_line_to(cr, x + h, 0);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

std::optional<std::vector<std::uint8_t>> drawBar(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const BodyStyle body{f.color("fill", "#6ee05a"),
                         f.color("outline", "#2f6b22"),
                         h / 2.0,
                         f.number("outlineWidth", 5),
                         0,
                         f.flag("gloss", true)};
    drawBody(cr, 0, 0, w, h, body);
    if (f.flag("stripes", false)) {
        barStripes(cr, w, h, h * 0.45);
    }
    return finish(f, canvas);
}

std::optional<std::vector<std::uint8_t>> drawTip(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    roundedRect(cr, 0, 0, w, h, 28);
    // Clipping first leaves the corners transparent. It is never undone, since the canvas serves
    // this one picture.
    cairo_clip(cr);
    verticalGradient(cr, w, h, f.color("top", "#bde8ff"), f.color("bottom", "#e8fbff"));
    softBubbles(cr, w, h, 8, static_cast<std::uint32_t>(f.whole("seed", 7)));
    const std::string motif = f.text("motif", "blocks");
    if (!isMotif(motif)) {
        f.fault("'motif' must be blocks, star, bulb, clock or board");
    }
    // A 400 by 300 tip gives a radius of 108. The items row then reaches about 199 to each side
    // and just fits the half width of 200.
    drawMotif(cr, motif, w / 2.0, h / 2.0, std::min(w, h) * 0.36, f.color("accent", "#ffc83d"));
    return finish(f, canvas);
}

std::optional<std::vector<std::uint8_t>> drawNumbers(const RecipeFields& f) {
    const NumberFontRecipe recipe = readNumberFontRecipe(f);
    // drawNumberFont sees only the recipe, not its faults, so a bad cell or glyph list has to stop
    // here.
    if (!f.good()) {
        return std::nullopt;
    }
    return drawNumberFont(recipe);
}

// A new kind drawn here needs a row and a higher count.
constexpr DrawerTable<7> kDrawers{{
    {"background", drawBackground},
    {"button", drawButton},
    {"panel", drawPanel},
    {"frame", drawFrame},
    {"bar", drawBar},
    {"tip", drawTip},
    {"numbers", drawNumbers},
}};

}  // namespace

PictureDrawer pictureDrawer(std::string_view kind) {
    // The first group that knows the kind wins, so a name repeated in a later group would never be
    // reached. The last group's answer is returned as it is.
    if (PictureDrawer drawer = findDrawer(kDrawers, kind)) {
        return drawer;
    }
    if (PictureDrawer drawer = titlePictureDrawer(kind)) {
        return drawer;
    }
    if (PictureDrawer drawer = mapPictureDrawer(kind)) {
        return drawer;
    }
    if (PictureDrawer drawer = drawingPictureDrawer(kind)) {
        return drawer;
    }
    if (PictureDrawer drawer = inventionPictureDrawer(kind)) {
        return drawer;
    }
    return stagePictureDrawer(kind);
}

}  // namespace quibo::baker
