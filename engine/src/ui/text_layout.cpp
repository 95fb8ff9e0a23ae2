/*
 * Breaks text into lines and paints them onto an SDL surface. layoutLines cuts the text at line
 * breaks, wraps each paragraph to a width and measures the result. paintLines takes those lines,
 * places them by alignment and blends each onto a transparent canvas, outline first. Both steps
 * need the same font, and each line's width is stored at the same index as its text.
 */
#include "text_layout.hpp"

#include <SDL_ttf.h>

#include <algorithm>

#include "kite/base/utf8.hpp"

namespace kite {
namespace {

int measure(TTF_Font* font, const std::string& text) {
    int w = 0;
    int h = 0;
    // A text that cannot be measured counts as 0 wide, so the wrapper treats it as fitting.
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) {
        return 0;
    }
    return w;
}

// Scripts written without spaces may break between any two characters.
bool breaksAnywhere(char32_t cp) {
    return (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0x1100 && cp <= 0x11FF) ||
           (cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
           (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

// Pieces the wrapper never splits unless one alone is wider than the line: a word with
// its trailing spaces, or one character of a script written without spaces.
std::vector<std::string> segments(std::string_view text) {
    // The pieces put together give the text back unchanged. Two words with two spaces between
    // them, "ab  cd", become "ab  " and "cd".
    std::vector<std::string> out;
    std::string current;
    bool inSpaces = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        const char32_t cp = utf8::decode(text, at, length);
        const std::string_view piece = text.substr(at, length);
        at += length;
        if (cp == U' ') {
            current.append(piece);
            inSpaces = true;
            continue;
        }
        if (inSpaces || breaksAnywhere(cp)) {
            if (!current.empty()) {
                out.push_back(std::move(current));
                // A moved-from string has no certain content, so it is cleared before it is filled
                // again.
                current.clear();
            }
            inSpaces = false;
        }
        current.append(piece);
        if (breaksAnywhere(cp)) {
            inSpaces = true;  // whatever follows starts a new piece
        }
    }
    if (!current.empty()) {
        out.push_back(std::move(current));
    }
    return out;
}

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

// Fills lines greedily, with line_ as the line still open. Pieces must be added in order, and
// finish must be called after the last one or the open line is lost.
class Wrapper {
  public:
    Wrapper(TTF_Font* font, int maxWidth, std::vector<std::string>& lines)
        : font_(font), max_(maxWidth), lines_(lines) {}

    void add(const std::string& piece) {
        if (fits(line_ + piece)) {
            line_ += piece;
            return;
        }
        // When the open line is empty, the check above has already tried the piece alone, so it
        // goes straight to being split.
        if (!line_.empty()) {
            finishLine();
            if (fits(piece)) {
                line_ = piece;
                return;
            }
        }
        splitLongPiece(piece);
    }

    // The last line is added even when it is empty, so a blank paragraph keeps its line.
    void finish() {
        lines_.push_back(trimRight(line_));
        line_.clear();
    }

  private:
    // Spaces at the end do not count, because they are cut off when the line is finished. A word
    // is therefore not pushed to the next line by the space after it.
    bool fits(const std::string& s) const { return measure(font_, trimRight(s)) <= max_; }

    void finishLine() {
        lines_.push_back(trimRight(line_));
        line_.clear();
    }

    // A word wider than the whole line goes character by character, one at least per line.
    void splitLongPiece(const std::string& piece) {
        for (std::size_t at = 0; at < piece.size();) {
            std::size_t length = 0;
            utf8::decode(piece, at, length);
            const std::string ch = piece.substr(at, length);
            at += length;
            // The check for an empty line lets a character wider than the limit stand alone,
            // without an empty line before it. What is left at the end stays open, so the next
            // piece can follow on the same line.
            if (!line_.empty() && !fits(line_ + ch)) {
                finishLine();
            }
            line_ += ch;
        }
    }

    TTF_Font* font_;
    int max_;
    std::vector<std::string>& lines_;
    std::string line_;
};

void wrapParagraph(TTF_Font* font, std::string_view paragraph, int maxWidth,
                   std::vector<std::string>& lines) {
    // Without a limit the paragraph stays one line and keeps its trailing spaces.
    if (maxWidth <= 0) {
        lines.emplace_back(paragraph);
        return;
    }
    Wrapper wrapper(font, maxWidth, lines);
    for (const std::string& piece : segments(paragraph)) {
        wrapper.add(piece);
    }
    wrapper.finish();
}

// Mixes two colours by their alpha and divides by the resulting alpha, since the canvas stores
// colours that are not multiplied by it. White at 128 over opaque black gives 128; over a fully
// transparent pixel the source colour comes out unchanged.
std::uint8_t blendChannel(unsigned src, unsigned srcA, unsigned dst, unsigned dstA, unsigned outA) {
    if (outA == 0) {
        return 0;
    }
    const unsigned value = (src * srcA * 255U + dst * dstA * (255U - srcA)) / (outA * 255U);
    // The resulting alpha was rounded down, which can push the quotient slightly above 255.
    return static_cast<std::uint8_t>(std::min(value, 255U));
}

// Straight-alpha "over" of a glyph run onto the canvas; SDL's own blit would darken the
// edges of text drawn onto transparent pixels.
void compositeOver(SDL_Surface* canvas, SDL_Surface* run, int x, int y) {
    // This format has the bytes in the order red, green, blue, alpha on every machine, so index 3
    // is the alpha. The canvas must have the same format.
    SurfacePtr src(SDL_ConvertSurfaceFormat(run, SDL_PIXELFORMAT_RGBA32, 0));
    if (!src) {
        return;
    }
    for (int row = 0; row < src->h; ++row) {
        const int cy = y + row;
        // Rows outside the canvas are skipped, as are columns below, so text that is too large or
        // starts at a negative position is simply cut.
        if (cy < 0 || cy >= canvas->h) {
            continue;
        }
        // Rows are stepped by pitch because a surface may have padding after each row.
        const auto* in = static_cast<const std::uint8_t*>(src->pixels) + row * src->pitch;
        auto* out = static_cast<std::uint8_t*>(canvas->pixels) + cy * canvas->pitch;
        for (int col = 0; col < src->w; ++col) {
            const int cx = x + col;
            if (cx < 0 || cx >= canvas->w) {
                continue;
            }
            const std::uint8_t* s = in + col * 4;
            std::uint8_t* d = out + cx * 4;
            const unsigned sa = s[3];
            const unsigned da = d[3];
            // The source covers part of what lies below: 128 over 128 gives 128 + 63 = 191.
            const unsigned oa = sa + da * (255U - sa) / 255U;
            for (int c = 0; c < 3; ++c) {
                d[c] = blendChannel(s[c], sa, d[c], da, oa);
            }
            d[3] = static_cast<std::uint8_t>(oa);
        }
    }
}

SDL_Color toSdl(Color4B c) {
    return SDL_Color{c.r, c.g, c.b, c.a};
}

int alignedX(const TextPaint& paint, int lineWidth, int canvasW) {
    const int inner = canvasW - 2 * paint.outline;
    switch (paint.hAlign) {
        case TextHAlignment::Center:
            return paint.outline + (inner - lineWidth) / 2;
        case TextHAlignment::Right:
            return paint.outline + inner - lineWidth;
        case TextHAlignment::Left:
            break;
    }
    return paint.outline;
}

// Works like alignedX, with y counted down from the top of the canvas. The height is that of all
// lines together, so the block moves as one.
int alignedY(const TextPaint& paint, int textHeight, int canvasH) {
    const int inner = canvasH - 2 * paint.outline;
    switch (paint.vAlign) {
        case TextVAlignment::Center:
            return paint.outline + (inner - textHeight) / 2;
        case TextVAlignment::Bottom:
            return paint.outline + inner - textHeight;
        case TextVAlignment::Top:
            break;
    }
    return paint.outline;
}

void paintLine(TTF_Font* font, SDL_Surface* canvas, const std::string& line, const TextPaint& paint,
               int x, int y) {
    if (line.empty()) {
        return;
    }
    if (paint.outline > 0) {
        // The outline is drawn first so the text itself lies on top of it.
        TTF_SetFontOutline(font, paint.outline);
        SurfacePtr outline(TTF_RenderUTF8_Blended(font, line.c_str(), toSdl(paint.outlineColor)));
        // The font is shared through the cache, so its outline must go back to 0. Otherwise the
        // text below and later measurements would use the outlined shape.
        TTF_SetFontOutline(font, 0);
        if (outline) {
            // The outlined picture is larger by the outline on each side, so it starts that much
            // further left and up to lie evenly around the text.
            compositeOver(canvas, outline.get(), x - paint.outline, y - paint.outline);
        }
    }
    SurfacePtr text(TTF_RenderUTF8_Blended(font, line.c_str(), toSdl(paint.color)));
    if (text) {
        compositeOver(canvas, text.get(), x, y);
    }
}

}  // namespace

TextLines layoutLines(TTF_Font* font, std::string_view text, int maxWidth) {
    TextLines out;
    out.lineHeight = TTF_FontLineSkip(font);
    std::size_t start = 0;
    // Each line break starts a new paragraph, even at the end: "a" with a break after it gives two
    // lines, and empty text gives one empty line.
    while (true) {
        const std::size_t end = text.find('\n', start);
        wrapParagraph(font, text.substr(start, end == std::string_view::npos ? end : end - start),
                      maxWidth, out.lines);
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    for (const std::string& line : out.lines) {
        // One width is stored for every line, empty ones included, since paintLines reads it by
        // the same index. The widest becomes the width of the whole text.
        out.widths.push_back(measure(font, line));
        out.width = std::max(out.width, out.widths.back());
    }
    return out;
}

SurfacePtr paintLines(TTF_Font* font, const TextLines& lines, const TextPaint& paint, int canvasW,
                      int canvasH) {
    if (canvasW <= 0 || canvasH <= 0) {
        return nullptr;
    }
    SurfacePtr canvas(
        SDL_CreateRGBSurfaceWithFormat(0, canvasW, canvasH, 32, SDL_PIXELFORMAT_RGBA32));
    if (!canvas) {
        return nullptr;
    }
    // The canvas starts fully transparent, so that only the text and its outline show.
    SDL_FillRect(canvas.get(), nullptr, 0);
    int y = alignedY(paint, lines.height(), canvasH);
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        paintLine(font, canvas.get(), lines.lines[i], paint,
                  alignedX(paint, lines.widths[i], canvasW), y);
        // An empty line paints nothing but still takes its height.
        y += lines.lineHeight;
    }
    return canvas;
}

}  // namespace kite
