#pragma once
// The updater's work, run synchronously on its thread: check the remote manifest, download
// and verify what changed, install it, and report every step through emit.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kite/net/asset_manifest.hpp"
#include "kite/net/asset_updater.hpp"
#include "update_staging.hpp"

namespace kite::net_detail {

class UpdateSession {
  public:
    using Emit = std::function<void(UpdateEvent)>;

    UpdateSession(std::string manifestName, std::filesystem::path storage, DownloadOptions options,
                  Emit emit, const std::atomic<bool>& cancel);

    void check();
    void update();
    void retryFailed();

    std::string localVersion() const;
    std::string remoteVersion() const;
    std::vector<std::string> failed() const;

  private:
    enum class Outcome { Failed, UpToDate, NewVersion };
    struct Plan {
        std::vector<std::string> ids;
        std::uint64_t totalBytes = 0;
        std::uint64_t doneBytes = 0;
        std::size_t doneFiles = 0;
    };

    Outcome runCheck();
    bool loadLocal();
    void dropStaleStorage();
    std::optional<std::string> fetchText(std::string_view id, const std::string& url,
                                         std::string* error);
    bool remoteVersionIsNotNewer(const AssetManifest& local);
    void download(std::vector<std::string> ids);
    bool fetchAsset(const std::string& id, const ManifestAsset& asset, Plan& plan);
    bool alreadyStored(const std::string& id, const ManifestAsset& asset) const;
    bool alreadyWaiting(const std::string& id, const ManifestAsset& asset) const;
    std::optional<std::string> verify(const std::filesystem::path& file,
                                      const ManifestAsset& asset) const;
    // Moves a verified download into the waiting area (a package: its unpacked contents).
    bool stage(const std::string& id, const ManifestAsset& asset,
               const std::filesystem::path& file);
    void finish(std::size_t attempted);
    // Puts the whole waiting version in place at once.
    bool install(std::string& error);

    void event(UpdateCode code, std::string id = {}, std::string message = {});
    void progress(std::string id, float percent, float percentByFile);
    void setFailed(std::vector<std::string> ids);

    std::string manifestName_;
    std::filesystem::path storage_;
    DownloadOptions options_;
    Emit emit_;
    const std::atomic<bool>& cancel_;

    UpdateStaging staging_;
    std::optional<AssetManifest> local_;
    std::optional<AssetManifest> remote_;
    std::string remoteText_;
    // Every asset the new version changes (downloads may come in several attempts).
    std::vector<std::string> pending_;
    float percent_ = 0.0F;
    float percentByFile_ = 0.0F;

    mutable std::mutex snapshotMutex_;
    std::string localVersion_;
    std::string remoteVersion_;
    std::vector<std::string> failed_;
};

}  // namespace kite::net_detail
