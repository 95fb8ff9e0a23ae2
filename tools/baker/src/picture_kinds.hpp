#pragma once
// The kinds of pictures a recipe can ask for; each draws from its recipe's fields.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "json_source.hpp"

namespace quibo::baker {

using PictureDrawer = std::optional<std::vector<std::uint8_t>> (*)(const RecipeFields& fields);

// Null for an unknown kind.
PictureDrawer pictureDrawer(std::string_view kind);

}  // namespace quibo::baker
