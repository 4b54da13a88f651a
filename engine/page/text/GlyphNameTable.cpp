#include "engine/page/text/GlyphNameTable.h"

#include "platform/text/GlyphList.h"

uint32_t GlyphNameHash(const char* name)
{
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        h = (h << 4) + *p;
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

int GlyphNameToUnicode(const char* name)
{
    if (!name || !name[0])
        return -1;
    if (!name[1])
        return static_cast<unsigned char>(name[0]);
    return platform::GlyphListUnicode(name);
}

int TextGlyphNameToUnicode(const char* name)
{
    if (!name || !name[0])
        return -1;
    if (!name[1])
        return static_cast<unsigned char>(name[0]);
    return platform::TextGlyphListUnicode(name);
}
