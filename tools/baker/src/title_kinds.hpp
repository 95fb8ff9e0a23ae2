#pragma once
// Picture kinds of the title screen: the players' avatar faces and the thin rings that frame
// a choice.

#include <string_view>

#include "picture_kinds.hpp"

namespace quibo::baker {

// Null for a kind this file does not draw.
PictureDrawer titlePictureDrawer(std::string_view kind);

}  // namespace quibo::baker
