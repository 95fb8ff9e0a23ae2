/*
 * Gathers the server settings in layers: the struct's defaults, then the JSON file, then the
 * environment. A layer overwrites only the fields it has a usable value for, so a bad or absent
 * entry leaves the earlier one standing. Addresses from both sources pass through
 * normalizeServerUrl, which gives the form that request paths can be appended to.
 */
#include "net/server_settings.hpp"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "kite/base/log.hpp"
#include "kite/files/files.hpp"

namespace quibo {

namespace {

using nlohmann::json;

constexpr const char* kBaseUrlKey = "baseUrl";
constexpr const char* kPassCodeKey = "autoLoginPassCode";
constexpr const char* kCaFileKey = "caFile";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    // The length is tested first, so that the comparison cannot run past the end of a short text.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
               return lower(a) == lower(b);
           });
}

bool isUrlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // '?' and '#' are refused because request paths are appended to the address and would land in
    // its query or fragment. The unsigned byte keeps non-ASCII characters from comparing as
    // negative numbers.
    return byte > 0x20 && byte < 0x7f && c != '?' && c != '#';
}

std::optional<std::string> stringMember(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) {
        // Absent and mistyped look the same to the caller, but only the mistyped one is logged.
        return std::nullopt;
    }
    if (!found->is_string()) {
        kite::log("server settings: \"%s\" is not a text; ignored", key);
        return std::nullopt;
    }
    return found->get<std::string>();
}

void applyUrl(ServerSettings& settings, std::string_view url, const char* source) {
    if (auto normalized = normalizeServerUrl(url)) {
        settings.baseUrl = std::move(*normalized);
    } else {
        kite::log("server settings: the server address in %s is not an http(s) address; ignored",
                  source);
    }
}

void applyFile(ServerSettings& settings, const std::filesystem::path& file) {
    const auto text = kite::Files::instance().readText(file.string());
    if (!text) {
        return;  // no file: the defaults stand
    }
    const json parsed = json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        kite::log("server settings: %s is not a JSON object; ignored", kServerSettingsFileName);
        return;
    }
    if (const auto url = stringMember(parsed, kBaseUrlKey)) {
        applyUrl(settings, *url, kServerSettingsFileName);
    }
    if (auto passCode = stringMember(parsed, kPassCodeKey)) {
        settings.autoLoginPassCode = std::move(*passCode);
    }
    if (const auto caFile = stringMember(parsed, kCaFileKey)) {
        // A relative file lies beside the settings file, not wherever the game was started.
        const std::filesystem::path path(*caFile);
        // An empty path stays empty, since joining it would name the folder itself. For
        // /data/server.json, "ca.pem" becomes /data/ca.pem.
        settings.caFile = path.empty() || path.is_absolute() ? path : file.parent_path() / path;
    }
}

void applyEnvironment(ServerSettings& settings) {
    // Unlike the two variables below, an empty address counts as not set.
    if (const char* url = std::getenv(kServerUrlVariable); url != nullptr && *url != '\0') {
        applyUrl(settings, url, kServerUrlVariable);
    }
    // Set but empty is an operator's way to switch the automatic log-in's pass code off.
    if (const char* passCode = std::getenv(kAutoLoginPassCodeVariable)) {
        settings.autoLoginPassCode = passCode;
    }
    // Set but empty clears the file's choice. A relative path is kept as written, not joined to
    // the settings file's folder.
    if (const char* caFile = std::getenv(kServerCaFileVariable)) {
        settings.caFile = caFile;
    }
}

}  // namespace

std::optional<std::string> normalizeServerUrl(std::string_view url) {
    std::size_t schemeLength = 0;
    if (startsWithNoCase(url, "http://")) {
        schemeLength = 7;
    } else if (startsWithNoCase(url, "https://")) {
        schemeLength = 8;
    } else {
        return std::nullopt;
    }
    if (!std::all_of(url.begin(), url.end(), isUrlByte)) {
        return std::nullopt;
    }
    while (url.size() > schemeLength && url.back() == '/') {
        url.remove_suffix(1);
    }
    const std::string_view rest = url.substr(schemeLength);
    if (rest.empty() || rest.front() == '/' || rest.front() == ':') {
        return std::nullopt;  // no host
    }
    return std::string(url);
}

ServerSettings loadServerSettings(const std::filesystem::path& file) {
    ServerSettings settings;
    // The order is the precedence: whatever is applied later wins.
    applyFile(settings, file);
    applyEnvironment(settings);
    return settings;
}

ServerSettings loadServerSettings() {
    return loadServerSettings(kite::Files::instance().writablePath() / kServerSettingsFileName);
}

}  // namespace quibo
