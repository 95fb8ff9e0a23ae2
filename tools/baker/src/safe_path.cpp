/*
 * Checks an asset name as text only, part by part between slashes, without touching the file
 * system.
 */
#include "safe_path.hpp"

namespace quibo::baker {

bool isSafeAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/' ||
        name.find_first_of("\\:") != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The <= lets a trailing slash be seen: for "a/" the second round starts at 2, finds an empty
    // part and rejects the name.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace quibo::baker
