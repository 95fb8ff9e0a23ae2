/*
 * Draws shapes and text with Cairo and Pango for the baker's pictures. A Canvas owns the surface
 * and its context; callers pass that context to the free functions, which paint in call order, and
 * finally ask the Canvas for PNG bytes. Text goes through one layout builder for both measuring
 * and drawing, so a style fitted by fitToWidth is drawn with the same font settings. roundedRect
 * only builds a path, which the caller must fill or stroke.
 */
#include "canvas.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "png_writer.hpp"

namespace quibo::baker {

namespace {

// A PangoLayout is a reference-counted GObject, so it is released by unref, not by delete.
struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};

std::unique_ptr<PangoLayout, LayoutDeleter> makeLayout(cairo_t* cr, std::string_view text,
                                                       const TextStyle& style) {
    std::unique_ptr<PangoLayout, LayoutDeleter> layout(pango_cairo_create_layout(cr));
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, style.font.c_str());
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in Pango units per device unit, so 48 pixels become 48 * 1024, whatever
    // the resolution.
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font);
    // The layout keeps its own copy of the description, so this one can be freed at once.
    pango_font_description_free(font);
    pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    return layout;
}

}  // namespace

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
               cairo_surface_destroy),
      cr_(cairo_create(surface_.get()), cairo_destroy) {
    cairo_set_antialias(cr_.get(), CAIRO_ANTIALIAS_BEST);
}

std::vector<std::uint8_t> Canvas::png() const {
    return encodePng(surface_.get());
}

Rgba shade(Rgba color, double factor) {
    const auto mix = [factor](double c) {
        return factor < 1 ? c * factor : c + (1 - c) * (factor - 1);
    };
    return {std::clamp(mix(color.r), 0.0, 1.0), std::clamp(mix(color.g), 0.0, 1.0),
            std::clamp(mix(color.b), 0.0, 1.0), color.a};
}

void setColor(cairo_t* cr, Rgba color) {
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Limits the radius to half the shorter side, so the corners never overlap: 24 on a 100 x 30
    // box becomes 15.
    const double r = std::min({radius, w / 2, h / 2});
    constexpr double kQuarter = std::numbers::pi / 2;
    // Without a new sub-path the first arc would be joined by a line to whatever point came
    // before. The arcs themselves are linked by straight edges.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kQuarter, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kQuarter);
    cairo_arc(cr, x + r, y + h - r, r, kQuarter, 2 * kQuarter);
    cairo_arc(cr, x + r, y + r, r, 2 * kQuarter, 3 * kQuarter);
    cairo_close_path(cr);
}

void drawBody(cairo_t* cr, double x, double y, double w, double h, const BodyStyle& style) {
    // A stroke is centred on its path, so the path moves in by half the outline. With h 100,
    // shadow 10 and outline 6 the body is 84 high, and the outline ends 10 above the bottom.
    const double inset = style.outlineWidth / 2;
    const double bodyH = h - style.shadow - 2 * inset;
    const double bx = x + inset;
    const double by = y + inset;
    const double bw = w - 2 * inset;
    // Drawn first, so the body covers all but the strip showing below it.
    if (style.shadow > 0) {
        roundedRect(cr, bx, by + style.shadow, bw, bodyH, style.radius);
        setColor(cr, shade(style.outline, 0.8));
        cairo_fill(cr);
    }
    roundedRect(cr, bx, by, bw, bodyH, style.radius);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, by, 0, by + bodyH);
    const Rgba top = shade(style.fill, 1.35);
    const Rgba bottom = shade(style.fill, 0.88);
    cairo_pattern_add_color_stop_rgba(fill, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(fill, 0.55, style.fill.r, style.fill.g, style.fill.b,
                                      style.fill.a);
    cairo_pattern_add_color_stop_rgba(fill, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, fill);
    // Keeps the path, so the outline below follows exactly the same shape.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    setColor(cr, style.outline);
    cairo_set_line_width(cr, style.outlineWidth);
    cairo_stroke(cr);
    if (style.gloss) {
        const double gx = bx + style.outlineWidth + bw * 0.04;
        const double gw = bw - 2 * (style.outlineWidth + bw * 0.04);
        const double gh = bodyH * 0.36;
        roundedRect(cr, gx, by + style.outlineWidth + 2, gw, gh, std::max(style.radius - 6, 4.0));
        cairo_set_source_rgba(cr, 1, 1, 1, 0.28);
        cairo_fill(cr);
    }
}

void drawText(cairo_t* cr, std::string_view text, double cx, double cy, const TextStyle& style) {
    auto layout = makeLayout(cr, text, style);
    PangoRectangle ink;
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
    // Centre on the ink, so digits and Hangul sit in the middle whatever the font's line box.
    cairo_move_to(cr, cx - ink.x - ink.width / 2.0, cy - ink.y - ink.height / 2.0);
    // Text is added as a path so it can be both stroked and filled. The stroke comes first and the
    // fill covers its inner half, leaving half the outline width visible around the letters.
    pango_cairo_layout_path(cr, layout.get());
    if (style.outlineWidth > 0) {
        setColor(cr, style.outline);
        cairo_set_line_width(cr, style.outlineWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, style.fill);
    cairo_fill(cr);
}

std::pair<double, double> measureText(cairo_t* cr, std::string_view text, const TextStyle& style) {
    auto layout = makeLayout(cr, text, style);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout.get(), &ink, nullptr);
    return {ink.width, ink.height};
}

TextStyle fitToWidth(cairo_t* cr, std::string_view text, TextStyle style, double width) {
    // Hinting keeps widths from following the size exactly: a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        // The ink excludes the outline, which adds half its width on each side, hence one full
        // width here.
        const double covered = measureText(cr, text, style).first + style.outlineWidth;
        if (covered <= width || covered <= 0) {
            break;
        }
        // Text covering 120 with 90 allowed scales by 0.75, taking size 48 to 36. Later rounds
        // shrink 2% more than the ratio asks, so rounding does not keep the text just over the
        // limit. The test above also prevents division by zero for text without ink.
        const double factor = width / covered * (round == 0 ? 1.0 : 0.98);
        style.size *= factor;
        style.outlineWidth *= factor;
    }
    return style;
}

// Each call advances the state, so adding or reordering calls changes everything drawn afterwards.
// The result is a multiple of 0.00001, at most 0.99999.
double Scatter::next() {
    state_ ^= state_ << 13U;
    state_ ^= state_ >> 17U;
    state_ ^= state_ << 5U;
    return static_cast<double>(state_ % 100000U) / 100000.0;
}

void verticalGradient(cairo_t* cr, double w, double h, Rgba top, Rgba bottom) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(sky, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(sky, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
}

}  // namespace quibo::baker
