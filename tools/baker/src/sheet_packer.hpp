#pragma once
// Packs drawn frames into one sheet picture and writes the sheet's property list in the
// format kite::loadSpriteSheet reads (docs/scene-format.md).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quibo::baker {

struct SheetPiece {
    std::string name;               // frame name
    std::vector<std::uint8_t> png;  // the frame drawn alone
};

struct PackedSheet {
    std::vector<std::uint8_t> png;
    std::string plist;
};

// Null with `error` set when a frame's picture cannot be read or the sheet would be too big.
std::optional<PackedSheet> packSheet(const std::vector<SheetPiece>& pieces,
                                     const std::string& textureName, std::string& error);

}  // namespace quibo::baker
