#pragma once
// MP3 through Debian's lame, run directly with a fixed argument list (no shell).

#include <filesystem>
#include <string>

namespace quibo::baker {

// Encodes `wav` into `mp3`; on failure returns false and says why in `problem`.
bool encodeMp3(const std::filesystem::path& lame, const std::filesystem::path& wav,
               const std::filesystem::path& mp3, std::string& problem);

}  // namespace quibo::baker
