#pragma once
// The engine's log function. Lines go to stderr, or to a sink that tests install to read
// what was logged. Safe to call from any thread.

#include <functional>
#include <string_view>

namespace kite {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(std::string_view line)>;
// Replaces the output (an empty sink restores stderr); returns the previous sink.
LogSink setLogSink(LogSink sink);

}  // namespace kite
