/*
 * Hashes glyph names and maps them to Unicode; both lookups share one helper and differ only in
 * the list they pass.
 */
#include "engine/page/text/GlyphNameTable.h"

#include "platform/text/GlyphList.h"

uint32_t GlyphNameHash(const char* name)
{
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        h = (h << 4) + *p;
        const uint32_t g = h & 0xF0000000u;
        // Folding the top four bits back keeps h below 2^28, so the next shift drops no bits.
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

namespace {

// A one-character name stands for its own byte; other names go to `list`.
int NameToUnicode(const char* name, int (*list)(const char*))
{
    if (!name || !name[0])
        return -1;
    // The cast keeps byte 0xE9 at 233, never negative like the failure value.
    if (!name[1])
        return static_cast<unsigned char>(name[0]);
    return list(name);
}

} // namespace

int GlyphNameToUnicode(const char* name)
{
    return NameToUnicode(name, &platform::GlyphListUnicode);
}

int TextGlyphNameToUnicode(const char* name)
{
    return NameToUnicode(name, &platform::TextGlyphListUnicode);
}
