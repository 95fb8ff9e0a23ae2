/*
 * Adds the download folder to the front of the search paths only if it is not listed yet, so
 * repeated calls leave no duplicates.
 */
#include "title/update_folder.hpp"

#include <algorithm>

#include "kite/files/files.hpp"

namespace quibo {

std::filesystem::path updateFolder() {
    return kite::Files::instance().writablePath() / kUpdateFolder;
}

void searchUpdateFolderFirst() {
    const std::filesystem::path folder = updateFolder();
    const auto paths = kite::Files::instance().searchPaths();
    if (std::find(paths.begin(), paths.end(), folder) == paths.end()) {
        kite::Files::instance().addSearchPathFront(folder);
    }
}

}  // namespace quibo
