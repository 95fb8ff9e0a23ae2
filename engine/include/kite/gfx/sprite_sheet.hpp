#pragma once
// Sprite sheets: one picture holding many frames, described by a property list that names
// each frame and where it lies (docs/scene-format.md). Loading a sheet adds its frames to the
// SpriteFrameCache under their names, so Sprite::create("btn_ok.png") finds them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kite/base/math.hpp"

namespace kite {

class PlistValue;

struct SheetFrame {
    std::string name;
    Rect rect;  // texture pixels from the top-left, upright size (see SpriteFrame)
    bool rotated = false;
    Vec2 offset;      // trimmed centre from the untrimmed centre, y up
    Size sourceSize;  // untrimmed size; the rect's size when the sheet leaves it out
};

struct SpriteSheet {
    std::string texture;  // asset name of the picture
    std::vector<SheetFrame> frames;
};

struct SpriteSheetParse {
    std::optional<SpriteSheet> sheet;
    std::string error;  // why the description is unusable, otherwise empty
};

// Reads a sheet description; a frame that is malformed makes the whole sheet an error, so a
// broken sheet never half-loads.
SpriteSheetParse parseSpriteSheet(const PlistValue& root);

// Reads the sheet through Files, loads its picture through the TextureCache and adds every
// frame to the SpriteFrameCache. False (with one log line naming the sheet) when the sheet or
// its picture cannot be used; no frame is added then.
bool loadSpriteSheet(std::string_view plistName);
// Removes the frames a sheet added (by the names it lists).
void unloadSpriteSheet(std::string_view plistName);

// The text form of points, sizes and rectangles in property lists: "{1,2}", "{{0,0},{8,4}}",
// "{255, 128, 0}". Every number in order, or nullopt when the text holds anything else or
// the count is not `expected`.
std::optional<std::vector<float>> parseBracedNumbers(std::string_view text, std::size_t expected);

// An asset name taken from a data file must stay inside the asset tree: relative, no ".."
// part, no backslashes, not empty.
bool isSafeAssetName(std::string_view name);

}  // namespace kite
