#include <fstream>
#include <system_error>

#include "kite/net/sha256.hpp"
#include "unzip.hpp"
#include "update_session.hpp"

namespace kite::net_detail {
namespace {

namespace fs = std::filesystem;

bool writeFileAtomically(const fs::path& target, const std::string& text) {
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    const fs::path part = target.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            return false;
        }
    }
    fs::rename(part, target, error);
    return !error;
}

}  // namespace

// An interrupted or partly failed update already put some files in place; they need no
// second download.
bool UpdateSession::alreadyStored(const std::string& id, const ManifestAsset& asset) const {
    const auto relative = safeRelativePath(id);
    return !asset.compressed && relative && !verify(storage_ / *relative, asset);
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

bool UpdateSession::install(const std::string& id, const ManifestAsset& asset,
                            const fs::path& file) {
    std::error_code error;
    if (asset.compressed) {
        const UnzipResult unpacked = unzipInto(file, storage_);
        fs::remove(file, error);
        if (!unpacked.ok) {
            event(UpdateCode::UnpackFailed, id, unpacked.error);
            return false;
        }
    } else {
        // Ids were checked when the manifest was parsed; the check stays next to the write.
        const auto relative = safeRelativePath(id);
        const fs::path target = relative ? storage_ / *relative : fs::path();
        if (relative) {
            fs::create_directories(target.parent_path(), error);
            fs::rename(file, target, error);
        }
        if (!relative || error) {
            event(UpdateCode::AssetFailed, id, "cannot move into the storage folder");
            return false;
        }
    }
    event(UpdateCode::AssetUpdated, id);
    return true;
}

bool UpdateSession::writeManifest() {
    auto relative = safeRelativePath(manifestName_);
    if (!relative) {
        relative = fs::path(manifestName_).filename();
    }
    return !relative->empty() && writeFileAtomically(storage_ / *relative, remoteText_);
}

// Assets the new version no longer lists would otherwise shadow nothing forever.
void UpdateSession::removeDropped(const AssetManifest& old) {
    for (const auto& [id, asset] : old.assets) {
        if (asset.compressed || local_->assets.contains(id)) {
            continue;
        }
        if (const auto relative = safeRelativePath(id)) {
            std::error_code ignored;
            fs::remove(storage_ / *relative, ignored);
        }
    }
}

}  // namespace kite::net_detail
