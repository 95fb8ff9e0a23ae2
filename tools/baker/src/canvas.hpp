#pragma once
// A cairo picture being drawn, and the shapes the art style is made of: rounded outlined
// bodies with a soft top light and a drop shadow, and outlined text in the game's font.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "json_source.hpp"

namespace quibo::baker {

class Canvas {
  public:
    Canvas(int width, int height);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // The picture as PNG bytes.
    std::vector<std::uint8_t> png() const;

  private:
    int width_;
    int height_;
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface_;
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr_;
};

Rgba shade(Rgba color, double factor);  // factor < 1 darker, > 1 lighter
void setColor(cairo_t* cr, Rgba color);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// Fills the w x h picture from `top` down to `bottom`.
void verticalGradient(cairo_t* cr, double w, double h, Rgba top, Rgba bottom);

struct BodyStyle {
    Rgba fill;
    Rgba outline;
    double radius = 24;
    double outlineWidth = 6;
    double shadow = 10;  // drop shadow offset below the body
    bool gloss = true;
};
// A friendly rounded body filling (x, y, w, h) minus room for its shadow.
void drawBody(cairo_t* cr, double x, double y, double w, double h, const BodyStyle& style);

struct TextStyle {
    std::string font = "NanumBarunGothic";
    bool bold = true;
    double size = 48;  // pixels
    Rgba fill{1, 1, 1, 1};
    Rgba outline{0, 0, 0, 0.6};
    double outlineWidth = 0;
};
// Text centred on (cx, cy).
void drawText(cairo_t* cr, std::string_view text, double cx, double cy, const TextStyle& style);
// The size the text takes in the style.
std::pair<double, double> measureText(cairo_t* cr, std::string_view text, const TextStyle& style);
// The style shrunk (its size and outline together) until the text, outline included, is no
// wider than `width`; a text that fits keeps the style as it is.
TextStyle fitToWidth(cairo_t* cr, std::string_view text, TextStyle style, double width);

// A small deterministic random source so recipes draw the same picture every bake.
class Scatter {
  public:
    explicit Scatter(std::uint32_t seed) : state_(seed * 2654435761U + 1U) {}
    double next();  // 0..1
  private:
    std::uint32_t state_;
};

}  // namespace quibo::baker
