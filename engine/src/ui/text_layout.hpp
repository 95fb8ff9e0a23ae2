#pragma once
// Lays text out in lines (hard breaks, then word wrap within a width that also breaks
// between Korean syllables and CJK characters) and draws the lines onto one picture.

#include <SDL.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kite/base/math.hpp"
#include "kite/ui/label.hpp"

struct _TTF_Font;

namespace kite {

struct TextLines {
    std::vector<std::string> lines;
    std::vector<int> widths;  // pixels, without outline
    int lineHeight = 0;
    int width = 0;  // widest line
    int height() const { return lineHeight * static_cast<int>(lines.size()); }
};

// `maxWidth` <= 0 breaks only at newlines.
TextLines layoutLines(_TTF_Font* font, std::string_view text, int maxWidth);

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct TextPaint {
    Color4B color;
    Color4B outlineColor;
    int outline = 0;
    TextHAlignment hAlign = TextHAlignment::Left;
    TextVAlignment vAlign = TextVAlignment::Top;
};

// The lines drawn onto a transparent canvas of `canvasW` x `canvasH` pixels; null on failure.
SurfacePtr paintLines(_TTF_Font* font, const TextLines& lines, const TextPaint& paint, int canvasW,
                      int canvasH);

}  // namespace kite
