#pragma once
// Picture kinds of the stage screen: blocks and their glow, board tiles, mission pieces,
// the lands' backdrops, icon buttons and banners of drawn text.

#include <string_view>

#include "picture_kinds.hpp"

namespace quibo::baker {

// Null for a kind this file does not draw.
PictureDrawer stagePictureDrawer(std::string_view kind);

}  // namespace quibo::baker
