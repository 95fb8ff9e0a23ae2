/*
 * Builds the server's settings in layers, each written over the one before: the defaults in the
 * struct, two environment variables, the JSON settings file, then the command-line flags. The
 * flags are first gathered into a JSON object under the same keys the file uses, so one reader
 * checks the types and ranges of both. A step that fails leaves a message in the result and ends
 * loading at once. The caller therefore gets settings only when the layers all passed, and after a
 * help request it gets neither settings nor an error.
 */
#include "settings.hpp"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string_view>

#include "shop_catalog.hpp"

namespace quibo::server {
namespace {

using nlohmann::json;

// Decides which JSON type flagValue makes of a flag's text. It has to match the type of the field
// that take fills for that key: an Integer row for a text field would be refused each time the
// flag is given.
enum class Kind { Text, Integer, Flag };

// A new flag needs a row here and a take call in apply under the same key. With the row alone its
// value would be parsed and then ignored, since apply looks up just the keys it knows.
struct Option {
    const char* flag;
    const char* key;
    Kind kind;
};

// Every flag names the settings-file key it overrides, so both paths share one reader.
constexpr Option kOptions[] = {
    {"--bind", "bind", Kind::Text},
    {"--port", "port", Kind::Integer},
    {"--database", "database", Kind::Text},
    {"--shop-table", "shop_table", Kind::Text},
    {"--port-file", "port_file", Kind::Text},
    {"--access-log", "access_log", Kind::Flag},
    {"--bulb-charge-second", "bulb_charge_second", Kind::Integer},
    {"--autologin-code", "autologin_code", Kind::Text},
    {"--update-dir", "update_dir", Kind::Text},
    {"--hash-memory-kib", "hash_memory_kib", Kind::Integer},
    {"--hash-passes", "hash_passes", Kind::Integer},
    {"--hash-threads", "hash_threads", Kind::Integer},
    {"--io-threads", "io_threads", Kind::Integer},
    {"--login-free-attempts", "login_free_attempts", Kind::Integer},
    {"--login-base-delay", "login_base_delay_seconds", Kind::Integer},
    {"--login-max-delay", "login_max_delay_seconds", Kind::Integer},
    {"--test-clock", "test_clock", Kind::Flag},
    {"--game-data-dir", "game_data_dir", Kind::Text},
    {"--session-days", "session_days", Kind::Integer},
    {"--trusted-network", "trusted_network", Kind::Flag},
    {"--login-address-failures", "login_address_failures", Kind::Integer},
    {"--checks-per-minute", "checks_per_minute", Kind::Integer},
    {"--new-accounts-per-hour", "new_accounts_per_hour", Kind::Integer},
    {"--idle-timeout", "idle_timeout_seconds", Kind::Integer},
    {"--first-request-timeout", "first_request_timeout_seconds", Kind::Integer},
    {"--max-connections", "max_connections", Kind::Integer},
    {"--max-connections-per-address", "max_connections_per_address", Kind::Integer},
    {"--wal-checkpoint-bytes", "wal_checkpoint_bytes", Kind::Integer},
    {"--busy-timeout-ms", "busy_timeout_ms", Kind::Integer},
    {"--backup-path", "backup_path", Kind::Text},
};

// Goes to stdout for --help and behind the messages about a bad flag. It is plain text, not built
// from kOptions, so a new row there has to be added here by hand.
constexpr const char* kUsage =
    "usage: quibo_server [--config FILE] [--bind ADDR] [--port N] [--database FILE]\n"
    "  [--shop-table FILE] [--port-file FILE] [--access-log on|off] [--bulb-charge-second N]\n"
    "  [--autologin-code CODE] [--hash-memory-kib N] [--hash-passes N] [--hash-threads N]\n"
    "  [--io-threads N] [--login-free-attempts N] [--login-base-delay S] [--login-max-delay S]\n"
    "  [--test-clock on|off] [--update-dir FOLDER] [--game-data-dir FOLDER]\n"
    "  [--session-days N] [--trusted-network on|off] [--login-address-failures N]\n"
    "  [--checks-per-minute N] [--new-accounts-per-hour N] [--idle-timeout S]\n"
    "  [--first-request-timeout S] [--max-connections N] [--max-connections-per-address N]\n"
    "  [--wal-checkpoint-bytes N] [--busy-timeout-ms N] [--backup-path FILE]\n"
    "The shared auto-login pass code (off unless set) may also come from the environment\n"
    "(QUIBO_AUTOLOGIN_PASSCODE), the update folder from QUIBO_UPDATE_DIR.\n";

// Gives the JSON value the settings file would hold for the same setting; nullopt means the text
// does not fit the kind. Ranges are left to take: "--port 70000" passes here and is refused in
// apply, where the port ends at 65535.
std::optional<json> flagValue(Kind kind, std::string_view text) {
    if (kind == Kind::Text) {
        return json(std::string(text));
    }
    if (kind == Kind::Flag) {
        if (text == "on" || text == "true" || text == "1") {
            return json(true);
        }
        if (text == "off" || text == "false" || text == "0") {
            return json(false);
        }
        return std::nullopt;
    }
    long long value = 0;
    // from_chars accepts no leading space or plus sign and reports overflow as an error. It stops
    // at the first character that is no digit, so the check of `end` is what refuses "80x", where
    // 80 was read without an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return json(value);
}

bool readFile(const std::string& path, json& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open settings file " + path;
        return false;
    }
    // The last argument turns exceptions off: a syntax error gives a discarded value instead of a
    // throw. The object check matters too, because a lookup by key in a JSON list finds nothing,
    // and such a file would pass as one that sets nothing.
    out = json::parse(in, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        error = "settings file " + path + " is not a JSON object";
        return false;
    }
    return true;
}

// Reads one member when present; false (with a message) when it has the wrong type or range.
template <class T>
bool take(const json& object, const char* key, T& target, std::string& error, long long low = 0,
          long long high = 0) {
    // An absent key leaves the target as the earlier layer set it, so a flag changes its own
    // setting and no other.
    const auto found = object.find(key);
    if (found == object.end()) {
        return true;
    }
    if constexpr (std::is_same_v<T, std::string>) {
        if (!found->is_string()) {
            error = std::string(key) + " must be a text";
            return false;
        }
        target = found->get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!found->is_boolean()) {
            error = std::string(key) + " must be true or false";
            return false;
        }
        target = found->get<bool>();
    } else {
        // The range is checked on the long long, before the value is narrowed. A number beyond the
        // long long range turns negative and falls below `low`, as no caller passes a negative
        // one. 8080.0 is refused as well, since JSON reads it as a floating-point number.
        if (!found->is_number_integer() || found->get<long long>() < low ||
            found->get<long long>() > high) {
            error = std::string(key) + " must be a whole number from " + std::to_string(low) +
                    " to " + std::to_string(high);
            return false;
        }
        // The range check is what keeps this cast from changing the value, so the `high` a caller
        // passes must fit the field's type.
        target = static_cast<T>(found->get<long long>());
    }
    return true;
}

// Fills a local pack and stores it only once it passed the checks, so a bad one never reaches the
// settings. Members missing from the object stay empty and are caught by the checks on the code
// and the dates.
bool takeSpecialPack(const json& object, Settings& s, std::string& error) {
    const auto found = object.find("special_pack");
    if (found == object.end() || found->is_null()) {
        return true;
    }
    if (!found->is_object()) {
        error = "special_pack must be an object with code, start_date and end_date, or null";
        return false;
    }
    SpecialPack pack;
    if (!take(*found, "code", pack.code, error) ||
        !take(*found, "start_date", pack.startDate, error) ||
        !take(*found, "end_date", pack.endDate, error)) {
        return false;
    }
    if (pack.code.empty()) {
        error = "special_pack needs a code";
        return false;
    }
    // Dates of this fixed form sort as text in calendar order, so a string comparison is enough:
    // "2026-12-01" comes before "2027-02-28". It relies on both format checks having passed first.
    if (!isIsoDate(pack.startDate) || !isIsoDate(pack.endDate) || pack.endDate < pack.startDate) {
        error = "special_pack needs start_date and end_date as YYYY-MM-DD, the start first";
        return false;
    }
    s.specialPack = pack;
    return true;
}

bool takeItemNames(const json& object, Settings& s, std::string& error) {
    const auto found = object.find("item_names");
    if (found == object.end()) {
        return true;
    }
    if (!found->is_array() || found->size() != 4) {
        error = "item_names must hold four lists of names (arrow, clock, glasses, bomb)";
        return false;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const json& names = (*found)[i];
        if (!names.is_array()) {
            error = "item_names entries must be lists of texts";
            return false;
        }
        // A given list replaces the names set before instead of adding to them. When a later list
        // is bad the earlier ones are already changed, but loadSettings then returns without
        // handing out the settings.
        s.itemNames[i].clear();
        for (const json& name : names) {
            if (!name.is_string()) {
                error = "item_names entries must be lists of texts";
                return false;
            }
            s.itemNames[i].push_back(name.get<std::string>());
        }
    }
    return true;
}

bool validCode(const std::string& code) {
    if (code.size() > 64) {
        return false;
    }
    for (const char c : code) {
        // Accepts '!' to '~'. Where char is signed, bytes from 0x80 up are negative and fail the
        // first test; where it is unsigned they fail the second. An empty code has nothing to test
        // and passes, which leaves the shared code switched off.
        if (c < 0x21 || c > 0x7e) {
            return false;
        }
    }
    return true;
}

// Called once for the file and once for the flags, on the same settings. The && chain stops at the
// first bad member, so the error names that one. Keys it does not list are ignored, and
// hash_queue_limit, max_request_bytes, special_pack and item_names have no flag, so they come from
// the file alone.
bool apply(const json& o, Settings& s, std::string& error) {
    constexpr long long kIntMax = 2147483647;
    return take(o, "bind", s.bindAddress, error) && take(o, "port", s.port, error, 0, 65535) &&
           take(o, "database", s.databasePath, error) &&
           take(o, "shop_table", s.shopTablePath, error) &&
           take(o, "port_file", s.portFile, error) && take(o, "access_log", s.accessLog, error) &&
           take(o, "bulb_charge_second", s.bulbChargeSeconds, error, 1, 86400) &&
           take(o, "autologin_code", s.autoLoginCode, error) &&
           take(o, "update_dir", s.updateDir, error) &&
           take(o, "hash_memory_kib", s.hashMemoryKiB, error, kMinHashMemoryKiB, 4 * 1024 * 1024) &&
           take(o, "hash_passes", s.hashPasses, error, kMinHashPasses, 64) &&
           take(o, "hash_threads", s.hashThreads, error, 1, 64) &&
           take(o, "io_threads", s.ioThreads, error, 1, 64) &&
           take(o, "hash_queue_limit", s.hashQueueLimit, error, 1, 100000) &&
           take(o, "login_free_attempts", s.loginFreeAttempts, error, 1, 1000) &&
           take(o, "login_base_delay_seconds", s.loginBaseDelaySeconds, error, 1, 86400) &&
           take(o, "login_max_delay_seconds", s.loginMaxDelaySeconds, error, 1, 7 * 86400) &&
           take(o, "max_request_bytes", s.maxRequestBytes, error, 1024, 1024 * 1024) &&
           take(o, "idle_timeout_seconds", s.idleTimeoutSeconds, error, 1, kIntMax) &&
           take(o, "first_request_timeout_seconds", s.firstRequestTimeoutSeconds, error, 1,
                kIntMax) &&
           take(o, "max_connections", s.maxConnections, error, 0, 1000000) &&
           take(o, "max_connections_per_address", s.maxConnectionsPerAddress, error, 1, 1000000) &&
           take(o, "wal_checkpoint_bytes", s.walCheckpointBytes, error, 64 * 1024,
                std::int64_t{1} << 40) &&
           take(o, "busy_timeout_ms", s.busyTimeoutMs, error, 0, 600000) &&
           take(o, "backup_path", s.backupPath, error) &&
           take(o, "test_clock", s.testClock, error) &&
           take(o, "game_data_dir", s.gameDataDir, error) &&
           take(o, "session_days", s.sessionDays, error, 1, 3650) &&
           take(o, "trusted_network", s.trustedNetwork, error) &&
           take(o, "login_address_failures", s.loginAddressFailures, error, 1, 100000) &&
           take(o, "checks_per_minute", s.checksPerMinute, error, 1, 1000000) &&
           take(o, "new_accounts_per_hour", s.newAccountsPerHour, error, 1, 1000000) &&
           takeSpecialPack(o, s, error) && takeItemNames(o, s, error);
}

const Option* findOption(std::string_view flag) {
    for (const Option& option : kOptions) {
        if (flag == option.flag) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

std::string defaultShopTablePath() {
    return QUIBO_DEFAULT_SHOP_TABLE;
}

std::string defaultGameDataDir() {
    return QUIBO_DEFAULT_GAME_DATA;
}

// A relative or empty XDG_DATA_HOME is passed over in favour of HOME. With no HOME either, the
// path starts at the working directory.
std::string defaultDatabasePath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        return std::string(dataHome) + "/quibo/server.db";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.local/share/quibo/server.db";
}

SettingsResult loadSettings(int argc, char** argv) {
    SettingsResult result;
    json fromFlags = json::object();
    std::string configPath;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::fputs(kUsage, stdout);
            result.helpShown = true;
            return result;
        }
        // Apart from the help flags, each flag takes the next argument as its value, whatever it
        // looks like, so a flag standing last is an error even before its name is checked.
        if (i + 1 >= argc) {
            result.error = "flag " + std::string(flag) + " needs a value\n" + kUsage;
            return result;
        }
        const std::string_view text = argv[++i];
        if (flag == "--config") {
            configPath = text;
            continue;
        }
        const Option* option = findOption(flag);
        const auto value = option != nullptr ? flagValue(option->kind, text) : std::nullopt;
        if (!value) {
            result.error = "unknown flag or bad value: " + std::string(flag) + "\n" + kUsage;
            return result;
        }
        // A flag given twice keeps its last value. Values only wait here, so --config may stand
        // before or after the flags that override its file.
        fromFlags[option->key] = *value;
    }
    Settings settings;
    // Read before the file and the flags are applied, so either of them can override the
    // environment.
    if (const char* code = std::getenv("QUIBO_AUTOLOGIN_PASSCODE"); code != nullptr) {
        settings.autoLoginCode = code;
    }
    if (const char* folder = std::getenv("QUIBO_UPDATE_DIR"); folder != nullptr) {
        settings.updateDir = folder;
    }
    json fromFile = json::object();
    if (!configPath.empty() && !readFile(configPath, fromFile, result.error)) {
        return result;
    }
    if (!apply(fromFile, settings, result.error) || !apply(fromFlags, settings, result.error)) {
        return result;
    }
    // Checked once at the end because the code may come from the environment, the file or a flag,
    // and the environment's value does not pass through take.
    if (!validCode(settings.autoLoginCode)) {
        result.error = "autologin_code must be printable ASCII without spaces, at most 64 long";
        return result;
    }
    if (settings.databasePath.empty()) {
        settings.databasePath = defaultDatabasePath();
    }
    result.settings = std::move(settings);
    return result;
}

}  // namespace quibo::server
