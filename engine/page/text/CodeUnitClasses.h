#pragma once
// Classes of single UTF-16 code units that text showing uses to choose character sets, and the
// byte swap of a code unit. The Contains forms read a zero-terminated text (null: false) and
// are true when any unit is in the class. Throws nothing.
#include <cstdint>

void SwapBytes16(uint16_t& unit);

// Whether any unit of the zero-terminated `text` passes `test`; false for null.
template <typename Test>
bool ContainsAny(const char16_t* text, Test test)
{
    if (!text)
        return false;
    for (; *text; ++text)
        if (test(*text))
            return true;
    return false;
}

bool IsCJKCodeUnit(char16_t unit);
bool ContainsCJK(const char16_t* text);
// Asked of every phrase's text: kept where callers can inline it.
inline bool IsCJKCompatibilityForm(char16_t unit)
{
    return unit >= 0xFE30 && unit <= 0xFE4F;
}
inline bool ContainsCJKCompatibilityForm(const char16_t* text)
{
    return ContainsAny(text, IsCJKCompatibilityForm);
}
bool IsLetterlikeSymbol(char16_t unit);
bool IsCyrillicCodeUnit(char16_t unit);
// The letters a Latin ligature (U+FB00 to U+FB06) stands for; null for any other character.
const char16_t* LatinLigatureLetters(char32_t c);
