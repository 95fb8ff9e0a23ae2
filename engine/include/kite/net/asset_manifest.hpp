#pragma once
// The asset manifest (docs/asset-manifest.md): a version, where the newer manifest and the
// assets are fetched from, and every asset's size and SHA-256.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kite {

struct ManifestAsset {
    std::uint64_t size = 0;
    std::string sha256;  // lower-case hex
    // A zip whose entries are unpacked into the storage folder.
    bool compressed = false;
};

struct AssetManifest {
    std::string version;
    std::string remoteManifestUrl;
    std::string remoteVersionUrl;  // may be empty
    std::string packageUrl;        // asset URL = packageUrl + id
    std::map<std::string, ManifestAsset> assets;

    // Fills error with the reason when the text is not a usable manifest (bad JSON, no
    // version, an asset id that would leave the storage folder, a malformed sha256).
    static std::optional<AssetManifest> parse(std::string_view text, std::string* error = nullptr);
    std::string toJson() const;
};

// Dotted numeric order: "1.10" > "1.9", "1.0" == "1", missing parts count as 0. Parts that are
// not numbers compare as text. Returns <0, 0, >0.
int compareVersions(std::string_view a, std::string_view b);

// The normalised relative path for a name from outside input, or nullopt when it is empty,
// absolute, has a ".." part, a backslash or a drive letter, so it can never leave its folder.
std::optional<std::filesystem::path> safeRelativePath(std::string_view name);

}  // namespace kite
