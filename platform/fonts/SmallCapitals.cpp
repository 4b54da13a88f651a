#include "platform/fonts/SmallCapitals.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace platform {

namespace {

// The top of the letter's glyph in font units; none when the program has no glyph for it.
std::optional<long> LetterTop(FT_Face face, char letter)
{
    const char name[2] = {letter, 0};
    FT_UInt glyph = FT_HAS_GLYPH_NAMES(face) ? FT_Get_Name_Index(face, name) : 0;
    if (glyph == 0)
        glyph = FT_Get_Char_Index(face, static_cast<unsigned char>(letter));
    if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return std::nullopt;
    const FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points <= 0)
        return std::nullopt;
    long top = slot->outline.points[0].y;
    for (int i = 1; i < slot->outline.n_points; ++i)
        top = std::max<long>(top, slot->outline.points[i].y);
    return top;
}

// The highest top among `letters` that the program has.
std::optional<long> HighestTop(FT_Face face, const char* letters)
{
    std::optional<long> highest;
    for (const char* c = letters; *c; ++c)
        if (const std::optional<long> top = LetterTop(face, *c))
            highest = std::max(highest.value_or(*top), *top);
    return highest;
}

} // namespace

std::optional<bool> ProgramDrawsSmallCapitals(std::span<const uint8_t> program)
{
    if (program.empty())
        return std::nullopt;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return std::nullopt;
    std::optional<bool> result;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, program.data(), static_cast<FT_Long>(program.size()), 0, &face) == 0) {
        const std::optional<long> ascenders = HighestTop(face, "bdfhkl");
        const std::optional<long> xHeight = HighestTop(face, "acemnorsuvwxz");
        // A lowercase ascender stands a third or more above the x-height; small capitals of
        // one height differ only by their overshoot.
        if (ascenders && xHeight && *xHeight > 0)
            result = *ascenders < *xHeight * 1.2;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return result;
}

} // namespace platform
