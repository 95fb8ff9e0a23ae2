/*
 * Turns one property list into a map from key to text and answers lookups from it. The map is
 * emptied before the file is read, so a failed load does not leave the former language's texts
 * behind.
 */
#include "data/localization.hpp"

#include "kite/base/log.hpp"
#include "kite/files/files.hpp"
#include "kite/files/plist.hpp"

namespace quibo {

bool Localization::loadLanguage(std::string_view code) {
    entries_.clear();
    const std::string file = "data/localization/" + std::string(code) + ".plist";
    kite::PlistResult result = kite::loadPlist(kite::Files::instance(), file);
    if (!result.value || !result.value->isDict()) {
        kite::log("cannot read localization %s: %s", file.c_str(),
                  result.error.empty() ? "root is not a dictionary" : result.error.c_str());
        return false;
    }
    for (const auto& [key, value] : result.value->dict()) {
        entries_.emplace(key, value.asString());
    }
    return true;
}

std::string Localization::text(std::string_view key) const {
    const auto it = entries_.find(std::string(key));
    if (it != entries_.end()) {
        return it->second;
    }
    // insert reports true only for a new key, which limits the log to one line. The set outlives a
    // language change, so a key reported once stays silent afterwards.
    if (reportedMissing_.insert(std::string(key)).second) {
        kite::log("localization key %.*s is missing", static_cast<int>(key.size()), key.data());
    }
    return std::string(key);
}

}  // namespace quibo
