#pragma once
// Where the game server is and how the automatic log-in proves itself: settings an operator or
// a player changes without rebuilding. They come from "server.json" in the writable folder,
// beside the player's settings, and environment variables override the file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quibo {

inline constexpr const char* kServerSettingsFileName = "server.json";
inline constexpr const char* kDefaultServerUrl = "http://127.0.0.1:8080";

inline constexpr const char* kServerUrlVariable = "QUIBO_SERVER_URL";
inline constexpr const char* kAutoLoginPassCodeVariable = "QUIBO_AUTOLOGIN_PASSCODE";
inline constexpr const char* kServerCaFileVariable = "QUIBO_SERVER_CA_FILE";

struct ServerSettings {
    // http or https, no trailing slash (every request path starts with '/').
    std::string baseUrl = kDefaultServerUrl;
    // Accepted by the server in place of a password for the automatic log-in; empty: none.
    std::string autoLoginPassCode;
    // https with a server of its own CA: the PEM file to trust. Empty: the system's store.
    std::filesystem::path caFile;
};

// The file (when present and readable) over the defaults, then the environment over both.
// Bad values are logged by their key and skipped; values themselves are never logged.
ServerSettings loadServerSettings();

// The same with `file` in place of the writable folder's "server.json" (tools and tests).
ServerSettings loadServerSettings(const std::filesystem::path& file);

// An http(s) address with a host and without query, fragment or blanks, its trailing slashes
// cut; nullopt for anything else.
std::optional<std::string> normalizeServerUrl(std::string_view url);

}  // namespace quibo
