/*
 * Turns a recipe's JSON into a PNG by painting a card and then a list of shapes onto a cairo
 * canvas. The lookup at the end hands out one of two drawers: one paints the whole picture, the
 * other paints the same picture through a clip and traces the cut. Both go through drawWhole, so
 * card, view scaling and shapes come out alike. Readers record faults on the shared RecipeFields
 * and return substitute values, and the drawers ask good() before they give out a picture.
 */
#include "drawing_kinds.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "canvas.hpp"
#include "invention_art.hpp"
#include "motifs.hpp"
#include "scenery.hpp"

namespace quibo::baker {

namespace {

using nlohmann::json;
using Png = std::optional<std::vector<std::uint8_t>>;
constexpr double kPi = std::numbers::pi;

struct Point {
    double x = 0;
    double y = 0;
};

// Reads the numbers of one shape; a fault names the shape's place in the list.
class ShapeReader {
  public:
    ShapeReader(const RecipeFields& fields, const json& shape, std::size_t index)
        : fields_(fields), shape_(shape), index_(index) {}

    // Gives exactly count values even after a fault, so callers may index the result unchecked. A
    // missing key, a non-list or a wrong length yields all zeros; a single entry that isn't a
    // number becomes 0.0 in its place.
    std::vector<double> numbers(const char* key, std::size_t count) const {
        const json& list = shape_.contains(key) ? shape_.at(key) : empty_;
        std::vector<double> out;
        if (!list.is_array() || list.size() != count) {
            fault(std::string("'") + key + "' needs " + std::to_string(count) + " numbers");
            return std::vector<double>(count, 0.0);
        }
        for (const json& value : list) {
            out.push_back(value.is_number() ? value.get<double>() : 0.0);
            if (!value.is_number()) {
                fault(std::string("'") + key + "' holds something that is not a number");
            }
        }
        return out;
    }
    std::vector<Point> points(const char* key) const {
        return readPoints(shape_.contains(key) ? shape_.at(key) : empty_);
    }
    // All or nothing: one bad pair drops the points already read, so a half-read outline is never
    // drawn. An empty result always comes with a recorded fault.
    std::vector<Point> readPoints(const json& list) const {
        std::vector<Point> out;
        if (!list.is_array() || list.size() < 2) {
            fault("a list of points needs at least two [x, y] pairs");
            return out;
        }
        for (const json& p : list) {
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
                fault("a point must be [x, y]");
                return {};
            }
            out.push_back({p[0].get<double>(), p[1].get<double>()});
        }
        return out;
    }
    // An absent key is a normal case and gives nullopt without a fault; a value that can't be
    // parsed gives nullopt too, but records one.
    std::optional<Rgba> color(const char* key) const {
        if (!shape_.contains(key)) {
            return std::nullopt;
        }
        const json& value = shape_.at(key);
        std::optional<Rgba> parsed =
            value.is_string() ? parseColor(value.get<std::string>()) : std::nullopt;
        if (!parsed) {
            fault(std::string("'") + key + "' must be a colour #rrggbb or #rrggbbaa");
        }
        return parsed;
    }
    // Falls back silently: neither a missing key nor a value of another type records a fault here.
    double number(const char* key, double fallback) const {
        const json& value = shape_.contains(key) ? shape_.at(key) : json();
        return value.is_number() ? value.get<double>() : fallback;
    }
    std::string text(const char* key) const {
        const json& value = shape_.contains(key) ? shape_.at(key) : json();
        return value.is_string() ? value.get<std::string>() : std::string();
    }
    void fault(const std::string& message) const {
        fields_.fault("shape " + std::to_string(index_) + ": " + message);
    }

  private:
    // The recipe and the shape are only borrowed, so a reader must not outlive either.
    const RecipeFields& fields_;
    const json& shape_;
    std::size_t index_;
    json empty_;
};

// The first cairo_line_to acts as a move, because the new path has no current point yet. An empty
// list leaves an empty path, which paints nothing.
void polygonPath(cairo_t* cr, const std::vector<Point>& points, bool close) {
    cairo_new_path(cr);
    for (const Point& p : points) {
        cairo_line_to(cr, p.x, p.y);
    }
    if (close) {
        cairo_close_path(cr);
    }
}

// Fills and outlines the current path as the shape asks.
void paint(cairo_t* cr, const ShapeReader& shape) {
    const std::optional<Rgba> fill = shape.color("fill");
    const std::optional<Rgba> line = shape.color("line");
    if (fill) {
        setColor(cr, *fill);
        if (line) {
            cairo_fill_preserve(cr);
        } else {
            cairo_fill(cr);
        }
    }
    if (line) {
        setColor(cr, *line);
        cairo_set_line_width(cr, shape.number("width", 2.0));
        cairo_stroke(cr);
    }
    // With neither colour set nothing has consumed the path, so it is dropped here.
    cairo_new_path(cr);
}

// The first matching key decides the kind: an entry with both 'circle' and 'rect' is drawn as a
// circle only.
void drawShape(cairo_t* cr, const ShapeReader& shape, const json& entry) {
    if (entry.contains("circle")) {
        const auto c = shape.numbers("circle", 3);
        cairo_new_path(cr);
        cairo_arc(cr, c[0], c[1], c[2], 0, 2 * kPi);
        paint(cr, shape);
    } else if (entry.contains("ellipse")) {
        const auto e = shape.numbers("ellipse", 4);
        cairo_save(cr);
        cairo_translate(cr, e[0], e[1]);
        // The floor of 0.01 keeps a zero radius from making a matrix cairo cannot invert, which
        // would put the whole context in an error state.
        cairo_scale(cr, std::max(e[2], 0.01), std::max(e[3], 0.01));
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        // Restoring before painting keeps the path but drops the scale, so the outline has one
        // width all round instead of being stretched with the ellipse.
        cairo_restore(cr);
        paint(cr, shape);
    } else if (entry.contains("rect")) {
        const auto r = shape.numbers("rect", 4);
        cairo_new_path(cr);
        roundedRect(cr, r[0], r[1], r[2], r[3], shape.number("radius", 0.0));
        paint(cr, shape);
    } else if (entry.contains("poly")) {
        polygonPath(cr, shape.points("poly"), true);
        paint(cr, shape);
    } else if (entry.contains("path")) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        polygonPath(cr, shape.points("path"), false);
        paint(cr, shape);
    } else if (entry.contains("arc")) {
        const auto a = shape.numbers("arc", 5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_new_path(cr);
        // Angles come in degrees and run clockwise from the right, as y points down. An end below
        // the start is moved up by full turns: 270 to 90 covers the right half.
        cairo_arc(cr, a[0], a[1], a[2], a[3] * kPi / 180.0, a[4] * kPi / 180.0);
        paint(cr, shape);
    } else if (entry.contains("motif") || entry.contains("icon")) {
        const bool motif = entry.contains("motif");
        const std::string name = shape.text(motif ? "motif" : "icon");
        const auto at = shape.numbers("at", 2);
        const Rgba color = shape.color("fill").value_or(Rgba{1, 0.8, 0.25, 1});
        if (motif ? !isMotif(name) : !isIcon(name)) {
            shape.fault("unknown " + std::string(motif ? "motif" : "icon") + " '" + name + "'");
        } else if (motif) {
            drawMotif(cr, name, at[0], at[1], shape.number("r", 10.0), color);
        } else {
            drawIcon(cr, name, at[0], at[1], shape.number("r", 10.0), color);
        }
    } else if (entry.contains("invention")) {
        const std::string code = shape.text("invention");
        const auto at = shape.numbers("at", 2);
        const double side = shape.number("size", 100.0);
        if (!isInventionArt(code)) {
            shape.fault("unknown invention '" + code + "'");
        } else {
            // 'at' is the middle, while the art is placed by its top left corner: at [60, 60] with
            // size 100 it starts at (10, 10).
            drawInventionArt(cr, code, at[0] - side / 2.0, at[1] - side / 2.0, side);
        }
    } else {
        shape.fault("must be a circle, ellipse, rect, poly, path, arc, motif, icon or invention");
    }
}

void drawShapes(cairo_t* cr, const RecipeFields& f) {
    const json& shapes = f.json().contains("shapes") ? f.json().at("shapes") : json();
    if (!shapes.is_array()) {
        f.fault("'shapes' must be a list");
        return;
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (!shapes[i].is_object()) {
            f.fault("shape " + std::to_string(i) + " must be an object");
            continue;
        }
        // Each shape gets its own saved state, so a round line cap set for a path doesn't carry
        // over to the shapes after it.
        cairo_save(cr);
        drawShape(cr, ShapeReader(f, shapes[i], i), shapes[i]);
        cairo_restore(cr);
    }
}

// The card behind the shapes, filling w x h.
void drawCard(cairo_t* cr, const RecipeFields& f, double w, double h) {
    if (!f.json().contains("card")) {
        return;
    }
    const json& card = f.json().at("card");
    if (!card.is_object()) {
        f.fault("'card' must be an object");
        return;
    }
    const ShapeReader c(f, card, 0);
    const double border = c.number("border", 6);
    const double radius = c.number("radius", std::min(w, h) * 0.1);
    const std::optional<Rgba> glow = c.color("glow");
    if (glow) {
        cairo_new_path(cr);
        roundedRect(cr, 1, 1, w - 2, h - 2, radius + border);
        setColor(cr, *glow);
        cairo_fill(cr);
    }
    // The outline straddles its path. With border 6 and no glow the inset is 3 and the outline
    // touches the picture's edge; with a glow the inset is 9, the outline begins at 6 and the glow
    // shows from 1 to 6.
    const double inset = glow ? border * 1.5 : border * 0.5;
    cairo_new_path(cr);
    roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, radius);
    setColor(cr, c.color("fill").value_or(Rgba{1, 0.97, 0.91, 1}));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, border);
    setColor(cr, c.color("outline").value_or(Rgba{0.42, 0.29, 0.16, 1}));
    cairo_stroke(cr);
}

// Draws the card and the shapes into w x h, the shapes scaled from their view.
void drawWhole(cairo_t* cr, const RecipeFields& f, double w, double h) {
    drawCard(cr, f, w, h);
    double vw = w;
    double vh = h;
    if (f.json().contains("view")) {
        const auto [viewW, viewH] = f.size("view");
        vw = viewW;
        vh = viewH;
    }
    cairo_save(cr);
    // Each axis is scaled on its own: a 100 x 50 view in a 400 x 200 picture puts (50, 25) at
    // (200, 100) and makes lines four times as wide. The card is already drawn by then, in picture
    // units.
    cairo_scale(cr, w / vw, h / vh);
    drawShapes(cr, f);
    cairo_restore(cr);
}

Png drawDrawing(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    Canvas canvas(w, h);
    drawWhole(canvas.cr(), f, w, h);
    return f.good() ? std::optional(canvas.png()) : std::nullopt;
}

Png drawDrawingPiece(const RecipeFields& f) {
    const auto [w, h] = f.size("size");
    const auto [wholeW, wholeH] = f.size("whole");
    const ShapeReader fields(f, f.json(), 0);
    if (!f.json().contains("centre") || !f.json().contains("region")) {
        f.fault("a piece needs its 'centre' and its 'region'");
        return std::nullopt;
    }
    const auto centre = fields.numbers("centre", 2);
    const std::vector<Point> region = fields.points("region");
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    // Moves the drawing so that 'centre' lands in the middle: a piece 120 wide with centre x 300
    // shifts by -240, and 300 lands on 60. It comes before the save, so the cut below still uses
    // the whole drawing's coordinates.
    cairo_translate(cr, w / 2.0 - centre[0], h / 2.0 - centre[1]);
    cairo_save(cr);
    polygonPath(cr, region, true);
    // The clip uses up the path and lasts until the restore. The outline is therefore built again
    // for the cut, and its 6 wide line lies half outside the region.
    cairo_clip(cr);
    drawWhole(cr, f, wholeW, wholeH);
    cairo_restore(cr);
    // The cut: a light edge inside a dark line, so a piece reads as a piece on any picture.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    polygonPath(cr, region, true);
    cairo_set_line_width(cr, 6);
    setColor(cr, f.color("edge", "#5a3a1a"));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 2);
    setColor(cr, Rgba{1, 1, 1, 0.7});
    cairo_stroke(cr);
    return f.good() ? std::optional(canvas.png()) : std::nullopt;
}

constexpr DrawerTable<2> kDrawingDrawers{{
    {"drawing", drawDrawing},
    {"drawingPiece", drawDrawingPiece},
}};

}  // namespace

PictureDrawer drawingPictureDrawer(std::string_view kind) {
    return findDrawer(kDrawingDrawers, kind);
}

}  // namespace quibo::baker
