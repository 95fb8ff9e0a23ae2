/*
 * Finds out whether a newer version is on offer. runCheck loads the local manifest, asks the small
 * version file, and fetches the full remote manifest unless that file already settles the matter.
 * A newer version leaves remote_ and remoteText_ filled for the download and install steps; other
 * outcomes leave remote_ empty. The version strings are written under snapshotMutex_ because the
 * public getters read them under it.
 */
#include <vector>

#include "kite/base/log.hpp"
#include "kite/files/files.hpp"
#include "update_progress.hpp"
#include "update_session.hpp"

namespace kite::net_detail {

namespace fs = std::filesystem;

// The outcome can be dropped here because runCheck has already reported it as an event.
void UpdateSession::check() {
    runCheck();
}

UpdateSession::Outcome UpdateSession::runCheck() {
    // update and retryFailed take a filled remote_ as a version to install, so an earlier result
    // must not outlive a check that fails.
    remote_.reset();
    if (!loadLocal()) {
        return Outcome::Failed;
    }
    if (remoteVersionIsNotNewer(*local_)) {
        event(UpdateCode::AlreadyUpToDate, {}, "version " + local_->version);
        return Outcome::UpToDate;
    }
    const std::string id(UpdateEvent::kManifestFileId);
    // This text is reported when the URL is empty, since fetchText then never runs to replace it.
    std::string error = "the local manifest names no remote manifest";
    const auto text = local_->remoteManifestUrl.empty()
                          ? std::nullopt
                          : fetchText(id, local_->remoteManifestUrl, &error);
    if (!text) {
        event(UpdateCode::ManifestDownloadFailed, id, error);
        return Outcome::Failed;
    }
    auto parsed = AssetManifest::parse(*text, &error);
    if (!parsed) {
        event(UpdateCode::ManifestParseFailed, id, error);
        return Outcome::Failed;
    }
    {
        // The lock ends with this block, before any event goes out: a receiver that calls
        // remoteVersion from inside emit would otherwise block on the same mutex.
        const std::lock_guard lock(snapshotMutex_);
        remoteVersion_ = parsed->version;
    }
    // Compared again because the version file may have been unusable or out of step with the
    // manifest. Equal versions count as up to date.
    if (compareVersions(parsed->version, local_->version) <= 0) {
        event(UpdateCode::AlreadyUpToDate, {}, "version " + local_->version);
        return Outcome::UpToDate;
    }
    remote_ = std::move(parsed);
    // The original text is kept beside the parsed form because install hands it to the staging
    // commit.
    remoteText_ = *text;
    event(UpdateCode::NewVersionFound, {}, "version " + remote_->version);
    return Outcome::NewVersion;
}

bool UpdateSession::loadLocal() {
    staging_.recover();
    const auto text = Files::instance().readText(manifestName_);
    if (!text) {
        event(UpdateCode::NoLocalManifest, {}, "no local manifest " + manifestName_);
        return false;
    }
    std::string error;
    local_ = AssetManifest::parse(*text, &error);
    if (!local_) {
        event(UpdateCode::NoLocalManifest, {}, "the local manifest cannot be parsed: " + error);
        return false;
    }
    // This may replace local_ with the shipped manifest, so it has to run before localVersion_ is
    // taken from it.
    dropStaleStorage();
    const std::lock_guard lock(snapshotMutex_);
    localVersion_ = local_->version;
    return true;
}

// A newer app build can ship a newer manifest than the one an earlier update left in storage.
// The stored files would then shadow newer shipped ones, so they go, and the shipped manifest
// counts.
void UpdateSession::dropStaleStorage() {
    const auto relative = safeRelativePath(manifestName_);
    if (!relative) {
        return;
    }
    const Files& files = Files::instance();
    const auto storedText = files.readText((storage_ / *relative).string());
    const auto shippedText = files.readText((files.assetRoot() / *relative).string());
    auto stored = storedText ? AssetManifest::parse(*storedText) : std::nullopt;
    auto shipped = shippedText ? AssetManifest::parse(*shippedText) : std::nullopt;
    // Storage is kept unless both manifests parse and the shipped one is strictly newer; equal
    // versions change nothing.
    if (!stored || !shipped || compareVersions(shipped->version, stored->version) <= 0) {
        return;
    }
    kite::log("updater: shipped version %s is newer than stored %s; dropping stored assets",
              shipped->version.c_str(), stored->version.c_str());
    std::error_code ignored;
    for (const auto& [id, asset] : stored->assets) {
        if (const auto path = safeRelativePath(id); path && !asset.compressed) {
            fs::remove(storage_ / *path, ignored);
        }
    }
    // The manifest goes after the assets: if the cleanup is cut short, the old manifest is still
    // there and the next check starts the cleanup again.
    fs::remove(storage_ / *relative, ignored);
    local_ = std::move(shipped);
}

// The small version file saves fetching the whole manifest when nothing changed. When it
// cannot be had, the manifest decides.
bool UpdateSession::remoteVersionIsNotNewer(const AssetManifest& local) {
    if (local.remoteVersionUrl.empty()) {
        return false;
    }
    std::string error;
    // The version file is parsed as a manifest, but only its version is used. Failures here are
    // logged rather than sent as events, since the check goes on.
    const auto text = fetchText(UpdateEvent::kVersionFileId, local.remoteVersionUrl, &error);
    const auto version = text ? AssetManifest::parse(*text, &error) : std::nullopt;
    if (!version) {
        kite::log("updater: version file unusable (%s); checking the manifest", error.c_str());
        return false;
    }
    return compareVersions(version->version, local.version) <= 0;
}

// Blocks until the download ends, so the progress callback can refer to locals. On failure it
// fills error and returns nullopt.
std::optional<std::string> UpdateSession::fetchText(std::string_view id, const std::string& url,
                                                    std::string* error) {
    Throttle throttle;
    const std::string name(id);
    auto onProgress = [&](std::uint64_t now, std::uint64_t total) {
        // percentOf treats a zero whole as 100 percent, so an unknown total is caught here and
        // reports no progress.
        const float percent = total == 0 ? 0.0F : percentOf(now, total);
        if (total != 0 && throttle.due(percent)) {
            // A single file is being fetched, so progress by bytes and by files is the same
            // number.
            progress(name, percent, percent);
        }
    };
    std::vector<std::uint8_t> bytes;
    const DownloadResult result = downloadToMemory(url, bytes, onProgress, &cancel_, options_);
    if (!result.ok) {
        *error = result.error;
        return std::nullopt;
    }
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace kite::net_detail
