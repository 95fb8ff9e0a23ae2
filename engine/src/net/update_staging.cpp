/*
 * Makes a downloaded version live by way of a journal. commit() lists the moves and removals as
 * JSON, stores that text on disk in the waiting folder and hands it to apply(); recover() reads
 * the same text back after an interrupted run and hands it to the same apply(). A move whose
 * source is gone counts as done, so apply() can start again from the first entry. The methods
 * share nothing but the storage path, and the journal disappears with the waiting folder once its
 * work is complete.
 */
#include "update_staging.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "kite/base/log.hpp"
#include "kite/net/sha256.hpp"
#include "update_progress.hpp"

namespace kite::net_detail {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Lives inside the waiting folder, so clear() removes it together with the files it lists.
constexpr const char* kJournal = "commit.journal";
// recover() compares the error text with this constant to tell an unreadable journal from a move
// that failed, so both have to keep using it.
constexpr const char* kDamaged = "the update journal is damaged";

// A flat name per asset version: ids may hold folders and characters a file name should not.
std::string keyOf(const std::string& id, const ManifestAsset& asset) {
    // The newline keeps id and hash apart. A new hash under the same id gives another key, so
    // leftovers of an older version are not mistaken for this one. The view refers to a temporary
    // that lives until the call returns.
    return sha256Hex(std::string_view(id + '\n' + asset.sha256));
}

// Also used on a folder, which can be opened for reading only; syncing the folder makes a rename
// inside it survive a power cut.
bool flushToDisk(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Works on the text of the paths alone and uses forward slashes: /s/.kite-download/files/ab
// relative to /s gives .kite-download/files/ab.
std::string relativeText(const fs::path& path, const fs::path& base) {
    return path.lexically_relative(base).generic_string();
}

// Every regular file below `unpacked`, as moves relative to the storage folder.
void addPackageMoves(const fs::path& storage, const fs::path& unpacked, json& moves) {
    std::error_code error;
    // A folder that does not exist sets the error at once, so the loop adds nothing for it.
    for (auto it = fs::recursive_directory_iterator(unpacked, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error)) {
            // A file img/a.png in the package gives the pair [waiting path of the file,
            // "img/a.png"], so the folders inside the package continue directly below the storage
            // folder.
            moves.push_back(json::array(
                {relativeText(it->path(), storage), relativeText(it->path(), unpacked)}));
        }
    }
}

// One move of the journal; a missing source was moved before the run was killed.
bool move(const fs::path& storage, const json& step, std::string& error) {
    // The journal comes back from disk, so its shape is checked before indexing and both paths
    // must pass safeRelativePath before they touch the file system.
    const auto from = step.is_array() && step.size() == 2 && step[0].is_string()
                          ? safeRelativePath(step[0].get<std::string>())
                          : std::nullopt;
    const auto to =
        from && step[1].is_string() ? safeRelativePath(step[1].get<std::string>()) : std::nullopt;
    if (!to) {
        error = kDamaged;
        return false;
    }
    std::error_code fsError;
    if (!fs::exists(storage / *from, fsError)) {
        return true;
    }
    // The rename overwrites this error code, and it fails by itself when the folder could not be
    // made. Both ends lie below the storage folder, and a file already at the target is replaced
    // in one step.
    fs::create_directories((storage / *to).parent_path(), fsError);
    fs::rename(storage / *from, storage / *to, fsError);
    if (fsError) {
        error = "cannot put " + to->generic_string() + " in place: " + fsError.message();
        return false;
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const fs::path& target, std::string_view text) {
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    const fs::path part = target.string() + ".part";
    // O_TRUNC drops whatever a killed run left under the temporary name.
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    std::size_t written = 0;
    // write() may take fewer bytes than offered, so the rest is offered again; a failure leaves
    // `written` short, which is noticed below.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // The contents must reach the disk before the rename, or a power cut could leave the final
    // name on an incomplete file.
    const bool complete = written == text.size() && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!complete || !closed) {
        fs::remove(part, error);
        return false;
    }
    fs::rename(part, target, error);
    return !error;
}

UpdateStaging::UpdateStaging(fs::path storage) : storage_(std::move(storage)) {}

fs::path UpdateStaging::folder() const {
    return storage_ / kTempFolder;
}

fs::path UpdateStaging::partFile(const std::string& id, const ManifestAsset& asset) const {
    return folder() / (keyOf(id, asset) + ".part");
}

fs::path UpdateStaging::stagedFile(const std::string& id, const ManifestAsset& asset) const {
    return folder() / "files" / keyOf(id, asset);
}

fs::path UpdateStaging::unpackedFolder(const std::string& id, const ManifestAsset& asset) const {
    return folder() / "unpacked" / keyOf(id, asset);
}

// Every id in `ids` must be in the manifest, since at() throws otherwise. Nothing live changes
// until the journal is on disk.
bool UpdateStaging::commit(const AssetManifest& version, const std::vector<std::string>& ids,
                           const std::vector<std::string>& dropped, const fs::path& manifestPath,
                           const std::string& manifestText, std::string& error) {
    json moves = json::array();
    std::error_code fsError;
    for (const std::string& id : ids) {
        const ManifestAsset& asset = version.assets.at(id);
        if (asset.compressed) {
            addPackageMoves(storage_, unpackedFolder(id, asset), moves);
        } else if (fs::exists(stagedFile(id, asset), fsError)) {
            // (A plain asset found already in place has nothing waiting.)
            moves.push_back(json::array({relativeText(stagedFile(id, asset), storage_), id}));
        }
    }
    // The manifest waits like any other file and is appended after all the assets, because apply()
    // treats the last move as the manifest.
    const fs::path manifestWaiting = folder() / "manifest";
    if (!writeFileAtomically(manifestWaiting, manifestText)) {
        error = "cannot write the new manifest";
        return false;
    }
    moves.push_back(
        json::array({relativeText(manifestWaiting, storage_), manifestPath.generic_string()}));
    // A file the new version delivers another way (a package entry where a plain asset was)
    // is not dropped after it has been put in place.
    std::set<std::string> targets;
    for (const json& step : moves) {
        targets.insert(step[1].get<std::string>());
    }
    json removals = json::array();
    for (const std::string& id : dropped) {
        if (!targets.contains(id)) {
            removals.push_back(id);
        }
    }
    // Each inner pair begins with a string, so the library builds an object with two members here
    // and not a nested array.
    const json journal = {{"moves", moves}, {"remove", removals}};
    const std::string journalText = journal.dump();
    // From here on the new version is decided: the journal is the commit.
    if (!writeFileAtomically(folder() / kJournal, journalText) || !flushToDisk(folder())) {
        error = "cannot write the update journal";
        return false;
    }
    if (!apply(journalText, error)) {
        return false;
    }
    clear();
    return true;
}

// The manifest moves last: until it is in place, the previous version stays the local one.
bool UpdateStaging::apply(const std::string& journalText, std::string& error) {
    // With exceptions turned off, broken text gives a discarded value, which is not an object and
    // so counts as damaged.
    const json journal = json::parse(journalText, nullptr, false);
    if (!journal.is_object() || !journal.contains("moves") || !journal["moves"].is_array()) {
        error = kDamaged;
        return false;
    }
    const json& moves = journal["moves"];
    // Stops before the last entry: of three moves, 0 and 1 are made here and 2 at the end. Writing
    // i + 1 also keeps an empty list from wrapping below zero.
    for (std::size_t i = 0; i + 1 < moves.size(); ++i) {
        if (!move(storage_, moves[i], error)) {
            return false;
        }
    }
    // Removals ignore failures: a file already gone is fine when the journal is replayed, and one
    // that cannot be deleted does not hold back the new version.
    if (journal.contains("remove") && journal["remove"].is_array()) {
        for (const json& id : journal["remove"]) {
            const auto path =
                id.is_string() ? safeRelativePath(id.get<std::string>()) : std::nullopt;
            std::error_code ignored;
            if (path) {
                fs::remove(storage_ / *path, ignored);
            }
        }
    }
    return moves.empty() || move(storage_, moves.back(), error);
}

void UpdateStaging::recover() {
    std::ifstream in(folder() / kJournal, std::ios::binary);
    if (!in) {
        return;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    std::string error;
    // A failed move keeps the journal and the waiting files, so the next start can try again.
    if (!apply(text, error)) {
        kite::log("updater: an interrupted update cannot be finished: %s", error.c_str());
        if (error == kDamaged) {
            clear();  // nothing in it can be trusted; the previous manifest still counts
        }
        return;
    }
    kite::log("updater: finished the update an earlier run was installing");
    clear();
}

void UpdateStaging::clear() {
    std::error_code ignored;
    fs::remove_all(folder(), ignored);
}

}  // namespace kite::net_detail
