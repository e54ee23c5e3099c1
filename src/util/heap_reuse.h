#pragma once

#include <QtGlobal>

// A big folder listing builds and later frees some 100 MB of small blocks at once. By
// default the C library hands freed memory back to the kernel as soon as the top of a heap
// is free, and every page of the next listing is then faulted in afresh, which costs
// several times the decoding itself. The process instead keeps freed memory for the next
// listing, and gives it back once big listings have stopped for a while.
namespace heapReuse
{

// Once, before the first big listing: keeps up to 128 MB free at the top of each heap and
// serves blocks up to 32 MB from the heap instead of fresh mappings.
void keepFreedMemory();

// Gives free memory back to the kernel now: that of the main heap, and what other threads'
// heaps hold free in their middle. The free top of another thread's heap stays until that
// thread frees again, so a block that must not linger there is made big enough to come
// from a mapping of its own (ownMappingBytes).
void returnFreedMemory();

// The size from which a block is a mapping of its own, handed back to the kernel the
// moment it is freed, whichever thread made it; 0 where there is no such size.
qsizetype ownMappingBytes();

} // namespace heapReuse
