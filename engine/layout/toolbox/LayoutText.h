#pragma once
// Character classes of UTF-16 text and lower-case roman numerals, as the layout passes test
// phrase texts. Every test works on code units and never on the process locale. Nothing here
// throws except on allocation failure.
#include "engine/page/model/CEDOCString.h"

#include <cstdint>
#include <cstring>
#include <string_view>

class CEDOCObList;
class CEDOCObject;
class CEDOCPhrase;

bool IsPunctuationChar(char16_t unit);
bool IsPunctuationText(const CEDOCPhrase& phrase);
bool IsAsciiLetter(char16_t unit);
// A letter (or a mark on one) of any script: Latin with its accents, Greek, Cyrillic, Hebrew,
// Arabic, the Indic and South-East Asian scripts, Ethiopic, kana, hangul and the ideographs.
// Digits and punctuation of those scripts are no letters.
bool IsWordLetter(char16_t unit);
bool IsAsciiWord(const CEDOCString& text);
// 1 for a capital of ASCII or Latin-1, -1 for a small letter of them, 0 for anything else.
int LetterCase(char16_t unit);
// Runs of units other than the blank.
int CountWords(std::u16string_view text);
// Inline: asked of every phrase of a page, and mostly answered by the first unit.
inline bool IsAllSpaces(const CEDOCString& text)
{
    const char16_t* units = text.GetBuffer();
    for (int i = 0, n = text.GetLength(); i < n; ++i)
        if (units[i] != 0x20)
            return false;
    return true;
}
// Whether some unit of the text is `bound` or above, `bound` a power of two. The units are read
// four at a time and tested together: most texts of a page lie below the bound.
inline bool AnyUnitFrom(const char16_t* text, int length, char16_t bound)
{
    std::uint64_t all = 0;
    int i = 0;
    for (; i + 4 <= length; i += 4) {
        std::uint64_t four;
        std::memcpy(&four, text + i, sizeof four);
        all |= four;
    }
    for (; i < length; ++i)
        all |= text[i];
    return (all & (0x0001000100010001ull * (0x10000u - bound))) != 0;
}
bool IsBlankPhrase(const CEDOCPhrase& phrase);
bool IsDeltaText(const CEDOCPhrase& phrase);
bool ContainsDigit(const CEDOCString& text);
bool IsGroupedNumber(const CEDOCString& text, bool bracketMode);
bool IsMostlyCjk(const CEDOCPhrase& phrase);
bool HasHighLatinChars(const CEDOCObList& phrases);
// 1 a run of hyphens, 2 a lone vertical line, 3 a lone plus sign, else 0.
int GetRuleCharKind(const CEDOCPhrase& phrase);
// The value of a lower-case roman numeral; -1 when the text is none; 0 for an empty text.
int RomanToNumber(const CEDOCString& text);
// The lower-case roman numeral of the number's last four decimal digits.
CEDOCString& NumberToRoman(CEDOCString& output, int number);
bool IsFormFieldOfKind2(const CEDOCObject* object);
