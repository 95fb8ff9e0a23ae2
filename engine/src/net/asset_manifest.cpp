/*
 * Reads and writes the JSON manifest that lists a version and its assets, and supplies the version
 * and path checks that go with it. AssetManifest::parse stops at the first problem and returns
 * nothing, with the reason passed through fail. Each asset id must pass safeRelativePath before
 * parseAsset checks its size and hash. compareVersions is separate from parsing: it splits both
 * versions at the dots and lets the first differing part decide.
 */
#include "kite/net/asset_manifest.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <nlohmann/json.hpp>
#include <vector>

namespace kite {
namespace {

using nlohmann::json;

std::string stringField(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool isSha256Hex(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
}

std::optional<ManifestAsset> parseAsset(const json& entry, std::string* error) {
    if (!entry.is_object()) {
        *error = "is not an object";
        return std::nullopt;
    }
    ManifestAsset asset;
    const auto size = entry.find("size");
    // Negative and fractional sizes fail this test: 12 passes, -1 and 1.5 do not.
    if (size == entry.end() || !size->is_number_unsigned()) {
        *error = "has no size";
        return std::nullopt;
    }
    asset.size = size->get<std::uint64_t>();
    asset.sha256 = stringField(entry, "sha256");
    // Lower-casing comes before the check, which accepts only a to f in lower case. A hash written
    // with "AB12" is therefore valid and stored with "ab12".
    std::transform(asset.sha256.begin(), asset.sha256.end(), asset.sha256.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!isSha256Hex(asset.sha256)) {
        *error = "has no valid sha256";
        return std::nullopt;
    }
    const auto compressed = entry.find("compressed");
    asset.compressed =
        compressed != entry.end() && compressed->is_boolean() && compressed->get<bool>();
    return asset;
}

std::optional<AssetManifest> fail(std::string* error, std::string reason) {
    if (error != nullptr) {
        *error = std::move(reason);
    }
    return std::nullopt;
}

// Empty parts are kept: "1..2" gives "1", "" and "2". The loop still runs when start equals the
// size, so a trailing dot yields its empty last part and an empty version yields one empty part.
std::vector<std::string_view> splitDots(std::string_view version) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= version.size()) {
        const auto dot = version.find('.', start);
        const auto end = dot == std::string_view::npos ? version.size() : dot;
        parts.push_back(version.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Succeeds only if the whole part is a number that fits the type. "3b" stops before its end and
// too many digits overflow; both give nullopt.
std::optional<unsigned long long> asNumber(std::string_view part) {
    unsigned long long value = 0;
    const auto [end, code] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (code != std::errc() || end != part.data() + part.size()) {
        return std::nullopt;
    }
    return value;
}

// Numbers compare by value, so "10" is above "9", and an empty part counts as 0. If either side is
// not a number, both compare as text, which puts "3" below "3-beta".
int comparePart(std::string_view a, std::string_view b) {
    const auto x = asNumber(a.empty() ? "0" : a);
    const auto y = asNumber(b.empty() ? "0" : b);
    if (x && y) {
        return *x < *y ? -1 : (*x > *y ? 1 : 0);
    }
    const int text = a.compare(b);
    return text < 0 ? -1 : (text > 0 ? 1 : 0);
}

}  // namespace

std::optional<AssetManifest> AssetManifest::parse(std::string_view text, std::string* error) {
    // The last argument turns exceptions off, so broken text comes back as a discarded value.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        return fail(error, "not a JSON object");
    }
    AssetManifest manifest;
    manifest.version = stringField(root, "version");
    if (manifest.version.empty()) {
        return fail(error, "no version");
    }
    manifest.remoteManifestUrl = stringField(root, "remoteManifestUrl");
    manifest.remoteVersionUrl = stringField(root, "remoteVersionUrl");
    manifest.packageUrl = stringField(root, "packageUrl");
    const auto assets = root.find("assets");
    // Assets are optional: a manifest with just a version is accepted and has an empty list.
    if (assets == root.end()) {
        return manifest;
    }
    if (!assets->is_object()) {
        return fail(error, "assets is not an object");
    }
    for (const auto& [id, entry] : assets->items()) {
        // parseAsset writes through its pointer unchecked, so it gets a local string. The caller's
        // error may be null, which fail allows for.
        std::string reason;
        if (!safeRelativePath(id)) {
            return fail(error, "asset id " + id + " leaves the storage folder");
        }
        auto asset = parseAsset(entry, &reason);
        if (!asset) {
            return fail(error, "asset " + id + " " + reason);
        }
        manifest.assets.emplace(id, std::move(*asset));
    }
    return manifest;
}

std::string AssetManifest::toJson() const {
    json root = {{"version", version}, {"assets", json::object()}};
    if (!remoteManifestUrl.empty()) {
        root["remoteManifestUrl"] = remoteManifestUrl;
    }
    if (!remoteVersionUrl.empty()) {
        root["remoteVersionUrl"] = remoteVersionUrl;
    }
    if (!packageUrl.empty()) {
        root["packageUrl"] = packageUrl;
    }
    for (const auto& [id, asset] : assets) {
        json entry = {{"size", asset.size}, {"sha256", asset.sha256}};
        if (asset.compressed) {
            entry["compressed"] = true;
        }
        root["assets"][id] = std::move(entry);
    }
    return root.dump(2);
}

int compareVersions(std::string_view a, std::string_view b) {
    const auto left = splitDots(a);
    const auto right = splitDots(b);
    const std::size_t count = std::max(left.size(), right.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Missing parts count as 0, so "1.2" equals "1.2.0" and is below "1.2.1".
        const std::string_view x = i < left.size() ? left[i] : std::string_view("0");
        const std::string_view y = i < right.size() ? right[i] : std::string_view("0");
        if (const int order = comparePart(x, y); order != 0) {
            return order;
        }
    }
    return 0;
}

std::optional<std::filesystem::path> safeRelativePath(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::filesystem::path path(name);
    if (path.is_absolute() || path.has_root_name()) {
        return std::nullopt;
    }
    // Checked on the path as written, because normalising would fold "a/../b" into "b" and hide
    // the step upwards.
    for (const auto& part : path) {
        if (part == "..") {
            return std::nullopt;
        }
    }
    // Turns "a/./b" into "a/b". A name that comes down to ".", the folder itself, is refused.
    std::filesystem::path normal = path.lexically_normal();
    if (normal.empty() || normal == ".") {
        return std::nullopt;
    }
    return normal;
}

}  // namespace kite
