#pragma once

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

// Gives free memory back to the kernel now.
void returnFreedMemory();

} // namespace heapReuse
