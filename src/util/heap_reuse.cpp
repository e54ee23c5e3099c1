#include "util/heap_reuse.h"

// Any C library header first: it is what defines __GLIBC__, and without one the tests
// below compiled to nothing.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace heapReuse
{

namespace
{
// The largest the C library accepts on 64-bit systems; the item arrays of 100,000 entries
// stay below it.
constexpr qsizetype kMmapThreshold = 32 * 1024 * 1024;
bool g_keeping = false;
} // namespace

void keepFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, int(kMmapThreshold));
    g_keeping = true;
#endif
}

qsizetype ownMappingBytes()
{
#if defined(__GLIBC__)
    // Above the threshold; without keepFreedMemory the C library moves its threshold up to
    // the largest block freed, so no size is sure to be mapped.
    return g_keeping ? kMmapThreshold + 1 : 0;
#else
    return 0;
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace heapReuse
