/*
 * Turns asset names into paths, reads whole files and picks a folder for the program's own data. A
 * lookup tidies the name, lists the candidate paths in search order and takes the first regular
 * file; the read methods build on that and report relative names that were not found. The settings
 * sit behind one reader-writer lock, which lookups hold only while building the list, not during
 * disk access. The writable folder is worked out and created on first request.
 */
#include "kite/files/files.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "kite/base/log.hpp"
#include "kite/files/missing_assets.hpp"

namespace kite {
namespace {

namespace fs = std::filesystem;

// Asset names are trusted (they come from the game and its baked data), so they are only
// tidied: "a/./b" and "a/x/../b" name the same file and must hit the same cache entries.
fs::path tidyName(std::string_view name) {
    fs::path path = fs::path(name).lexically_normal();
    if (path == ".") {
        return {};
    }
    return path;
}

// The error_code overload keeps a missing or unreadable path from throwing; it simply gives false.
bool isFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

template <typename Container>
std::optional<Container> readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure, which has to be caught before the size is used for the
    // allocation.
    const std::streamoff size = in.tellg();
    if (size < 0) {
        return std::nullopt;
    }
    in.seekg(0, std::ios::beg);
    // Parentheses ask for that many zeroed elements; braces could pick the initializer-list
    // constructor instead.
    Container data(static_cast<std::size_t>(size), {});
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) {
        return std::nullopt;
    }
    return data;
}

fs::path defaultWritableFolder(const std::string& appName) {
    // A relative XDG_DATA_HOME is ignored and HOME is tried next.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return fs::path(xdg) / appName;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return fs::path(home) / ".local" / "share" / appName;
    }
    return fs::temp_directory_path() / appName;
}

}  // namespace

Files& Files::instance() {
    static Files files;
    return files;
}

void Files::setAssetRoot(std::filesystem::path root) {
    const std::unique_lock lock(mutex_);
    root_ = std::move(root);
}

std::filesystem::path Files::assetRoot() const {
    const std::shared_lock lock(mutex_);
    return root_;
}

void Files::setSearchPaths(std::vector<std::filesystem::path> paths) {
    const std::unique_lock lock(mutex_);
    searchPaths_ = std::move(paths);
}

void Files::addSearchPathFront(std::filesystem::path path) {
    const std::unique_lock lock(mutex_);
    searchPaths_.insert(searchPaths_.begin(), std::move(path));
}

std::vector<std::filesystem::path> Files::searchPaths() const {
    const std::shared_lock lock(mutex_);
    return searchPaths_;
}

std::vector<std::filesystem::path> Files::candidates(std::string_view name) const {
    const fs::path tidy = tidyName(name);
    if (tidy.empty()) {
        return {};
    }
    if (tidy.is_absolute()) {
        return {tidy};
    }
    const std::shared_lock lock(mutex_);
    std::vector<fs::path> out;
    out.reserve(searchPaths_.size() + 1);
    for (const fs::path& folder : searchPaths_) {
        // With root /game and search path hd, ui/a.png is tried as /game/hd/ui/a.png, then as
        // /game/ui/a.png; an absolute search path skips the root.
        out.push_back(folder.is_absolute() ? folder / tidy : root_ / folder / tidy);
    }
    out.push_back(root_ / tidy);
    return out;
}

std::optional<std::filesystem::path> Files::fullPathFor(std::string_view name) const {
    for (fs::path& candidate : candidates(name)) {
        if (isFile(candidate)) {
            return std::move(candidate);
        }
    }
    return std::nullopt;
}

bool Files::exists(std::string_view name) const {
    return fullPathFor(name).has_value();
}

namespace {
// Asset names are relative; absolute paths are the program's own files (settings, downloads),
// whose absence is routine.
void noteMissing(std::string_view name) {
    if (!fs::path(name).is_absolute()) {
        missing_assets::report(name);
    }
}
}  // namespace

// An empty result covers both an unknown name and a failed read, but just the first is reported as
// missing.
std::optional<std::vector<std::uint8_t>> Files::readBytes(std::string_view name) const {
    const std::optional<fs::path> path = fullPathFor(name);
    if (!path) {
        noteMissing(name);
        return std::nullopt;
    }
    return readWhole<std::vector<std::uint8_t>>(*path);
}

std::optional<std::string> Files::readText(std::string_view name) const {
    const std::optional<fs::path> path = fullPathFor(name);
    if (!path) {
        noteMissing(name);
        return std::nullopt;
    }
    return readWhole<std::string>(*path);
}

void Files::setAppName(std::string name) {
    const std::unique_lock lock(mutex_);
    appName_ = std::move(name);
    // A default folder depends on the name and is worked out again on the next writablePath call;
    // a chosen one stays.
    if (!writableChosen_) {
        writable_.clear();
        writableReady_ = false;
    }
}

void Files::setWritablePath(std::filesystem::path path) {
    const std::unique_lock lock(mutex_);
    writable_ = std::move(path);
    // An empty path cancels the choice and brings back the default folder.
    writableChosen_ = !writable_.empty();
    writableReady_ = false;
}

std::filesystem::path Files::writablePath() const {
    {
        const std::shared_lock lock(mutex_);
        if (writableReady_) {
            return writable_;
        }
    }
    // The shared lock is released before this one is taken, so another thread may get in between;
    // both conditions are therefore tested under the exclusive lock.
    const std::unique_lock lock(mutex_);
    if (writable_.empty()) {
        writable_ = defaultWritableFolder(appName_);
    }
    if (!writableReady_) {
        std::error_code ec;
        fs::create_directories(writable_, ec);
        // On failure the path is still returned, and since the ready flag stays false the next
        // call tries again.
        if (ec) {
            kite::log("files: cannot create writable folder %s: %s", writable_.c_str(),
                      ec.message().c_str());
        } else {
            writableReady_ = true;
        }
    }
    return writable_;
}

}  // namespace kite
