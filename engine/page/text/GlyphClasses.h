#pragma once
// The character class of a shown glyph (it becomes the kind of its phrase) and the charset row
// of the font's glyphs. Pure functions of their arguments; throw nothing.
#include <cstdint>

struct FontTextInfo;

enum GlyphClass {
    kGlyphClassEastAsian = -1,
    kGlyphClassText = 1,
    kGlyphClassSpace = 2,
    kGlyphClassDot = 3,
    kGlyphClassDash = 4,
    kGlyphClassUnderscore = 5,
};

// `eastAsianFont`: a Type 0 font or one with ToUnicode, the only fonts whose glyphs can be East
// Asian. U+FFFD is a dot only in horizontal runs.
int GlyphClassOf(char16_t unit, bool eastAsianFont, bool horizontal);
// Asked for every unit a run shows: kept where callers can inline it.
inline bool IsSpaceClassUnit(char16_t u)
{
    return u == 0x0020 || u == 0x00A0 || (u >= 0x2002 && u <= 0x200A) || u == 0x3000;
}

// Row of the page's charset table for `unit` shown in the font of `info`.
int GlyphCharsetRow(char16_t unit, const FontTextInfo& info);
// The same when the caller already knows HasEuroFontName(info), as it holds for a whole run.
int GlyphCharsetRow(char16_t unit, const FontTextInfo& info, bool euroName);
// Whether the font's name makes it one of the Euro fonts.
bool HasEuroFontName(const FontTextInfo& info);
