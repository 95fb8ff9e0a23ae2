#pragma once
// Giving freed memory back to the system. The C library keeps the heap it once grew to for
// later allocations; after a heavy scene has gone that can be a hundred megabytes that no
// one will use soon.

namespace kite {

// Returns the free parts of the heap to the system where the C library can (glibc); elsewhere
// does nothing.
void releaseFreedHeap();

}  // namespace kite
