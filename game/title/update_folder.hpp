#pragma once
// Where downloaded assets live: a folder of the writable directory, apart from the player's
// settings, searched before the shipped assets so a downloaded file wins.

#include <filesystem>

namespace quibo {

inline constexpr const char* kUpdateFolder = "update";

std::filesystem::path updateFolder();

// Puts the update folder first in the search paths, once; from start-up on, so even the first
// screens read the downloaded texts and pictures.
void searchUpdateFolderFirst();

}  // namespace quibo
