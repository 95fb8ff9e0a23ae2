/*
 * Builds a log line in a fixed 1024-byte stack buffer, cutting off text that does not fit.
 */
#include "server_log.hpp"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace quibo::server {

void serverLog(const char* format, ...) {
    std::array<char, 1024> line{};
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::size_t used = std::strftime(line.data(), line.size(), "%Y-%m-%dT%H:%M:%SZ ", &utc);
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(line.data() + used, line.size() - used - 1, format, args);
    va_end(args);
    // vsnprintf returns the length before any cut, so it is capped: after the 21-byte stamp at
    // most 1001 characters count, which leaves room for the newline.
    if (written > 0) {
        used += std::min(static_cast<std::size_t>(written), line.size() - used - 2);
    }
    line[used++] = '\n';
    // One write per line so lines of concurrent threads never interleave.
    std::fwrite(line.data(), 1, used, stderr);
}

}  // namespace quibo::server
