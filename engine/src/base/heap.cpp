#include "kite/base/heap.hpp"

#include <cstdlib>  // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kite {

void releaseFreedHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void mapLargeBlocksFromTheSystem(std::size_t bytes) {
#if defined(__GLIBC__)
    // Setting it also stops glibc from moving the limit up on its own.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes));
#else
    static_cast<void>(bytes);
#endif
}

}  // namespace kite
