/*
 * Keeps the baked files on disk in step with an in-memory table of names, sizes, hashes and
 * sources. A write first claims its name, then compares bytes with the file on disk, replaces it
 * only if they differ, and records the result. Output from an external encoder takes the same path
 * in two calls, reserve and then adoptReserved. One mutex guards the table, tags and counters,
 * while file access and hashing run outside it. finish comes last, when no more writes are due,
 * because it deletes whatever the table lacks.
 */
#include "output_tree.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "safe_path.hpp"

namespace quibo::baker {

namespace fs = std::filesystem;

// Opening at the end makes tellg give the size. An empty file yields an empty vector, while a
// missing or unreadable one yields nullopt, so callers can tell them apart.
std::optional<std::vector<std::uint8_t>> readFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return std::nullopt;
    }
    const std::streamoff size = in.tellg();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::streamoff>(size, 0)));
    in.seekg(0);
    // One read: fonts are megabytes, and byte-wise stream reads are slow.
    if (!in.read(reinterpret_cast<char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()))) {
        return std::nullopt;
    }
    return bytes;
}

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xAF becomes "af". SHA-256 gives 32 bytes, hence 64
        // characters.
        out += kHex[digest[i] >> 4U];
        out += kHex[digest[i] & 15U];
    }
    return out;
}

namespace {

// Through a temporary beside the target, so a reader never sees half a file.
bool writeWhole(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    // An error here is not checked, because opening the temporary then fails and reports it.
    fs::create_directories(path.parent_path(), ec);
    fs::path temp = path;
    temp += ".baking";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            return false;
        }
    }
    // The stream's block has ended, so its buffer is flushed and the file closed before it takes
    // the final name.
    fs::rename(temp, path, ec);
    return !ec;
}

}  // namespace

OutputTree::OutputTree(fs::path root) : root_(std::move(root)) {}

bool OutputTree::claim(std::string_view name, std::string_view source, Diagnostics& diagnostics) {
    if (!isSafeAssetName(name)) {
        diagnostics.error(std::string(source), 0,
                          "asset name '" + std::string(name) + "' leaves the asset tree");
        return false;
    }
    std::lock_guard lock(mutex_);
    // Lookup and insertion happen under one lock, so of two threads claiming the same name exactly
    // one gets a fresh entry. The entry stays even if the later write fails, which keeps
    // removeStale away from that name.
    const auto [it, fresh] = entries_.try_emplace(std::string(name));
    if (!fresh) {
        diagnostics.error(std::string(source), 0,
                          "asset '" + std::string(name) + "' is also made by " + it->second.source);
        return false;
    }
    it->second.source = source;
    return true;
}

void OutputTree::record(std::string_view name, std::span<const std::uint8_t> bytes,
                        std::string_view source) {
    // Hashing comes before the lock so that other threads need not wait for it.
    const std::string digest = sha256Hex(bytes);
    std::lock_guard lock(mutex_);
    entries_[std::string(name)] = {bytes.size(), digest, std::string(source)};
}

bool OutputTree::write(std::string_view name, std::span<const std::uint8_t> bytes,
                       std::string_view source, Diagnostics& diagnostics) {
    // The claim precedes file access, so two sources never write the same path at once.
    if (!claim(name, source, diagnostics)) {
        return false;
    }
    const fs::path path = pathOf(name);
    const auto existing = readFileBytes(path);
    // The four-iterator form also compares lengths, so a file that merely starts with the same
    // bytes counts as different.
    const bool same =
        existing && std::equal(existing->begin(), existing->end(), bytes.begin(), bytes.end());
    if (!same && !writeWhole(path, bytes)) {
        diagnostics.error(std::string(source), 0, "cannot write " + path.string());
        return false;
    }
    record(name, bytes, source);
    // claim and record lock the mutex themselves and it is not recursive, so the lock may only be
    // taken after both have returned.
    std::lock_guard lock(mutex_);
    ++(same ? unchanged_ : written_);
    return true;
}

bool OutputTree::write(std::string_view name, std::string_view text, std::string_view source,
                       Diagnostics& diagnostics) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
    return write(name, std::span(begin, text.size()), source, diagnostics);
}

bool OutputTree::reserve(std::string_view name, std::string_view source, Diagnostics& diagnostics) {
    return claim(name, source, diagnostics);
}

bool OutputTree::adoptReserved(std::string_view name, std::string_view source,
                               Diagnostics& diagnostics) {
    // Reads the finished file back to get its size and hash. It makes no duplicate check, relying
    // on the earlier reserve, and leaves both counters alone.
    const auto bytes = readFileBytes(pathOf(name));
    if (!bytes) {
        diagnostics.error(std::string(source), 0,
                          "expected output " + std::string(name) + " is missing");
        return false;
    }
    record(name, *bytes, source);
    return true;
}

void OutputTree::tag(std::string_view name, std::string_view screen) {
    std::lock_guard lock(mutex_);
    tags_[std::string(screen)].emplace_back(name);
}

std::vector<std::string> OutputTree::tagged(std::string_view screen) const {
    std::lock_guard lock(mutex_);
    const auto it = tags_.find(screen);
    if (it == tags_.end()) {
        return {};
    }
    std::vector<std::string> out = it->second;
    // Threads may tag in a different order on each run; sorting keeps the result stable.
    std::sort(out.begin(), out.end());
    return out;
}

bool OutputTree::has(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return entries_.find(name) != entries_.end();
}

std::vector<std::string> OutputTree::names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [name, entry] : entries_) {
        out.push_back(name);
    }
    return out;
}

std::map<std::string, BakedFile> OutputTree::files() const {
    std::lock_guard lock(mutex_);
    std::map<std::string, BakedFile> out;
    for (const auto& [name, entry] : entries_) {
        // A name reserved but not yet adopted appears with size 0 and an empty hash.
        out.emplace(name, BakedFile{entry.size, entry.sha256});
    }
    return out;
}

int OutputTree::writtenCount() const {
    std::lock_guard lock(mutex_);
    return written_;
}

int OutputTree::unchangedCount() const {
    std::lock_guard lock(mutex_);
    return unchanged_;
}

bool writeFileIfChanged(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const auto existing = readFileBytes(path);
    if (existing && std::equal(existing->begin(), existing->end(), bytes.begin(), bytes.end())) {
        return true;
    }
    return writeWhole(path, bytes);
}

namespace {

std::set<std::string> previousNames(const fs::path& manifest) {
    std::set<std::string> out;
    const auto bytes = readFileBytes(manifest);
    if (!bytes) {
        return out;
    }
    // With exceptions off, broken JSON gives a discarded value that is not an object. The result
    // is then empty, as on a first bake, and nothing gets deleted.
    const auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!json.is_object() || !json.contains("assets") || !json["assets"].is_object()) {
        return out;
    }
    for (const auto& [name, value] : json["assets"].items()) {
        out.insert(name);
    }
    return out;
}

}  // namespace

void OutputTree::removeStale(const std::set<std::string>& previous) {
    for (const std::string& name : previous) {
        // Only names the baker itself once wrote, and only inside the tree.
        if (isSafeAssetName(name) && !has(name)) {
            std::error_code ec;
            fs::remove(pathOf(name), ec);
        }
    }
}

void OutputTree::finish(Diagnostics& diagnostics) {
    const fs::path manifestPath = root_ / kManifestName;
    // The old manifest must be read before it is replaced below, or the names of stale files would
    // be lost.
    removeStale(previousNames(manifestPath));
    nlohmann::json assets = nlohmann::json::object();
    {
        std::lock_guard lock(mutex_);
        for (const auto& [name, entry] : entries_) {
            assets[name] = {
                {"size", entry.size}, {"sha256", entry.sha256}, {"source", entry.source}};
        }
    }
    // Object keys come out sorted, so an identical bake gives identical text and the manifest
    // keeps its timestamp.
    const std::string text = nlohmann::json{{"assets", assets}}.dump(1) + "\n";
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto existing = readFileBytes(manifestPath);
    const std::span bytes(begin, text.size());
    if (!(existing && std::equal(existing->begin(), existing->end(), bytes.begin(), bytes.end())) &&
        !writeWhole(manifestPath, bytes)) {
        diagnostics.error("baker", 0, "cannot write " + manifestPath.string());
    }
}

}  // namespace quibo::baker
