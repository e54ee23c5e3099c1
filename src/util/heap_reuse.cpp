#include "util/heap_reuse.h"

// Any C library header first: it is what defines __GLIBC__, and without one the tests
// below compiled to nothing.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace heapReuse
{

void keepFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    // The largest the C library accepts on 64-bit systems; a listing's answer body and
    // the item arrays of 100,000 entries stay below it.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace heapReuse
