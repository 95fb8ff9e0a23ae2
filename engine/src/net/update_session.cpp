/*
 * Carries an update from the list of changed assets to the installed version. update picks the
 * ids, download passes them one by one to fetchAsset, which verifies and stages each, and finish
 * installs once none has failed. Until the install succeeds, remote_ and pending_ stay filled, so
 * retryFailed can fetch the missing assets and finish the same version. The state behind the
 * public getters is guarded by snapshotMutex_, while the manifests and progress fields are used
 * without a lock and belong to the thread running the update.
 */
#include "update_session.hpp"

#include <system_error>

#include "curl_support.hpp"
#include "kite/base/log.hpp"
#include "update_progress.hpp"

namespace kite::net_detail {

namespace fs = std::filesystem;

// staging_ is built from the member storage_, as the parameter has been moved from by then;
// storage_ must therefore stay declared before staging_. cancel is held by reference and must
// outlive the session.
UpdateSession::UpdateSession(std::string manifestName, fs::path storage, DownloadOptions options,
                             Emit emit, const std::atomic<bool>& cancel)
    : manifestName_(std::move(manifestName)),
      storage_(std::move(storage)),
      options_(options),
      emit_(std::move(emit)),
      cancel_(cancel),
      staging_(storage_) {}

// --- Updating -------------------------------------------------------------------------------

void UpdateSession::update() {
    // A version found by an earlier check is used as it is; otherwise the check runs now.
    if (!remote_ && runCheck() != Outcome::NewVersion) {
        return;
    }
    std::vector<std::string> ids;
    for (const auto& [id, asset] : remote_->assets) {
        const auto known = local_->assets.find(id);
        // An asset needs work when the local manifest lacks it or lists another hash. Unchanged
        // assets are never fetched.
        if (known == local_->assets.end() || known->second.sha256 != asset.sha256) {
            ids.push_back(id);
        }
    }
    // pending_ keeps the full list across retries: if 2 of 10 assets fail, the retry downloads 2
    // but the install still commits 10.
    pending_ = ids;
    download(std::move(ids));
}

void UpdateSession::retryFailed() {
    std::vector<std::string> ids = failed();
    if (!remote_ || ids.empty()) {
        kite::log("updater: no failed assets to download again");
        return;
    }
    download(std::move(ids));
}

void UpdateSession::download(std::vector<std::string> ids) {
    Plan plan;
    for (const auto& id : ids) {
        plan.totalBytes += remote_->assets.at(id).size;
    }
    plan.ids = std::move(ids);
    percent_ = plan.totalBytes == 0 ? 100.0F : 0.0F;
    // With no changed assets the loop below is skipped and finish still installs, which brings in
    // the new manifest.
    percentByFile_ = plan.ids.empty() ? 100.0F : 0.0F;
    std::error_code error;
    fs::create_directories(staging_.folder(), error);
    std::vector<std::string> failedIds;
    for (const auto& id : plan.ids) {
        // Cancelling skips finish, so nothing is installed and the failed list keeps its old
        // value. Assets already staged are found by alreadyWaiting on the next run.
        if (cancel_) {
            return;
        }
        if (!fetchAsset(id, remote_->assets.at(id), plan)) {
            failedIds.push_back(id);
        }
        // A failed asset counts as done too, so progress still ends at 100. With sizes 30 and 70,
        // the first asset brings it to 30 percent by bytes and 50 by files.
        plan.doneBytes += remote_->assets.at(id).size;
        ++plan.doneFiles;
        percent_ = percentOf(plan.doneBytes, plan.totalBytes);
        percentByFile_ = percentOf(plan.doneFiles, plan.ids.size());
        progress(id, percent_, percentByFile_);
    }
    const std::size_t attempted = plan.ids.size();
    // finish reads the failed list back through failed(), so it must be stored first.
    setFailed(std::move(failedIds));
    finish(attempted);
}

bool UpdateSession::fetchAsset(const std::string& id, const ManifestAsset& asset, Plan& plan) {
    if (alreadyStored(id, asset) || alreadyWaiting(id, asset)) {
        event(UpdateCode::AssetUpdated, id);
        return true;
    }
    const fs::path temp = staging_.partFile(id, asset);
    Throttle throttle;
    auto onProgress = [&](std::uint64_t now, std::uint64_t) {
        // The count is capped at the manifest's size, so a longer answer cannot exceed the asset's
        // share: with 30 of 100 bytes done and an asset of 20, this stops at 50 percent.
        const float percent =
            percentOf(plan.doneBytes + std::min(now, asset.size), plan.totalBytes);
        if (throttle.due(percent)) {
            progress(id, percent, percentOf(plan.doneFiles, plan.ids.size()));
        }
    };
    const DownloadResult result =
        downloadToFile(remote_->packageUrl + escapePath(id), temp, onProgress, &cancel_, options_);
    if (!result.ok) {
        event(UpdateCode::AssetFailed, id, result.error);
        return false;
    }
    // verify returns a description of the problem, and nullopt means the file matches. A
    // mismatched file is deleted so that its bytes cannot carry over into a retry.
    if (auto problem = verify(temp, asset)) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        event(UpdateCode::AssetFailed, id, *problem);
        return false;
    }
    return stage(id, asset, temp);
}

// Installing waits until no asset has failed, so files of two versions are not mixed.
void UpdateSession::finish(std::size_t attempted) {
    const std::vector<std::string> failedIds = failed();
    if (!failedIds.empty()) {
        event(UpdateCode::UpdateFailed, {},
              std::to_string(failedIds.size()) + " of " + std::to_string(attempted) +
                  " assets failed");
        return;
    }
    std::string error;
    if (!install(error)) {
        // Everything is still waiting, verified: trying again only repeats the install.
        setFailed(pending_);
        event(UpdateCode::UpdateFailed, {}, error);
        return;
    }
    local_ = std::move(remote_);
    // Moving from an optional leaves it engaged. Without the reset, the next update would take the
    // emptied manifest for a found version and skip its check.
    remote_.reset();
    pending_.clear();
    {
        const std::lock_guard lock(snapshotMutex_);
        localVersion_ = local_->version;
    }
    event(UpdateCode::UpdateFinished, {}, "version " + local_->version);
}

// --- Reporting ------------------------------------------------------------------------------

void UpdateSession::event(UpdateCode code, std::string id, std::string message) {
    if (cancel_) {
        return;
    }
    emit_(UpdateEvent{code, std::move(id), std::move(message), percent_, percentByFile_});
}

// The percentages are passed in because progress within a file is not stored in percent_.
void UpdateSession::progress(std::string id, float percent, float percentByFile) {
    if (cancel_) {
        return;
    }
    emit_(UpdateEvent{UpdateCode::Progress, std::move(id), {}, percent, percentByFile});
}

void UpdateSession::setFailed(std::vector<std::string> ids) {
    const std::lock_guard lock(snapshotMutex_);
    failed_ = std::move(ids);
}

std::string UpdateSession::localVersion() const {
    const std::lock_guard lock(snapshotMutex_);
    return localVersion_;
}

std::string UpdateSession::remoteVersion() const {
    const std::lock_guard lock(snapshotMutex_);
    return remoteVersion_;
}

// Returns a copy made under the lock, so the caller can use the list while a download replaces it.
std::vector<std::string> UpdateSession::failed() const {
    const std::lock_guard lock(snapshotMutex_);
    return failed_;
}

}  // namespace kite::net_detail
