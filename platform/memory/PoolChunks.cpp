/*
 * Serves a chunk from the first source that has one: a given-back region chunk of the same rounded
 * size, then the unused tail of one 2 MiB region, then the heap. GivePoolChunk tells the last two
 * apart by address alone, so region chunks go on a free list and the others to operator delete.
 * Both calls share one Region and touch it only under its mutex; the heap is called outside the
 * lock.
 */
#include "platform/memory/PoolChunks.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::align_val_t kChunkAlign{64};

// A chunk of the region given back, listed in its own memory.
struct FreeChunk {
    FreeChunk* next;
    std::size_t bytes;
};

struct Region {
    std::mutex mutex;
    bool tried = false;
    unsigned char* begin = nullptr;
    unsigned char* next = nullptr;
    unsigned char* end = nullptr;
    FreeChunk* given = nullptr;

    // One huge page's worth, on its boundary, so that it can be one page.
    void Reserve()
    {
        // Set before the mapping, so a failed mmap is not tried again; the pointers then stay
        // null, no room is left, and requests go to the heap.
        tried = true;
        // Twice the size is mapped because mmap aligns only to a small page. With base at 2 MiB +
        // 4 KiB, aligned is 4 MiB, and 2 MiB - 4 KiB in front and 4 KiB behind are unmapped.
        void* raw = ::mmap(nullptr, 2 * kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            return;
        auto* base = static_cast<unsigned char*>(raw);
        const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(base) + kHugePage - 1) & ~(kHugePage - 1);
        auto* aligned = reinterpret_cast<unsigned char*>(at);
        if (aligned > base)
            ::munmap(base, static_cast<std::size_t>(aligned - base));
        if (aligned + kHugePage < base + 2 * kHugePage)
            ::munmap(aligned + kHugePage, static_cast<std::size_t>(base + 2 * kHugePage - (aligned + kHugePage)));
        // Without huge pages the region is ordinary memory, touched page by page as the heap is.
        ::madvise(aligned, kHugePage, MADV_HUGEPAGE);
        begin = next = aligned;
        end = aligned + kHugePage;
    }

    bool Holds(const void* chunk) const
    {
        return begin && chunk >= begin && chunk < end;
    }
};

Region& TheRegion()
{
    // Never destroyed: pools outlive static destruction.
    static Region* region = new Region;
    return *region;
}

std::size_t Rounded(std::size_t bytes)
{
    // 1 gives 64, 65 gives 128. Taking and giving round alike, so listed sizes match later
    // requests, and region.next stays on a 64-byte boundary.
    return (bytes + 63) & ~std::size_t{63};
}

} // namespace

void* TakePoolChunk(std::size_t bytes)
{
    bytes = Rounded(bytes);
    Region& region = TheRegion();
    {
        std::lock_guard<std::mutex> lock(region.mutex);
        // Only an exact size matches, as chunks are neither split nor joined. Walking the links
        // themselves lets the head be unlinked like any other entry.
        for (FreeChunk** link = &region.given; *link; link = &(*link)->next)
            if ((*link)->bytes == bytes) {
                FreeChunk* chunk = *link;
                *link = chunk->next;
                return chunk;
            }
        if (!region.tried)
            region.Reserve();
        if (static_cast<std::size_t>(region.end - region.next) >= bytes) {
            void* chunk = region.next;
            region.next += bytes;
            return chunk;
        }
    }
    return ::operator new(bytes, kChunkAlign);
}

void GivePoolChunk(void* chunk, std::size_t bytes) noexcept
{
    if (!chunk)
        return;
    bytes = Rounded(bytes);
    Region& region = TheRegion();
    {
        std::lock_guard<std::mutex> lock(region.mutex);
        if (region.Holds(chunk)) {
            auto* free = static_cast<FreeChunk*>(chunk);
            // The list entry overwrites the chunk's first bytes, so its old contents are gone from
            // here on.
            free->next = region.given;
            free->bytes = bytes;
            region.given = free;
            return;
        }
    }
    ::operator delete(chunk, kChunkAlign);
}
