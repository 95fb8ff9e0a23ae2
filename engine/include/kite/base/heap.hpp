#pragma once
// Giving freed memory back to the system. The C library keeps the heap it once grew to for
// later allocations; after a heavy scene has gone that can be a hundred megabytes that no
// one will use soon.

#include <cstddef>

namespace kite {

// Returns the free parts of the heap to the system where the C library can (glibc); elsewhere
// does nothing.
void releaseFreedHeap();

// Blocks of `bytes` and more come straight from the system and go straight back when freed,
// instead of the C library raising that limit as it sees big blocks freed and then keeping
// every decoded picture's buffer (glibc; elsewhere nothing).
void mapLargeBlocksFromTheSystem(std::size_t bytes);

}  // namespace kite
