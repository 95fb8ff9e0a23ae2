/*
 * Turns a recipe into a PNG strip with one equal cell per character. The reader checks the glyph
 * list and fills in defaults that scale with the cell height. The drawing step then shrinks the
 * text until the glyphs fit, and paints each one in two passes: outline first, gradient face on
 * top. Faults are only recorded on the fields, so the caller must check those before drawing.
 */
#include "number_font.hpp"

#include <algorithm>

#include "canvas.hpp"

namespace quibo::baker {

NumberFontRecipe readNumberFontRecipe(const RecipeFields& f) {
    NumberFontRecipe recipe;
    const auto [w, h] = f.size("cell");
    recipe.cellWidth = w;
    recipe.cellHeight = h;
    recipe.glyphs = f.requiredText("glyphs");
    const std::string first = f.requiredText("first");
    // Emptiness is tested before front(), which is undefined on an empty string.
    if (first.size() != 1 || recipe.glyphs.empty() || recipe.glyphs.front() != first.front()) {
        f.fault("'glyphs' must start with the one character of 'first'");
    }
    for (std::size_t i = 1; i < recipe.glyphs.size(); ++i) {
        // "0123" passes, while "0124" is faulted at the '4'. One report is enough, hence the
        // break.
        if (recipe.glyphs[i] != recipe.glyphs[i - 1] + 1) {
            f.fault("'glyphs' must be consecutive ASCII characters");
            break;
        }
    }
    recipe.top = f.color("top", "#fffbe0");
    recipe.bottom = f.color("bottom", "#ffb31a");
    recipe.outline = f.color("outline", "#5a2a00");
    // A cell 100 high gets an outline of 10 and a size of 90. Below a height of 30 the outline
    // stays at 3.
    recipe.outlineWidth = f.number("outlineWidth", std::max(3.0, h * 0.1));
    recipe.size = f.number("size", h * 0.9);
    return recipe;
}

namespace {

// The largest size at which every glyph with its outline fits its cell.
double fittingSize(cairo_t* cr, const NumberFontRecipe& recipe, TextStyle style) {
    // Each step trims 5%, so size 90 becomes 85.5, then about 81.2. The 40 steps bound the loop at
    // roughly 13% of the starting size, which is returned as it stands.
    for (int step = 0; step < 40; ++step) {
        bool fits = true;
        for (const char glyph : recipe.glyphs) {
            const auto [gw, gh] = measureText(cr, std::string(1, glyph), style);
            const double margin = recipe.outlineWidth + 2;
            fits = fits && gw + margin <= recipe.cellWidth && gh + margin <= recipe.cellHeight;
        }
        if (fits) {
            break;
        }
        style.size *= 0.95;
    }
    return style.size;
}

}  // namespace

std::vector<std::uint8_t> drawNumberFont(const NumberFontRecipe& recipe) {
    const int count = static_cast<int>(recipe.glyphs.size());
    Canvas canvas(recipe.cellWidth * count, recipe.cellHeight);
    cairo_t* cr = canvas.cr();
    TextStyle style;
    style.size = recipe.size;
    style.outline = recipe.outline;
    style.outlineWidth = recipe.outlineWidth * 2;  // half of the stroke lies under the fill
    style.size = fittingSize(cr, recipe, style);
    // One gradient over the whole row gives every glyph the same warm top light.
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, recipe.cellHeight);
    // Above 15% and below 85% of the height the end colours continue unchanged. The recipe's alpha
    // is not used.
    cairo_pattern_add_color_stop_rgba(fill, 0.15, recipe.top.r, recipe.top.g, recipe.top.b, 1);
    cairo_pattern_add_color_stop_rgba(fill, 0.85, recipe.bottom.r, recipe.bottom.g, recipe.bottom.b,
                                      1);
    for (int i = 0; i < count; ++i) {
        const double cx = recipe.cellWidth * (i + 0.5);
        const double cy = recipe.cellHeight * 0.5;
        // Punctuation sits on the baseline, the rest centred in the cell.
        const char glyph = recipe.glyphs[static_cast<std::size_t>(i)];
        const bool low = glyph == ',' || glyph == '.';
        const double y = low ? recipe.cellHeight * 0.78 : cy;
        TextStyle outlined = style;
        // A transparent fill leaves only the outline from this pass.
        outlined.fill = {0, 0, 0, 0};
        drawText(cr, std::string(1, glyph), cx, y, outlined);
        cairo_save(cr);
        // The clip keeps the face out of the neighbouring cells.
        cairo_rectangle(cr, recipe.cellWidth * i, 0, recipe.cellWidth, recipe.cellHeight);
        cairo_clip(cr);
        TextStyle filled = style;
        filled.outlineWidth = 0;
        filled.fill = {1, 1, 1, 1};
        // Fill through the gradient: draw the glyph shape as a mask.
        cairo_push_group(cr);
        drawText(cr, std::string(1, glyph), cx, y, filled);
        cairo_pattern_t* mask = cairo_pop_group(cr);
        cairo_set_source(cr, fill);
        // The group's alpha decides where the gradient shows, so the white fill never appears
        // itself.
        cairo_mask(cr, mask);
        // cairo_pop_group hands over a reference that must be released for each glyph; the shared
        // gradient lives until after the loop.
        cairo_pattern_destroy(mask);
        cairo_restore(cr);
    }
    cairo_pattern_destroy(fill);
    return canvas.png();
}

}  // namespace quibo::baker
