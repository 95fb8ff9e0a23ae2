/*
 * Loads a sprite sheet: reads a plist, checks it, loads the picture it names and enters its frames
 * in the sprite frame cache. Parsing works on plist values alone and reports errors as text, while
 * the load and unload functions deal with files, caches and the log. A sheet is taken whole or not
 * at all: one bad frame rejects it before the frame cache is touched. Unloading reads the plist
 * again to learn which names to remove.
 */
#include "kite/gfx/sprite_sheet.hpp"

#include <charconv>
#include <cmath>
#include <utility>

#include "kite/base/log.hpp"
#include "kite/files/files.hpp"
#include "kite/files/plist.hpp"
#include "kite/gfx/sprite_frame.hpp"
#include "kite/gfx/sprite_frame_cache.hpp"
#include "kite/gfx/texture_cache.hpp"

namespace kite {
namespace {

// Just gathers a run of characters; whether the run is a number is left to from_chars. Letters
// other than e and E are out, so "inf" and "nan" are refused.
bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// A numeric member given either as a number or as text holding one.
std::optional<float> numberMember(const PlistValue& dict, std::string_view key) {
    const PlistValue* v = dict.find(key);
    if (v == nullptr) {
        return std::nullopt;
    }
    if (v->isInt() || v->isReal()) {
        return static_cast<float>(v->asReal());
    }
    if (v->isString()) {
        auto parsed = parseBracedNumbers(v->asString(), 1);
        if (parsed) {
            return (*parsed)[0];
        }
    }
    return std::nullopt;
}

// A "rect" text such as "{{1,2},{30,40}}" takes precedence over separate x, y, w and h. If it is
// present but malformed the frame fails, with no second try at the separate members.
std::optional<Rect> frameRect(const PlistValue& frame) {
    if (const PlistValue* text = frame.find("rect")) {
        auto n = parseBracedNumbers(text->asString(), 4);
        if (!n) {
            return std::nullopt;
        }
        return Rect{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
    }
    auto x = numberMember(frame, "x");
    auto y = numberMember(frame, "y");
    auto w = numberMember(frame, "w");
    auto h = numberMember(frame, "h");
    if (!x || !y || !w || !h) {
        return std::nullopt;
    }
    return Rect{*x, *y, *w, *h};
}

// Reads the optional two-number member; false when present but malformed.
bool optionalPair(const PlistValue& frame, std::string_view key, float& a, float& b) {
    const PlistValue* v = frame.find(key);
    if (v == nullptr) {
        return true;
    }
    auto n = parseBracedNumbers(v->asString(), 2);
    if (!n) {
        return false;
    }
    a = (*n)[0];
    b = (*n)[1];
    return true;
}

std::optional<SheetFrame> parseFrame(const std::string& name, const PlistValue& value,
                                     std::string& error) {
    if (!value.isDict()) {
        error = "frame '" + name + "' is not a dict";
        return std::nullopt;
    }
    SheetFrame frame;
    frame.name = name;
    auto rect = frameRect(value);
    // Checks just what can be told without the picture; the right and bottom limits wait for
    // fitsTexture.
    if (!rect || rect->size.width <= 0 || rect->size.height <= 0 || rect->origin.x < 0 ||
        rect->origin.y < 0) {
        error = "frame '" + name + "' has no usable rect";
        return std::nullopt;
    }
    frame.rect = *rect;
    if (const PlistValue* rotated = value.find("rotated")) {
        frame.rotated = rotated->asBool();
    }
    // The default for an untrimmed frame. It has to be set first, because optionalPair leaves its
    // outputs alone when the key is absent.
    frame.sourceSize = rect->size;
    if (!optionalPair(value, "offset", frame.offset.x, frame.offset.y) ||
        !optionalPair(value, "sourceSize", frame.sourceSize.width, frame.sourceSize.height)) {
        error = "frame '" + name + "' has a malformed offset or sourceSize";
        return std::nullopt;
    }
    return frame;
}

// A rotated frame lies on its side in the picture, so its sides swap: a 40x20 rect at (10, 0)
// covers 20x40 and needs a picture at least 30 wide and 40 high.
bool fitsTexture(const SheetFrame& frame, const Texture& texture) {
    const Size stored =
        frame.rotated ? Size{frame.rect.size.height, frame.rect.size.width} : frame.rect.size;
    // Frames are measured in the sheet file's pixels, whatever size the GPU copy has.
    const Size picture = texture.getContentSize();
    return frame.rect.origin.x + stored.width <= picture.width &&
           frame.rect.origin.y + stored.height <= picture.height;
}

// Logs the reason itself, so callers just stop on an empty result.
std::optional<SpriteSheet> readSheet(std::string_view plistName) {
    PlistResult plist = loadPlist(Files::instance(), plistName);
    if (!plist.value) {
        log("sprite sheet %.*s: cannot read: %s", static_cast<int>(plistName.size()),
            plistName.data(), plist.error.c_str());
        return std::nullopt;
    }
    SpriteSheetParse parsed = parseSpriteSheet(*plist.value);
    if (!parsed.sheet) {
        log("sprite sheet %.*s: %s", static_cast<int>(plistName.size()), plistName.data(),
            parsed.error.c_str());
    }
    return std::move(parsed.sheet);
}

}  // namespace

// Braces, commas and white space all count as separators, so "{{1,2},{3,4}}" and "1 2 3 4" both
// give four numbers; the nesting is not checked. Another character, a malformed number or a count
// other than `expected` gives an empty result.
std::optional<std::vector<float>> parseBracedNumbers(std::string_view text, std::size_t expected) {
    std::vector<float> numbers;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        if (!isNumberChar(c)) {
            return std::nullopt;
        }
        std::size_t end = i;
        while (end < text.size() && isNumberChar(text[end])) {
            ++end;
        }
        const char* first = text.data() + i;
        if (*first == '+') {
            ++first;  // from_chars takes no leading plus
        }
        float value = 0.0F;
        auto [ptr, ec] = std::from_chars(first, text.data() + end, value);
        // The whole run has to be used up: for "1-2" from_chars stops after the 1, and the text is
        // refused.
        if (ec != std::errc() || ptr != text.data() + end || !std::isfinite(value)) {
            return std::nullopt;
        }
        numbers.push_back(value);
        i = end;
    }
    if (numbers.size() != expected) {
        return std::nullopt;
    }
    return numbers;
}

// Accepts relative names with '/' between their parts. Names that are empty, start with '/',
// contain a backslash or a NUL, or have ".." as a whole part are refused; "a..b" passes.
bool isSafeAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // With `<=`, a name ending in '/' gets one last, empty part; substr allows a start equal to
    // the size.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) {
            slash = name.size();
        }
        if (name.substr(start, slash - start) == "..") {
            return false;
        }
        start = slash + 1;
    }
    return true;
}

// Returns either a sheet or an error. The sheet is built in a local and stored in the result at
// the very end, so a failure halfway leaves no partial sheet behind.
SpriteSheetParse parseSpriteSheet(const PlistValue& root) {
    SpriteSheetParse result;
    const PlistValue* texture = root.find("texture");
    if (texture == nullptr || !texture->isString() || !isSafeAssetName(texture->asString())) {
        result.error = "missing or unsafe texture name";
        return result;
    }
    const PlistValue* frames = root.find("frames");
    if (frames == nullptr || !frames->isDict()) {
        result.error = "missing frames dict";
        return result;
    }
    SpriteSheet sheet;
    sheet.texture = texture->asString();
    for (const auto& [name, value] : frames->dict()) {
        // On failure parseFrame has already written the message into the result.
        auto frame = parseFrame(name, value, result.error);
        if (!frame) {
            return result;
        }
        sheet.frames.push_back(std::move(*frame));
    }
    result.sheet = std::move(sheet);
    return result;
}

bool loadSpriteSheet(std::string_view plistName) {
    auto sheet = readSheet(plistName);
    if (!sheet) {
        return false;
    }
    TextureCache* textures = TextureCache::getInstance();
    // A missing texture cache is handled like a picture that fails to load.
    Ptr<Texture> texture = textures != nullptr ? textures->addImage(sheet->texture) : nullptr;
    if (!texture) {
        log("sprite sheet %.*s: picture %s cannot be loaded", static_cast<int>(plistName.size()),
            plistName.data(), sheet->texture.c_str());
        return false;
    }
    // All frames are checked before the first is added, so a sheet that does not match its picture
    // leaves the frame cache unchanged.
    for (const SheetFrame& frame : sheet->frames) {
        if (!fitsTexture(frame, *texture)) {
            log("sprite sheet %.*s: frame %s lies outside its %gx%g picture",
                static_cast<int>(plistName.size()), plistName.data(), frame.name.c_str(),
                static_cast<double>(texture->getContentSize().width),
                static_cast<double>(texture->getContentSize().height));
            return false;
        }
    }
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    // The frames share one texture, and each holds its own reference to it. Names already cached
    // are replaced.
    for (const SheetFrame& frame : sheet->frames) {
        cache.addSpriteFrame(
            SpriteFrame::create(texture, frame.rect, frame.rotated, frame.offset, frame.sourceSize),
            frame.name);
    }
    return true;
}

// Frames go by name, and the texture cache is not touched. If the plist can no longer be read or
// parsed, the frames stay cached. Names that are not cached are passed over.
void unloadSpriteSheet(std::string_view plistName) {
    auto sheet = readSheet(plistName);
    if (!sheet) {
        return;
    }
    for (const SheetFrame& frame : sheet->frames) {
        SpriteFrameCache::instance().removeSpriteFrameByName(frame.name);
    }
}

}  // namespace kite
