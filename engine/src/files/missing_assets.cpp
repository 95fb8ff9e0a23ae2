/*
 * Keeps a process-wide, mutex-guarded list of names reported as missing, each stored once in order
 * of first report.
 */
#include "kite/files/missing_assets.hpp"

#include <algorithm>
#include <mutex>

namespace kite::missing_assets {

namespace {
struct Record {
    std::mutex mutex;
    std::vector<std::string> names;
};
Record& record() {
    // Built on first use, so a report made during static initialisation elsewhere finds it ready.
    static Record r;
    return r;
}
}  // namespace

void report(std::string_view name) {
    Record& r = record();
    const std::lock_guard lock(r.mutex);
    if (std::find(r.names.begin(), r.names.end(), name) == r.names.end()) {
        r.names.emplace_back(name);
    }
}

std::vector<std::string> names() {
    Record& r = record();
    const std::lock_guard lock(r.mutex);
    // A copy, made under the lock, so callers can walk it while other threads report.
    return r.names;
}

std::size_t count() {
    Record& r = record();
    const std::lock_guard lock(r.mutex);
    return r.names.size();
}

void clear() {
    Record& r = record();
    const std::lock_guard lock(r.mutex);
    r.names.clear();
}

}  // namespace kite::missing_assets
