/*
 * Holds settings as one JSON object in memory, filled from disk at construction and written back
 * by flush. Typed getters share lookup and return the fallback when the key is absent or holds
 * another type. Setters share put, which marks the store dirty only when the value differs, so
 * flush can skip needless writes.
 */
#include "kite/files/settings_store.hpp"

#include <optional>
#include <system_error>

#include "kite/base/log.hpp"
#include "kite/files/files.hpp"
#include "settings_file_io.hpp"

namespace kite {

using nlohmann::json;

SettingsStore SettingsStore::open(const Files& files, std::string_view fileName) {
    // Only a plain name: the store never writes outside the writable folder.
    std::filesystem::path name = std::filesystem::path(fileName).filename();
    // filename() has already cut the folders off, so "../x/a.json" arrives here as "a.json". What
    // is left to refuse are names that stand for no file.
    if (name.empty() || name == "." || name == "..") {
        kite::log("settings: \"%.*s\" is not a file name; using settings.json",
                  static_cast<int>(fileName.size()), fileName.data());
        name = "settings.json";
    }
    return SettingsStore(files.writablePath() / name);
}

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

void SettingsStore::load() {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) {
        return;
    }
    const std::optional<std::string> text = settings_io::readFile(file_);
    // The false argument makes a syntax error come back as a discarded value instead of an
    // exception.
    json parsed = text ? json::parse(*text, nullptr, false) : json();
    if (text && !parsed.is_discarded() && parsed.is_object()) {
        values_ = std::move(parsed);
        return;
    }
    const char* why = !text ? "unreadable" : (parsed.is_discarded() ? "not JSON" : "not an object");
    std::filesystem::path aside = file_;
    aside += ".corrupt";
    // Moving the file keeps its bytes, which the next successful flush would otherwise replace. A
    // failed move only changes the log text, because the error goes to ec.
    std::filesystem::rename(file_, aside, ec);
    kite::log("settings: %s is %s; moved to %s and starting with defaults", file_.c_str(), why,
              ec ? "(could not move it)" : aside.filename().c_str());
}

// The pointer leads into values_, so use it before the entry is changed or removed.
const json* SettingsStore::lookup(std::string_view key) const {
    const auto it = values_.find(key);
    return it != values_.end() ? &*it : nullptr;
}

void SettingsStore::put(std::string_view key, json value) {
    // A missing key is first inserted as null. That differs from the booleans, numbers and strings
    // the setters pass, so a new key also marks the store dirty.
    json& slot = values_[std::string(key)];
    if (slot != value) {
        slot = std::move(value);
        dirty_ = true;
    }
}

bool SettingsStore::getBool(std::string_view key, bool fallback) const {
    const json* v = lookup(key);
    return v != nullptr && v->is_boolean() ? v->get<bool>() : fallback;
}

std::int64_t SettingsStore::getInt(std::string_view key, std::int64_t fallback) const {
    const json* v = lookup(key);
    if (v == nullptr || !v->is_number_integer()) {
        return fallback;
    }
    // Unsigned values above INT64_MAX would wrap in the conversion below: 9223372036854775808
    // would come out as the lowest negative number.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > INT64_MAX) {
        return fallback;
    }
    return v->get<std::int64_t>();
}

double SettingsStore::getDouble(std::string_view key, double fallback) const {
    const json* v = lookup(key);
    // is_number covers integers too, so a stored 2 reads as 2.0, whereas getInt refuses a stored
    // 2.0.
    return v != nullptr && v->is_number() ? v->get<double>() : fallback;
}

std::string SettingsStore::getString(std::string_view key, std::string_view fallback) const {
    const json* v = lookup(key);
    return v != nullptr && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

void SettingsStore::setBool(std::string_view key, bool value) {
    put(key, json(value));
}
void SettingsStore::setInt(std::string_view key, std::int64_t value) {
    put(key, json(value));
}
void SettingsStore::setDouble(std::string_view key, double value) {
    put(key, json(value));
}
void SettingsStore::setString(std::string_view key, std::string_view value) {
    put(key, json(std::string(value)));
}

bool SettingsStore::contains(std::string_view key) const {
    return lookup(key) != nullptr;
}

void SettingsStore::remove(std::string_view key) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        values_.erase(it);
        dirty_ = true;
    }
}

bool SettingsStore::flush() {
    if (!dirty_) {
        return true;
    }
    // Invalid UTF-8 in a string must not make dump() throw; it is replaced instead.
    const std::string text = values_.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    const std::string error = settings_io::replaceAtomically(file_, text);
    if (!error.empty()) {
        kite::log("settings: cannot save %s: %s", file_.c_str(), error.c_str());
        return false;
    }
    // Cleared only after a successful save, so the next flush tries again after a failure.
    dirty_ = false;
    return true;
}

}  // namespace kite
