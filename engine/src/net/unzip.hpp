#pragma once
// Unpacks a downloaded zip package into the storage folder.

#include <filesystem>
#include <string>

namespace kite::net_detail {

struct UnzipResult {
    bool ok = false;
    std::string error;
};

// Every entry name is checked before anything is written: one that is absolute or climbs out
// with ".." fails the whole package, so a hostile zip writes nothing at all.
UnzipResult unzipInto(const std::filesystem::path& zipFile, const std::filesystem::path& folder);

}  // namespace kite::net_detail
