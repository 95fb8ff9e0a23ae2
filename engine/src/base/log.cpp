/*
 * Formats a message and passes it to the installed sink, or to stderr when there is none. One
 * mutex guards both the sink and the output, so lines from different threads don't mix.
 */
#include "kite/base/log.hpp"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace kite {
namespace {

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

LogSink& sinkSlot() {
    static LogSink sink;
    return sink;
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring uses up one argument list, so the formatting pass below needs its own.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(needed > 0 ? static_cast<std::size_t>(needed) : 0U, '\0');
    if (needed > 0) {
        // `needed` excludes the terminator; the extra byte is the string's own terminating null.
        std::vsnprintf(line.data(), line.size() + 1, format, args);
    }
    va_end(args);

    // Held while the sink runs, so a sink must not call log() or setLogSink() itself.
    const std::lock_guard lock(logMutex());
    if (sinkSlot()) {
        sinkSlot()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

LogSink setLogSink(LogSink sink) {
    const std::lock_guard lock(logMutex());
    LogSink previous = std::move(sinkSlot());
    sinkSlot() = std::move(sink);
    return previous;
}

}  // namespace kite
