#pragma once
// Where a new version waits until all of it is there, and how it goes live. Downloads land in
// <storage>/.kite-download/ and stay there, verified, until every asset of the version has
// come; only then does one journal list every move into the storage folder, the removals and
// the new manifest, and the moves are made. A run killed before the journal is written leaves
// the previous version exactly as it was; one killed while moving leaves the journal, and the
// next start finishes the moves before it reads the local manifest. Files in the waiting area
// are found again by the next run (verified before use), so an interrupted update does not
// start over.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "kite/net/asset_manifest.hpp"

namespace kite::net_detail {

class UpdateStaging {
  public:
    explicit UpdateStaging(std::filesystem::path storage);

    std::filesystem::path folder() const;
    // The download in progress of an asset version.
    std::filesystem::path partFile(const std::string& id, const ManifestAsset& asset) const;
    // A verified plain asset waiting to go live.
    std::filesystem::path stagedFile(const std::string& id, const ManifestAsset& asset) const;
    // The complete, verified contents of a package waiting to go live (present only once
    // unpacking has finished).
    std::filesystem::path unpackedFolder(const std::string& id, const ManifestAsset& asset) const;

    // Puts the waiting files of `ids` in place, removes `dropped` (plain asset ids) and makes
    // `manifestText` the stored manifest at `manifestPath` (relative to the storage folder).
    // False with `error` set when a step failed; the journal then stays for the next start.
    bool commit(const AssetManifest& version, const std::vector<std::string>& ids,
                const std::vector<std::string>& dropped, const std::filesystem::path& manifestPath,
                const std::string& manifestText, std::string& error);
    // Finishes a commit that a killed run left half done; nothing when there is none.
    void recover();
    // Forgets everything waiting (after a commit, or when the waiting files are of no use).
    void clear();

  private:
    bool apply(const std::string& journalText, std::string& error);

    std::filesystem::path storage_;
};

// Writes `text` to `target` through a temporary name, flushed to disk before the rename, so
// `target` holds either its old content or all of the new one.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view text);

}  // namespace kite::net_detail
