/*
 * Gathers recipe entries from the JSON files of one folder into a flat list, each tagged with its
 * source file and name for later messages. A file that cannot be read, parsed or matched to the
 * expected shape is skipped, and the others still load.
 */
#include "recipe_files.hpp"

#include <algorithm>

#include "json_source.hpp"

namespace quibo::baker {

namespace fs = std::filesystem;

std::vector<RecipeEntry> readRecipes(BakeContext& context, std::string_view folder,
                                     std::string_view key) {
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields an empty range here instead
    // of an exception.
    for (const auto& entry : fs::directory_iterator(context.contentPath(folder), ec)) {
        if (entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    // Directory order is unspecified, so sorting keeps the result the same from one machine to the
    // next.
    std::sort(files.begin(), files.end());
    std::vector<RecipeEntry> out;
    for (const fs::path& file : files) {
        const std::string source = context.sourceName(file);
        const auto text = context.readSource(file);
        const auto json = text ? parseJsonSource(*text, source, context.diagnostics) : std::nullopt;
        if (!json) {
            continue;
        }
        if (!json->is_object() || !json->contains(key) || !(*json)[std::string(key)].is_array()) {
            context.diagnostics.error(
                source, 0, "expected an object with a list \"" + std::string(key) + "\"");
            continue;
        }
        for (const auto& item : (*json)[std::string(key)]) {
            const std::string name =
                item.is_object() && item.contains("name") && item["name"].is_string()
                    ? item["name"].get<std::string>()
                    : "(no name)";
            // Entries without a usable name, even ones that are not objects, are still passed on;
            // checking their content is left to the caller.
            out.push_back({source, name, item});
        }
    }
    return out;
}

}  // namespace quibo::baker
