#include "standins/rasterkit/JBIG2PageDecoder.h"

#include <jbig2.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace rasterkit {
namespace {

constexpr size_t kMaxAllocated = size_t{512} << 20;

// jbig2dec's allocator with a running total; each block carries its size in front.
struct CappedAllocator {
    Jbig2Allocator base;
    size_t total = 0;
};

constexpr size_t kHeader = alignof(std::max_align_t);

void* Allocate(Jbig2Allocator* allocator, size_t size)
{
    auto* capped = reinterpret_cast<CappedAllocator*>(allocator);
    if (size > kMaxAllocated - capped->total)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    capped->total += size;
    return block + kHeader;
}

void Free(Jbig2Allocator* allocator, void* p)
{
    if (!p)
        return;
    auto* capped = reinterpret_cast<CappedAllocator*>(allocator);
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    capped->total -= size;
    std::free(block);
}

void* Reallocate(Jbig2Allocator* allocator, void* p, size_t size)
{
    if (!p)
        return Allocate(allocator, size);
    auto* capped = reinterpret_cast<CappedAllocator*>(allocator);
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    size_t old;
    std::memcpy(&old, block, sizeof old);
    if (size > old && size - old > kMaxAllocated - capped->total)
        return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
    if (!grown)
        return nullptr;
    std::memcpy(grown, &size, sizeof size);
    capped->total = capped->total - old + size;
    return grown + kHeader;
}

void IgnoreMessage(void*, const char*, Jbig2Severity, uint32_t) {}

struct Contexts {
    CappedAllocator allocator{{Allocate, Free, Reallocate}};
    Jbig2Ctx* globalsContext = nullptr;
    Jbig2GlobalCtx* globals = nullptr;
    Jbig2Ctx* context = nullptr;
    Jbig2Image* page = nullptr;

    ~Contexts()
    {
        if (page)
            jbig2_release_page(context, page);
        if (context)
            jbig2_ctx_free(context);
        if (globals)
            jbig2_global_ctx_free(globals);
        else if (globalsContext)
            jbig2_ctx_free(globalsContext);
    }
};

} // namespace

JBIG2Page DecodeJBIG2Page(std::span<const uint8_t> data, std::span<const uint8_t> globals)
{
    Contexts c;
    Jbig2Allocator* allocator = &c.allocator.base;
    if (!globals.empty()) {
        c.globalsContext = jbig2_ctx_new(allocator, JBIG2_OPTIONS_EMBEDDED, nullptr, IgnoreMessage, nullptr);
        if (!c.globalsContext || jbig2_data_in(c.globalsContext, globals.data(), globals.size()) < 0)
            throw std::runtime_error("JBIG2 globals");
        c.globals = jbig2_make_global_ctx(c.globalsContext);
        if (!c.globals)
            throw std::runtime_error("JBIG2 globals");
    }
    c.context = jbig2_ctx_new(allocator, JBIG2_OPTIONS_EMBEDDED, c.globals, IgnoreMessage, nullptr);
    if (!c.context || jbig2_data_in(c.context, data.data(), data.size()) < 0)
        throw std::runtime_error("JBIG2 data");
    jbig2_complete_page(c.context);
    c.page = jbig2_page_out(c.context);
    if (!c.page || !c.page->data)
        throw std::runtime_error("JBIG2 page");
    JBIG2Page page;
    page.width = c.page->width;
    page.height = c.page->height;
    page.stride = c.page->stride;
    page.rows.assign(c.page->data, c.page->data + size_t{page.stride} * page.height);
    return page;
}

} // namespace rasterkit
