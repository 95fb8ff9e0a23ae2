#include "invention_kinds.hpp"

#include <algorithm>

#include "canvas.hpp"
#include "invention_art.hpp"

namespace quibo::baker {

namespace {

// An invention's picture: with a `fill`, on a rounded card of that colour (the large picture of
// the detail popup); without, alone on a clear ground (the collection's slot shows its box).
std::optional<std::vector<std::uint8_t>> drawInvention(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    const std::string code = f.requiredText("invention");
    if (!code.empty() && !isInventionArt(code)) {
        f.fault("unknown 'invention' '" + code + "'");
    }
    if (!f.good()) {
        return std::nullopt;
    }
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const double side = std::min(w, h);
    if (f.json().contains("fill")) {
        BodyStyle card{f.color("fill", "#fff7e4"), f.color("outline", "#6b4a2b")};
        card.radius = side * 0.12;
        card.shadow = side * 0.03;
        card.gloss = false;
        drawBody(cr, 0, 0, w, h, card);
    }
    const double art = side * f.number("artScale", 0.86);
    drawInventionArt(cr, code, (w - art) / 2.0, (h - art) / 2.0, art);
    return canvas.png();
}

// A flag with a thin dark edge and softly rounded corners.
std::optional<std::vector<std::uint8_t>> drawFlagPicture(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    const std::string country = f.requiredText("country");
    if (!country.empty() && !isFlagCountry(country)) {
        f.fault("unknown 'country' '" + country + "'");
    }
    if (!f.good()) {
        return std::nullopt;
    }
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const double edge = std::max(2.0, h * 0.05);
    const double radius = h * 0.12;
    cairo_save(cr);
    roundedRect(cr, edge / 2, edge / 2, w - edge, h - edge, radius);
    cairo_clip(cr);
    drawFlag(cr, country, w, h);
    cairo_restore(cr);
    cairo_new_path(cr);
    roundedRect(cr, edge / 2, edge / 2, w - edge, h - edge, radius);
    setColor(cr, f.color("outline", "#3b2a1a"));
    cairo_set_line_width(cr, edge);
    cairo_stroke(cr);
    return canvas.png();
}

constexpr DrawerTable<2> kDrawers{{
    {"invention", drawInvention},
    {"flag", drawFlagPicture},
}};

}  // namespace

PictureDrawer inventionPictureDrawer(std::string_view kind) {
    return findDrawer(kDrawers, kind);
}

}  // namespace quibo::baker
