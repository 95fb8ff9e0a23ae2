/*
 * Names and loads source files for the baking steps: readSource returns a file's bytes unchanged,
 * or reports a failed open under the name sourceName builds and returns nothing.
 */
#include "bake_context.hpp"

#include <fstream>
#include <iterator>

namespace quibo::baker {

std::string BakeContext::sourceName(const std::filesystem::path& path) const {
    return "content/" + path.lexically_relative(settings.contentDir).generic_string();
}

std::optional<std::string> BakeContext::readSource(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        diagnostics.error(sourceName(path), 0, "cannot read the source file");
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace quibo::baker
