#pragma once
// The fixed texts of the interface in the current language, looked up by key.

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quibo {

class Localization {
  public:
    // Replaces the table with "data/localization/<code>.plist". A file that cannot be read
    // leaves the table empty (with a log line). Returns whether the file was read.
    bool loadLanguage(std::string_view code);

    // The text of `key`. A missing key yields the key itself and one log line, so the fault
    // shows on screen without breaking it.
    std::string text(std::string_view key) const;
    bool contains(std::string_view key) const { return entries_.count(std::string(key)) != 0; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

  private:
    std::unordered_map<std::string, std::string> entries_;
    mutable std::set<std::string, std::less<>> reportedMissing_;
};

}  // namespace quibo
