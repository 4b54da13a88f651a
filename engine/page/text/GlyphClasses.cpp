/*
 * Sorts a shown unit into a phrase class by fixed code ranges, and picks its charset row from the
 * font's traits, looking at the unit itself only where those leave the row open.
 */
#include "engine/page/text/GlyphClasses.h"

#include "engine/page/font/FontTextInfo.h"
#include "engine/page/text/CodeUnitClasses.h"

#include <cstring>

int GlyphClassOf(char16_t u, bool eastAsianFont, bool horizontal)
{
    if (IsSpaceClassUnit(u))
        return kGlyphClassSpace;
    if (u == 0x002D || u == 0x00AD || (u >= 0x2010 && u <= 0x2014) || u == 0x2212 || u == 0xFE58 || u == 0xFE63 ||
        u == 0xFF0D)
        return kGlyphClassDash;
    if (u == 0x002E || (u >= 0x2024 && u <= 0x2026) || u == 0xFE52 || u == 0xFF0E || (u == 0xFFFD && horizontal))
        return kGlyphClassDot;
    if (u == 0x005F || u == 0xFE33 || u == 0xFE34 || (u >= 0xFE4D && u <= 0xFE4F) || u == 0xFF3F)
        return kGlyphClassUnderscore;
    // Comes after the punctuation tests, so U+FF0D is a dash in an East Asian font too.
    if (eastAsianFont && IsCJKCodeUnit(u))
        return kGlyphClassEastAsian;
    return kGlyphClassText;
}

bool HasEuroFontName(const FontTextInfo& info)
{
    return std::strstr(info.name, "EuroSans") || std::strstr(info.name, "EuroSerif") ||
           std::strstr(info.name, "EuroMono");
}

int GlyphCharsetRow(char16_t u, const FontTextInfo& info)
{
    return GlyphCharsetRow(u, info, HasEuroFontName(info));
}

int GlyphCharsetRow(char16_t u, const FontTextInfo& info, bool euroName)
{
    // The order decides: a symbol font gets row 2 even if its name contains "EuroSans".
    if (info.isSymbol)
        return 2;
    if (info.isZapfDingbats)
        return 3;
    if (euroName)
        return 1;
    if (info.subtype != "Type0") {
        if (info.hasToUnicode)
            return IsCJKCodeUnit(u) ? 14 : 1;
        // Without differences, flags 0x04 gives row 0 and flags 0x20 gives row 1.
        return (info.hasDifferences || !(info.flags & 0x04)) ? 1 : 0;
    }
    const int id = info.cmapId;
    if (id >= 1 && id <= 25)
        return 14;
    if (id >= 26 && id <= 35)
        return 16;
    if (id >= 36 && id <= 43)
        return 15;
    if (id >= 44 && id <= 53)
        return 17;
    if (id == 0) {
        if (IsCJKCodeUnit(u) || IsLetterlikeSymbol(u))
            return 14;
        return IsCyrillicCodeUnit(u) ? 5 : 1;
    }
    // Reached by a negative id or one above 53.
    return 0;
}
