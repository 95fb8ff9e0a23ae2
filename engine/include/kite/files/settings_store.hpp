#pragma once
// The player's settings (sound on, language, tutorial seen, ...) as a small JSON file in the
// writable folder. Changes live in memory until flush(), which replaces the file atomically:
// after a crash at any moment the file holds either the previous or the new contents. A file
// that cannot be read or parsed is moved aside as "<name>.corrupt" and the store starts with
// defaults. Main thread only.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kite {

class Files;

class SettingsStore {
  public:
    // Opens "<files.writablePath()>/<fileName>".
    static SettingsStore open(const Files& files, std::string_view fileName);
    // Opens the file at this path; its folder is created on the first flush.
    explicit SettingsStore(std::filesystem::path file);

    SettingsStore(SettingsStore&&) = default;
    SettingsStore& operator=(SettingsStore&&) = default;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A key that is absent or holds another kind of value gives the fallback.
    bool getBool(std::string_view key, bool fallback = false) const;
    std::int64_t getInt(std::string_view key, std::int64_t fallback = 0) const;
    double getDouble(std::string_view key, double fallback = 0.0) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;

    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, std::int64_t value);
    void setDouble(std::string_view key, double value);
    void setString(std::string_view key, std::string_view value);

    bool contains(std::string_view key) const;
    void remove(std::string_view key);

    // Writes the file if anything changed since the last flush. False (and one log line)
    // when it could not be written; the values stay in memory for the next try.
    bool flush();
    bool hasUnsavedChanges() const { return dirty_; }
    const std::filesystem::path& path() const { return file_; }

  private:
    void load();
    const nlohmann::json* lookup(std::string_view key) const;
    void put(std::string_view key, nlohmann::json value);

    std::filesystem::path file_;
    nlohmann::json values_ = nlohmann::json::object();
    bool dirty_ = false;
};

}  // namespace kite
