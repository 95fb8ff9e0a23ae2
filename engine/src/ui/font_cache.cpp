/*
 * Keeps one open SDL_ttf font for each pair of file and size and shares it between callers. A
 * request looks in the open fonts first, then in the recorded failures, and only then starts
 * SDL_ttf, reads the bytes and opens the font over them.
 */
#include "font_cache.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include "kite/base/log.hpp"
#include "kite/files/files.hpp"

namespace kite {
namespace {

// The static result is worked out on the first call only, so a failed start is logged once and not
// tried again.
bool ensureTtf() {
    static const bool ready = [] {
        if (TTF_Init() != 0) {
            log("label: SDL_ttf did not start: %s", TTF_GetError());
            return false;
        }
        return true;
    }();
    return ready;
}

}  // namespace

Font::Font(std::vector<std::uint8_t> bytes, TTF_Font* font)
    : bytes_(std::move(bytes)), font_(font) {}

Font::~Font() {
    // TTF_CloseFont needs a running SDL_ttf, so a font that outlives the library's shutdown is
    // left alone.
    if (font_ != nullptr && TTF_WasInit() != 0) {
        TTF_CloseFont(font_);
    }
}

FontCache& FontCache::instance() {
    static FontCache cache;
    return cache;
}

std::shared_ptr<Font> FontCache::get(const std::string& file, int size) {
    const auto key = std::make_pair(file, size);
    if (auto found = fonts_.find(key); found != fonts_.end()) {
        return found->second;
    }
    if (failed_.contains(key) || !ensureTtf()) {
        return nullptr;
    }
    auto bytes = Files::instance().readBytes(file);
    if (!bytes || bytes->empty() || size <= 0) {
        log("label: cannot read font %s (size %d)", file.c_str(), size);
        failed_[key] = true;
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    // The 1 hands the stream over to SDL_ttf, which closes it even when opening fails.
    TTF_Font* ttf = rw != nullptr ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    if (ttf == nullptr) {
        log("label: cannot open font %s: %s", file.c_str(), TTF_GetError());
        failed_[key] = true;
        return nullptr;
    }
    // Moving the vector keeps its buffer, so the stream SDL_ttf holds stays valid.
    auto font = std::make_shared<Font>(std::move(*bytes), ttf);
    fonts_[key] = font;
    return font;
}

// Fonts still held by callers stay open. Forgetting the failures lets those files be tried again.
void FontCache::clear() {
    fonts_.clear();
    failed_.clear();
}

}  // namespace kite
