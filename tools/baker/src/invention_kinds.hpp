#pragma once
// Picture kinds of the invention collection: an invention's picture (on a card or alone) and
// an inventor's country flag.

#include <string_view>

#include "picture_kinds.hpp"

namespace quibo::baker {

// Null for a kind this file does not draw.
PictureDrawer inventionPictureDrawer(std::string_view kind);

}  // namespace quibo::baker
