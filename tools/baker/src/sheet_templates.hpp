#pragma once
// Sheets whose frames follow a pattern are written as a template in the source and expanded
// here into plain frame recipes: a land's block set, numbered pieces.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "json_source.hpp"

namespace quibo::baker {

// The frame recipes of a sheet: its "frames" list followed by the frames of its templates
// ("blockSet", "pieceSet"). Faults go to `fields`.
std::vector<nlohmann::json> expandSheetFrames(const RecipeFields& fields);

}  // namespace quibo::baker
