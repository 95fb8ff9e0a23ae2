/*
 * Unpacks an archive with libzip in two passes. plan first turns the entry names into relative
 * paths, and unzipInto then creates folders and has extract stream each file to disk. The first
 * error ends the work and travels back as text in UnzipResult. An error in the second pass leaves
 * earlier entries on disk, so the caller has to clear the folder.
 */
#include "unzip.hpp"

#include <zip.h>

#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "kite/net/asset_manifest.hpp"

namespace kite::net_detail {
namespace {

// The archive is opened read-only, so discarding it loses nothing and, unlike zip_close, cannot
// fail.
struct ArchiveCloser {
    void operator()(zip_t* archive) const noexcept { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const noexcept { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

struct Planned {
    zip_uint64_t index = 0;
    std::filesystem::path relative;
    bool directory = false;
};

UnzipResult failure(std::string error) {
    return UnzipResult{false, std::move(error)};
}

// One refused name drops the whole plan, with the reason in error. The returned entries keep the
// archive's order.
std::optional<std::vector<Planned>> plan(zip_t* archive, std::string* error) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<Planned> entries;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
        // zip_get_name returns null on failure, which a std::string must not be built from.
        std::string name = raw != nullptr ? raw : "";
        // A trailing slash marks a folder in a zip. The flag must be read before the slashes are
        // stripped: "art/ui/" becomes the path "art/ui" with directory set.
        const bool directory = !name.empty() && name.back() == '/';
        while (!name.empty() && name.back() == '/') {
            name.pop_back();
        }
        const auto relative = safeRelativePath(name);
        if (!relative) {
            *error = "entry \"" + std::string(raw != nullptr ? raw : "") +
                     "\" would leave the storage folder";
            return std::nullopt;
        }
        entries.push_back({index, *relative, directory});
    }
    return entries;
}

// The target's parent folder must already exist; unzipInto creates it first. An existing target is
// overwritten.
bool extract(zip_t* archive, const Planned& entry, const std::filesystem::path& target,
             std::string* error) {
    const Entry file(zip_fopen_index(archive, entry.index, 0));
    if (!file) {
        *error = "cannot read entry " + entry.relative.string() + ": " + zip_strerror(archive);
        return false;
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) {
        *error = "cannot write " + entry.relative.string();
        return false;
    }
    std::array<char, 64 * 1024> chunk{};
    zip_int64_t got = 0;
    // zip_fread returns 0 at the end of the entry and a negative number on error, so the loop
    // stops on both and the check below tells them apart.
    while ((got = zip_fread(file.get(), chunk.data(), chunk.size())) > 0) {
        out.write(chunk.data(), got);
    }
    // A failed write leaves the stream in a failed state, so one test after the loop covers the
    // writes inside it.
    if (got < 0 || !out) {
        *error = "cannot unpack " + entry.relative.string();
        return false;
    }
    return true;
}

}  // namespace

UnzipResult unzipInto(const std::filesystem::path& zipFile, const std::filesystem::path& folder) {
    int code = 0;
    const Archive archive(zip_open(zipFile.c_str(), ZIP_RDONLY, &code));
    if (!archive) {
        // A failed zip_open leaves just a number in code. The text made from it belongs to
        // zipError, so it is copied into reason before zip_error_fini frees it.
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        std::string reason = std::string("not a zip package: ") + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return failure(std::move(reason));
    }
    std::string error;
    const auto entries = plan(archive.get(), &error);
    if (!entries) {
        return failure(std::move(error));
    }
    for (const auto& entry : *entries) {
        const std::filesystem::path target = folder / entry.relative;
        std::error_code fsError;
        // An archive need not list a folder before the files in it, so a file entry gets its
        // parent created: "art/a.png" needs folder/art. A folder that already exists sets no
        // error.
        std::filesystem::create_directories(entry.directory ? target : target.parent_path(),
                                            fsError);
        if (fsError) {
            return failure("cannot create the folder for " + entry.relative.string());
        }
        if (!entry.directory && !extract(archive.get(), entry, target, &error)) {
            return failure(std::move(error));
        }
    }
    return UnzipResult{true, {}};
}

}  // namespace kite::net_detail
