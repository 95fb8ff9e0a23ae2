#pragma once
// POSIX file steps behind the settings store: crash-safe replacement of a small file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kite::settings_io {

std::optional<std::string> readFile(const std::filesystem::path& path);
// Writes "<path>.tmp" (mode 0600), fsyncs it, renames it over path and fsyncs the folder.
// Returns why it failed, or an empty string.
std::string replaceAtomically(const std::filesystem::path& path, std::string_view contents);

}  // namespace kite::settings_io
