#pragma once
// Read access to the game's assets and the per-user writable folder. A name is looked up in
// the search paths in order (a writable update folder is put first, so downloaded assets win
// over the shipped ones), then in the asset root. Thread-safe: worker threads (picture
// decoding, downloads) read files while the main thread may change the search paths.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kite {

class Files {
  public:
    // The process-wide instance.
    static Files& instance();

    Files() = default;
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // Where shipped assets live. Relative search paths are taken from here.
    void setAssetRoot(std::filesystem::path root);
    std::filesystem::path assetRoot() const;

    // Folders searched before the asset root, in order; relative ones lie under the root.
    void setSearchPaths(std::vector<std::filesystem::path> paths);
    void addSearchPathFront(std::filesystem::path path);
    std::vector<std::filesystem::path> searchPaths() const;

    // Full path of the first match, or nullopt when no search path holds it. Absolute names
    // are taken as they are.
    std::optional<std::filesystem::path> fullPathFor(std::string_view name) const;
    bool exists(std::string_view name) const;
    // The whole file, or nullopt when it is missing or unreadable.
    std::optional<std::vector<std::uint8_t>> readBytes(std::string_view name) const;
    std::optional<std::string> readText(std::string_view name) const;

    // The per-user writable folder ($XDG_DATA_HOME/<app>, else ~/.local/share/<app>),
    // created on first use. Tests point it somewhere else.
    void setAppName(std::string name);
    void setWritablePath(std::filesystem::path path);
    std::filesystem::path writablePath() const;

  private:
    std::vector<std::filesystem::path> candidates(std::string_view name) const;

    mutable std::shared_mutex mutex_;
    std::filesystem::path root_{"."};
    std::vector<std::filesystem::path> searchPaths_;
    std::string appName_{"kite"};
    mutable std::filesystem::path writable_;
    bool writableChosen_ = false;         // set by setWritablePath, kept over setAppName
    mutable bool writableReady_ = false;  // the folder exists
};

}  // namespace kite
