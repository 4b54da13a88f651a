/*
 * Fixed range tests on UTF-16 units, with a byte swap and a ligature table.
 */
#include "engine/page/text/CodeUnitClasses.h"

void SwapBytes16(uint16_t& unit)
{
    unit = static_cast<uint16_t>((unit >> 8) | (unit << 8));
}

bool IsCJKCodeUnit(char16_t unit)
{
    // The first range takes in D800 to DFFF, so either half of any surrogate pair counts as CJK.
    return (unit >= 0x3000 && unit <= 0xFAFF) || (unit >= 0xFE30 && unit <= 0xFE4F) || (unit >= 0xFF60 && unit <= 0xFFEF);
}

bool ContainsCJK(const char16_t* text)
{
    return ContainsAny(text, IsCJKCodeUnit);
}

bool IsLetterlikeSymbol(char16_t unit)
{
    return unit >= 0x2100 && unit <= 0x214F;
}

bool IsCyrillicCodeUnit(char16_t unit)
{
    return unit >= 0x0401 && unit <= 0x04F9;
}

const char16_t* LatinLigatureLetters(char32_t c)
{
    static constexpr const char16_t* kLetters[] = {u"ff", u"fi", u"fl", u"ffi", u"ffl", u"st", u"st"};
    // U+FB03 picks entry 3, ffi; the range test keeps the index inside the table.
    return c >= 0xFB00 && c <= 0xFB06 ? kLetters[c - 0xFB00] : nullptr;
}
