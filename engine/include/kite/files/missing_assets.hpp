#pragma once
// Every asset the game asked for by name and did not find, each name once, in the order of
// the first miss. A complete build asks for nothing that is missing, so end-to-end runs check
// that this stays empty. Thread-safe: pictures are read on worker threads.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kite::missing_assets {

void report(std::string_view name);
std::vector<std::string> names();
std::size_t count();
void clear();

}  // namespace kite::missing_assets
