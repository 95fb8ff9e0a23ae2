/*
 * Collects faults reported from several threads in one list, with every access under the same
 * mutex; all() hands out a copy, so it can be read while others still report.
 */
#include "diagnostics.hpp"

namespace quibo::baker {

std::string Diagnostic::text() const {
    std::string out = file;
    if (line > 0) {
        out += ":" + std::to_string(line);
    }
    return out + ": " + message;
}

void Diagnostics::error(std::string file, int line, std::string message) {
    std::lock_guard lock(mutex_);
    list_.push_back({std::move(file), line, std::move(message)});
}

bool Diagnostics::ok() const {
    std::lock_guard lock(mutex_);
    return list_.empty();
}

std::vector<Diagnostic> Diagnostics::all() const {
    std::lock_guard lock(mutex_);
    return list_;
}

}  // namespace quibo::baker
