#pragma once
// Recipe files: JSON files in one content folder, each holding a list of entries under one key.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "bake_context.hpp"

namespace quibo::baker {

struct RecipeEntry {
    std::string source;  // the file, for errors
    std::string what;    // "picture images/x.png", for errors
    nlohmann::json json;
};

// Every entry of the list `key` in the folder's .json files, in file-name order.
std::vector<RecipeEntry> readRecipes(BakeContext& context, std::string_view folder,
                                     std::string_view key);

}  // namespace quibo::baker
