#pragma once
// The kinds of pictures a recipe can ask for; each draws from its recipe's fields.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "json_source.hpp"

namespace quibo::baker {

using PictureDrawer = std::optional<std::vector<std::uint8_t>> (*)(const RecipeFields& fields);

// Null for an unknown kind.
PictureDrawer pictureDrawer(std::string_view kind);

template <std::size_t N>
using DrawerTable = std::array<std::pair<std::string_view, PictureDrawer>, N>;

// The drawer a table names for the kind; null when it names none.
template <std::size_t N>
PictureDrawer findDrawer(const DrawerTable<N>& table, std::string_view kind) {
    for (const auto& [name, drawer] : table) {
        if (name == kind) {
            return drawer;
        }
    }
    return nullptr;
}

}  // namespace quibo::baker
