#pragma once
// Brings the game's assets up to the server's version, driven by manifests
// (docs/asset-manifest.md). The local manifest is read through kite::Files, so the copy in the
// storage folder (which the caller puts first in the search paths) wins over the shipped one.
// Work runs on the updater's own thread; events reach the listener on the main thread through
// MainThreadQueue, in order. Destroying the updater cancels the work: no event after that.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kite/net/http_client.hpp"

namespace kite {

// The numbers are part of the contract with the game.
enum class UpdateCode : int {
    NoLocalManifest = 0,         // missing or unparsable
    ManifestDownloadFailed = 1,  // the remote manifest
    ManifestParseFailed = 2,     // the remote manifest
    NewVersionFound = 3,
    AlreadyUpToDate = 4,
    Progress = 5,
    AssetUpdated = 6,
    AssetFailed = 7,  // assetId + message ("sha256 mismatch", ...)
    UpdateFinished = 8,
    UpdateFailed = 9,   // some assets failed; downloadFailedAssets() retries them
    UnpackFailed = 10,  // a compressed asset; assetId + message
};

struct UpdateEvent {
    // assetId of progress while the version file or the manifest downloads.
    static constexpr std::string_view kVersionFileId = "@version";
    static constexpr std::string_view kManifestFileId = "@manifest";

    UpdateCode code = UpdateCode::Progress;
    std::string assetId;
    std::string message;
    float percent = 0.0F;        // 0..100 of the bytes to download
    float percentByFile = 0.0F;  // 0..100 of the files to download
};

class AssetUpdater {
  public:
    using Listener = std::function<void(const UpdateEvent&)>;

    // storagePath: the writable update folder; it is created when needed.
    AssetUpdater(std::string localManifestName, std::filesystem::path storagePath,
                 DownloadOptions options = {});
    ~AssetUpdater();
    AssetUpdater(const AssetUpdater&) = delete;
    AssetUpdater& operator=(const AssetUpdater&) = delete;

    // Main thread.
    void setListener(Listener listener);

    // Each queues work for the updater's thread and returns at once.
    // Reports 3 or 4 (or 0, 1, 2).
    void checkUpdate();
    // Checks first when no newer version is known yet, then downloads what changed.
    void update();
    // Downloads again only the assets that failed in the last update.
    void downloadFailedAssets();

    // Thread-safe snapshots.
    std::string localVersion() const;
    std::string remoteVersion() const;
    std::vector<std::string> failedAssets() const;
    // Work is queued or running.
    bool busy() const;

  private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace kite
