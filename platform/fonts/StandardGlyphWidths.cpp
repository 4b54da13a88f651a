/*
 * Answers by two lookups: the font is found by comparing its exact name with each table entry in
 * turn, then the glyph by binary search in that font's own table. Both public functions share the
 * first step.
 */
#include "platform/fonts/StandardGlyphWidths.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace platform {

namespace {

struct GlyphWidthEntry {
    const char* glyph;
    int width;
};

struct GlyphFontEntry {
    const char* name;
    const GlyphWidthEntry* glyphs;
    std::size_t count;
};

#include "platform/fonts/StandardGlyphWidthsData.inc"

const GlyphFontEntry* FindStandardGlyphFont(std::string_view font)
{
    for (const GlyphFontEntry& entry : kStandardGlyphFonts)
        if (font == entry.name)
            return &entry;
    return nullptr;
}

} // namespace

bool HasStandardGlyphWidths(std::string_view font)
{
    return FindStandardGlyphFont(font) != nullptr;
}

std::optional<int> StandardGlyphWidth(std::string_view font, std::string_view glyph)
{
    const GlyphFontEntry* entry = FindStandardGlyphFont(font);
    if (!entry)
        return std::nullopt;
    const GlyphWidthEntry* end = entry->glyphs + entry->count;
    // The search holds only while each font's glyphs are sorted by name in byte order, capitals
    // before lowercase ("Z" before "a"); an entry out of order could be missed.
    const GlyphWidthEntry* at = std::lower_bound(entry->glyphs, end, glyph, [](const GlyphWidthEntry& g, std::string_view name) {
        return std::string_view(g.glyph) < name;
    });
    if (at == end || std::string_view(at->glyph) != glyph)
        return std::nullopt;
    return at->width;
}

} // namespace platform
