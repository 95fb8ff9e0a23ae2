#pragma once
// Character-map number fonts: glyphs in one row of equal cells, in ASCII order from the first
// character, as the engine's number labels expect.

#include <cstdint>
#include <string>
#include <vector>

#include "json_source.hpp"

namespace quibo::baker {

struct NumberFontRecipe {
    int cellWidth = 0;
    int cellHeight = 0;
    std::string glyphs;  // consecutive ASCII characters
    Rgba top;
    Rgba bottom;
    Rgba outline;
    double outlineWidth = 0;
    double size = 0;
};

// Reads "cell", "first", "glyphs" (and the colours); a glyph list that does not start at
// "first" or skips a character is a fault of the recipe.
NumberFontRecipe readNumberFontRecipe(const RecipeFields& fields);
std::vector<std::uint8_t> drawNumberFont(const NumberFontRecipe& recipe);

}  // namespace quibo::baker
