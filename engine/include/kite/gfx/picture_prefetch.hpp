#pragma once
// Decoding the first screen's pictures while the window comes up: the window and the GL or
// software renderer take tens of milliseconds to appear, and the pictures do not need them
// to be read and decoded. The texture cache takes each prefetched picture instead of reading
// it again, as long as its name still leads to the same file.

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace kite {

// Starts decoding `names` on a thread of its own, in order. Call it once the asset root is
// set; a name that cannot be read is left to the cache, which reports it as usual.
void prefetchPictures(std::vector<std::string> names);

namespace detail {

// The decoded picture (RGBA32) of a prefetched name, waiting for it if it is still being
// decoded; null when the name was not prefetched, failed, was taken already or now resolves
// to another file. Safe from any thread.
std::shared_ptr<SDL_Surface> takePrefetched(const std::string& name);

}  // namespace detail
}  // namespace kite
