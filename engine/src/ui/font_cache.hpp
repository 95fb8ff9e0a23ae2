#pragma once
// Open TrueType fonts shared by (file, size). A font reads from bytes loaded through
// kite::Files, which it keeps alive as long as SDL_ttf may read them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct _TTF_Font;

namespace kite {

class Font {
  public:
    Font(std::vector<std::uint8_t> bytes, _TTF_Font* font);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    _TTF_Font* ttf() const { return font_; }

  private:
    std::vector<std::uint8_t> bytes_;  // SDL_ttf reads glyphs from here lazily
    _TTF_Font* font_;
};

class FontCache {
  public:
    static FontCache& instance();

    // Null (with one log line per file and size) when the font cannot be read or opened.
    std::shared_ptr<Font> get(const std::string& file, int size);
    void clear();

  private:
    std::map<std::pair<std::string, int>, std::shared_ptr<Font>> fonts_;
    std::map<std::pair<std::string, int>, bool> failed_;
};

}  // namespace kite
