#pragma once
// Picture kinds of the world map: the lands' tiles with their road and landmarks, padlocks,
// map pins and the round buttons of the map's menu.

#include <string_view>

#include "picture_kinds.hpp"

namespace quibo::baker {

// Null for a kind this file does not draw.
PictureDrawer mapPictureDrawer(std::string_view kind);

}  // namespace quibo::baker
