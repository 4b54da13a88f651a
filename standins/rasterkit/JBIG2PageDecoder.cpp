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

// A text region places its instances one after another, each drawn whatever the data holds once
// it has run out: a count of billions in a segment of a few bytes keeps the decoder busy for
// minutes. No real page holds more instances than its region has pixels, nor nearly as many as
// this ceiling (a fraction of a second of decoding). Symbol dictionaries likewise: a real one
// holds hundreds or thousands of symbols, and the decoder makes room for every one it is told of.
constexpr uint64_t kMaxTextInstances = uint64_t{1} << 20;
constexpr uint64_t kMaxSymbols = uint64_t{1} << 16;

uint32_t ReadU32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// Walks the segment headers of an embedded stream and throws when a text region asks for more
// instances than it can hold, or a symbol dictionary for more symbols than any holds. Headers it
// cannot follow end the walk: the decoder judges those.
void CheckSegmentCounts(std::span<const uint8_t> data)
{
    size_t at = 0;
    const size_t size = data.size();
    const uint8_t* d = data.data();
    while (size - at >= 6) {
        const uint32_t number = ReadU32(d + at);
        const uint8_t flags = d[at + 4];
        size_t header = 5;
        uint64_t referred = d[at + header] >> 5;
        if (referred == 7) {
            if (size - at < header + 4)
                return;
            referred = ReadU32(d + at + header) & 0x1fffffff;
            header += 4 + (referred + 8) / 8;
        } else {
            header += 1;
        }
        const uint64_t numberSize = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
        const uint64_t rest = referred * numberSize + ((flags & 0x40) ? 4 : 1) + 4;
        if (header > size - at || rest > size - at - header)
            return;
        header += static_cast<size_t>(rest);
        const uint32_t length = ReadU32(d + at + header - 4);
        if (length == 0xffffffff || length > size - at - header)
            return;
        const uint8_t* body = d + at + header;
        const int type = flags & 0x3f;
        if ((type == 4 || type == 6 || type == 7) && length >= 19) {
            // Region information (width, height, x, y, flags), then the region's own flags.
            const uint64_t area = uint64_t{ReadU32(body)} * ReadU32(body + 4);
            const unsigned textFlags = unsigned{body[17]} << 8 | body[18];
            size_t count = 19;
            if (textFlags & 0x0001)
                count += 2; // Huffman table choices
            if ((textFlags & 0x0002) && !(textFlags & 0x8000))
                count += 4; // refinement AT pixels
            if (length >= count + 4) {
                const uint64_t instances = ReadU32(body + count);
                if (instances > area || instances > kMaxTextInstances)
                    throw std::runtime_error("JBIG2 text region");
            }
        }
        if (type == 0 && length >= 2) {
            const unsigned dictionaryFlags = unsigned{body[0]} << 8 | body[1];
            size_t count = 2;
            if (!(dictionaryFlags & 0x0001))
                count += (dictionaryFlags & 0x0c00) == 0 ? 8 : 2; // generic AT pixels
            if ((dictionaryFlags & 0x0002) && !(dictionaryFlags & 0x1000))
                count += 4; // refinement AT pixels
            if (length >= count + 8 &&
                (ReadU32(body + count) > kMaxSymbols || ReadU32(body + count + 4) > kMaxSymbols))
                throw std::runtime_error("JBIG2 symbol dictionary");
        }
        at += header + length;
    }
}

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
    CheckSegmentCounts(globals);
    CheckSegmentCounts(data);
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
