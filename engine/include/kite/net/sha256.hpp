#pragma once
// SHA-256 digests as lower-case hex, the form asset manifests carry.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kite {

std::string sha256Hex(std::span<const std::uint8_t> bytes);
std::string sha256Hex(std::string_view text);
// Reads the file in chunks; nullopt when it cannot be read.
std::optional<std::string> sha256HexOfFile(const std::filesystem::path& path);

}  // namespace kite
