#pragma once
// Memory for the chunks the object pools carve their blocks from. The first chunks of the
// process lie in one region the system is asked to back with a huge page: a page's letters,
// phrases and lists then cost one page fault instead of hundreds, each of which, where faults
// are dear (under a hypervisor), costs more than building the objects. Chunks past the region
// come from the heap. Chunks start on a cache line, so that an object whose size is a multiple of
// one spans no more lines than it must, and its first fields, which walks read most, share one.
#include <cstddef>

// Throws std::bad_alloc only.
void* TakePoolChunk(std::size_t bytes);
// `bytes` as it was taken. A chunk of the region is kept for the next of its size.
void GivePoolChunk(void* chunk, std::size_t bytes) noexcept;
