#include <system_error>

#include "kite/net/sha256.hpp"
#include "unzip.hpp"
#include "update_session.hpp"

namespace kite::net_detail {

namespace fs = std::filesystem;

// An interrupted or partly failed update may have left the right file in place already (or
// an older build of the updater did); it needs no second download.
bool UpdateSession::alreadyStored(const std::string& id, const ManifestAsset& asset) const {
    const auto relative = safeRelativePath(id);
    return !asset.compressed && relative && !verify(storage_ / *relative, asset);
}

// Verified by an earlier attempt and still waiting to go live; a plain file is checked again,
// since anything may have touched it since.
bool UpdateSession::alreadyWaiting(const std::string& id, const ManifestAsset& asset) const {
    std::error_code error;
    if (asset.compressed) {
        return fs::is_directory(staging_.unpackedFolder(id, asset), error);
    }
    const fs::path waiting = staging_.stagedFile(id, asset);
    return fs::exists(waiting, error) && !verify(waiting, asset);
}

std::optional<std::string> UpdateSession::verify(const fs::path& file,
                                                 const ManifestAsset& asset) const {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error || size != asset.size) {
        return "size mismatch";
    }
    const auto digest = sha256HexOfFile(file);
    if (!digest || *digest != asset.sha256) {
        return "sha256 mismatch";
    }
    return std::nullopt;
}

bool UpdateSession::stage(const std::string& id, const ManifestAsset& asset, const fs::path& file) {
    std::error_code error;
    if (asset.compressed) {
        // Unpacked beside its final name and renamed when complete, so a package is either
        // waiting whole or not at all.
        const fs::path done = staging_.unpackedFolder(id, asset);
        const fs::path unpacking = done.string() + ".unpacking";
        fs::remove_all(unpacking, error);
        const UnzipResult unpacked = unzipInto(file, unpacking);
        fs::remove(file, error);
        if (!unpacked.ok) {
            fs::remove_all(unpacking, error);
            event(UpdateCode::UnpackFailed, id, unpacked.error);
            return false;
        }
        fs::remove_all(done, error);
        fs::rename(unpacking, done, error);
    } else {
        const fs::path waiting = staging_.stagedFile(id, asset);
        fs::create_directories(waiting.parent_path(), error);
        fs::rename(file, waiting, error);
    }
    if (error) {
        event(UpdateCode::AssetFailed, id, "cannot keep the download: " + error.message());
        return false;
    }
    event(UpdateCode::AssetUpdated, id);
    return true;
}

bool UpdateSession::install(std::string& error) {
    auto manifestPath = safeRelativePath(manifestName_);
    if (!manifestPath) {
        manifestPath = fs::path(manifestName_).filename();
    }
    if (manifestPath->empty()) {
        error = "the local manifest's name cannot be stored";
        return false;
    }
    // Assets the new version no longer lists would otherwise shadow nothing forever.
    std::vector<std::string> dropped;
    for (const auto& [id, asset] : local_->assets) {
        if (!asset.compressed && !remote_->assets.contains(id)) {
            dropped.push_back(id);
        }
    }
    return staging_.commit(*remote_, pending_, dropped, *manifestPath, remoteText_, error);
}

}  // namespace kite::net_detail
