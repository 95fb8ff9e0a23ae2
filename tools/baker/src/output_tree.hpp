#pragma once
// The baked asset tree. A file is rewritten only when its bytes change, so timestamps of
// unchanged assets stay put. Every baked file is recorded for the manifest; files a previous
// bake wrote that no source makes any more are removed when the bake finishes.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.hpp"

namespace quibo::baker {

inline constexpr std::string_view kManifestName = "baked_assets.json";

// A file of the tree as the bake recorded it.
struct BakedFile {
    std::uint64_t size = 0;
    std::string sha256;
};

class OutputTree {
  public:
    explicit OutputTree(std::filesystem::path root);

    // Writes `bytes` under the asset name unless the file already holds exactly them.
    // An unsafe name, a name baked twice or a failed write is reported against `source`.
    bool write(std::string_view name, std::span<const std::uint8_t> bytes, std::string_view source,
               Diagnostics& diagnostics);
    bool write(std::string_view name, std::string_view text, std::string_view source,
               Diagnostics& diagnostics);
    // For files an outside encoder places in the tree: reserve the name first (so two
    // sources never encode into one file), then record the finished file as baked.
    bool reserve(std::string_view name, std::string_view source, Diagnostics& diagnostics);
    bool adoptReserved(std::string_view name, std::string_view source, Diagnostics& diagnostics);

    // Marks a baked picture as one the loading screen preloads for `screen`.
    void tag(std::string_view name, std::string_view screen);
    std::vector<std::string> tagged(std::string_view screen) const;

    bool has(std::string_view name) const;
    std::vector<std::string> names() const;
    // Every file baked so far, by name.
    std::map<std::string, BakedFile> files() const;
    std::filesystem::path pathOf(std::string_view name) const { return root_ / name; }
    const std::filesystem::path& root() const { return root_; }
    int writtenCount() const;
    int unchangedCount() const;

    // Writes the manifest and removes files of the previous bake that nothing made this time.
    void finish(Diagnostics& diagnostics);

  private:
    struct Entry {
        std::uint64_t size = 0;
        std::string sha256;
        std::string source;
    };
    bool claim(std::string_view name, std::string_view source, Diagnostics& diagnostics);
    void record(std::string_view name, std::span<const std::uint8_t> bytes,
                std::string_view source);
    void removeStale(const std::set<std::string>& previous);

    std::filesystem::path root_;
    mutable std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> entries_;
    std::map<std::string, std::vector<std::string>, std::less<>> tags_;
    int written_ = 0;
    int unchanged_ = 0;
};

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path);
// For files outside the tree: written (whole, through a temporary) only when the bytes differ.
bool writeFileIfChanged(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
std::string sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace quibo::baker
