/*
 * Classifies phrase texts one UTF-16 unit at a time and converts numbers to and from lower-case
 * roman numerals. Several whole-text tests hand a single-unit test to EveryUnit, which also
 * accepts an empty text, so callers that need some text check the length themselves. The functions
 * keep no state between calls and may be called in any order. A character outside the basic plane
 * arrives as two surrogate units, and each half is judged alone.
 */
#include "engine/layout/toolbox/LayoutText.h"

#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/WideText.h"

#include <string>

namespace {

// Stops at the first unit that fails. With no units nothing fails, so an empty text gives true;
// every caller inherits that unless it tests the length first.
template <class Test>
bool EveryUnit(const CEDOCString& text, Test test)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (!test(text.GetAt(i)))
            return false;
    return true;
}

// ASCII digits only: Arabic-Indic and full-width digits are not counted.
bool IsDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

} // namespace

bool IsPunctuationChar(char16_t unit)
{
    switch (unit) {
    case 0x21:
    case 0x22:
    case 0x25:
    case 0x27:
    case 0x28:
    case 0x29:
    case 0x2C:
    case 0x2D:
    case 0x2E:
    case 0x3A:
    case 0x3B:
    case 0x3F:
        return true;
    default:
        return false;
    }
}

// True for an empty phrase as well.
bool IsPunctuationText(const CEDOCPhrase& phrase)
{
    return EveryUnit(phrase.text, IsPunctuationChar);
}

bool IsAsciiLetter(char16_t unit)
{
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

// The ranges in the table are wide and take in some signs and digits, so the exceptions must be
// ruled out before the table is searched.
bool IsWordLetter(char16_t unit)
{
    if (unit < 0x80)
        return IsAsciiLetter(unit);
    // Between ASCII and 0xC0 only the two ordinal indicators and the micro sign count as letters.
    if (unit < 0x00C0)
        return unit == 0xAA || unit == 0xB5 || unit == 0xBA;
    // The multiplication and division signs sit among the accented letters, inside the first range
    // below.
    if (unit == 0xD7 || unit == 0xF7)
        return false;
    // Arabic digits, percent and separators, and its comma, semicolon, question mark and full stop.
    if ((unit >= 0x0660 && unit <= 0x066D) || (unit >= 0x06F0 && unit <= 0x06F9) || unit == 0x060C ||
        unit == 0x061B || unit == 0x061F || unit == 0x06D4)
        return false;
    struct Range {
        char16_t first, last;
    };
    static constexpr Range kLetters[] = {
        {0x00C0, 0x036F}, // Latin-1 and extended letters, spacing modifiers, combining marks
        {0x0370, 0x03FF}, {0x0400, 0x052F}, {0x0531, 0x0587}, // Greek, Cyrillic, Armenian
        {0x0591, 0x05F2}, {0x0600, 0x08FF},                   // Hebrew; Arabic, Syriac, Thaana
        {0x0900, 0x0DFF}, {0x0E00, 0x0EFF}, {0x0F00, 0x10FF}, // Indic; Thai, Lao; Tibetan, Myanmar, Georgian
        {0x1100, 0x11FF}, {0x1200, 0x139F}, {0x1780, 0x17FF}, // hangul jamo, Ethiopic, Khmer
        {0x1E00, 0x1FFF}, {0x3040, 0x30FF}, {0x3400, 0x9FFF}, // Latin and Greek extended, kana, ideographs
        {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFB00, 0xFDFF}, // hangul, ideographs, ligatures and Arabic forms
        {0xFE70, 0xFEFC}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A}, // Arabic forms, full-width Latin
    };
    for (const Range& r : kLetters)
        if (unit >= r.first && unit <= r.last)
            return true;
    // Surrogates fall between the hangul and compatibility ideograph ranges, so ideographs outside
    // the basic plane end here.
    return false;
}

bool IsAsciiWord(const CEDOCString& text)
{
    return EveryUnit(text, IsAsciiLetter);
}

// The multiplication sign (0xD7) and division sign (0xF7) have no case, though they stand in the
// middle of the capitals and the small letters.
int LetterCase(char16_t unit)
{
    if ((unit >= u'A' && unit <= u'Z') || (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7))
        return 1;
    if ((unit >= u'a' && unit <= u'z') || (unit >= 0xDF && unit <= 0xFF && unit != 0xF7))
        return -1;
    return 0;
}

// A word is counted at its first unit, so leading, trailing and doubled blanks add nothing: " a  b
// " gives 2. Tabs and no-break spaces do not separate words.
int CountWords(std::u16string_view text)
{
    int words = 0;
    bool inWord = false;
    for (char16_t unit : text) {
        if (unit != u' ' && !inWord)
            ++words;
        inWord = unit != u' ';
    }
    return words;
}

// Unlike IsAllSpaces, this takes no-break spaces too and refuses an empty text.
bool IsBlankPhrase(const CEDOCPhrase& phrase)
{
    return phrase.text.GetLength() > 0 && EveryUnit(phrase.text, [](char16_t u) { return u == 0x20 || u == 0xA0; });
}

bool IsDeltaText(const CEDOCPhrase& phrase)
{
    return EveryUnit(phrase.text, [](char16_t u) { return u == 0x394; });
}

// Asks whether every unit is a non-digit and negates the answer, so the scan ends at the first
// digit and an empty text gives false.
bool ContainsDigit(const CEDOCString& text)
{
    return !EveryUnit(text, [](char16_t u) { return !IsDigit(u); });
}

bool IsGroupedNumber(const CEDOCString& text, bool bracketMode)
{
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const char16_t unit = text.GetAt(i);
        if (IsDigit(unit))
            continue;
        bool allowed;
        // Position decides whether a separator may stand: "123,456.78" passes in bracket mode,
        // with the comma at index 3 and the full stop at 10 - 3 = 7.
        if (bracketMode)
            allowed = (unit == 0x2C && i == 3) || (unit == 0x2E && i == length - 3) ||
                      (unit == 0x29 && i == length - 1);
        else
            allowed = (unit == 0x28 && i == 0) || (unit == 0x20 && length == (length - i) / 3 * 3);
        if (!allowed)
            return false;
    }
    return true;
}

// The range also spans hangul and the surrogates, while kana lie below it and count as outside. A
// tie or an empty phrase gives false.
bool IsMostlyCjk(const CEDOCPhrase& phrase)
{
    int inside = 0;
    int outside = 0;
    for (int i = 0; i < phrase.text.GetLength(); ++i) {
        const char16_t unit = phrase.text.GetAt(i);
        if (unit >= 0x4E00 && unit <= 0xFA2D)
            ++inside;
        else
            ++outside;
    }
    return inside > outside;
}

bool HasHighLatinChars(const CEDOCObList& phrases)
{
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
        // Phrases in a face whose name starts with Symbol are left out, as their codes stand for
        // other glyphs than Latin-1 letters; a phrase without a font is still examined.
        if (!phrase || (phrase->font && CompareTextN(phrase->font->faceName.GetBuffer(), u"Symbol", 6) == 0))
            continue;
        for (int i = 0; i < phrase->text.GetLength(); ++i) {
            const char16_t unit = phrase->text.GetAt(i);
            if (unit >= 161 && unit <= 254)
                return true;
        }
    }
    return false;
}

int GetRuleCharKind(const CEDOCPhrase& phrase)
{
    const CEDOCString& text = phrase.text;
    // The length test keeps an empty text, which EveryUnit accepts, from passing as a run of
    // hyphens.
    if (text.GetLength() > 0 && EveryUnit(text, [](char16_t u) { return u == 0x2D; }))
        return 1;
    if (text.GetLength() == 1 && text.GetAt(0) == 0x7C)
        return 2;
    if (text.GetLength() == 1 && text.GetAt(0) == 0x2B)
        return 3;
    return 0;
}

// Consumes the numeral from its end, units first and then tens; anything left over makes the text
// invalid. "xlviii" gives 3 + 5 = 8, then "xl" adds 40, making 48. Hundreds are not read, so 99 is
// the highest result and "c" gives -1.
int RomanToNumber(const CEDOCString& text)
{
    std::u16string rest(text.GetBuffer(), static_cast<size_t>(text.GetLength()));
    auto last = [&rest]() -> char16_t { return rest.empty() ? 0 : rest.back(); };
    auto beforeLast = [&rest]() -> char16_t { return rest.size() < 2 ? 0 : rest[rest.size() - 2]; };
    // Must not drop more units than remain, or the size would wrap around; each call follows a
    // check of the units it removes.
    auto drop = [&rest](size_t n) { rest.resize(rest.size() - n); };
    int value = 0;
    // Units.
    if (last() == u'v' && beforeLast() == u'i') {
        value = 4;
        drop(2);
    } else if (last() == u'v') {
        value = 5;
        drop(1);
    } else if (last() == u'x' && beforeLast() == u'i') {
        value = 9;
        // A final x without an i before it is left for the tens, with no units.
        drop(2);
    } else if (last() != u'x') {
        int ones = 0;
        // At most three are taken, so the fourth i of "iiii" remains and the result is -1.
        while (ones < 3 && last() == u'i') {
            ++ones;
            drop(1);
        }
        value = ones;
        if (ones > 0 && last() == u'v') {
            value += 5;
            drop(1);
        }
    }
    // Tens.
    if (last() == u'c' && beforeLast() == u'x') {
        value += 90;
        drop(2);
    } else if (last() == u'l' && beforeLast() == u'x') {
        value += 40;
        drop(2);
        return rest.empty() ? value : -1;
    } else if (last() == u'l') {
        value += 50;
        drop(1);
    } else {
        int tens = 0;
        while (last() == u'x' && tens < 30) {
            tens += 10;
            drop(1);
        }
        value += tens;
        if (tens > 0 && last() == u'l') {
            value += 50;
            drop(1);
        }
    }
    return rest.empty() ? value : -1;
}

// Replaces whatever `output` held and returns it. 1994 becomes "m", "cm", "xc", "iv"; 0 leaves it
// empty.
CEDOCString& NumberToRoman(CEDOCString& output, int number)
{
    struct Digit {
        const char* nine;
        const char* five;
        const char* four;
        char one;
    };
    static constexpr Digit kDigits[] = {
        {"cm", "d", "cd", 'c'},
        {"xc", "l", "xl", 'x'},
        {"ix", "v", "iv", 'i'},
    };
    // Decimal digits of the number, as written; only the last four count.
    std::string decimal = std::to_string(number);
    // Padding gives every place a digit, so the fixed indexes below are valid. A minus sign among
    // the four characters compares below '0' and writes nothing.
    while (decimal.size() < 4)
        decimal.insert(decimal.begin(), '0');
    decimal = decimal.substr(decimal.size() - 4);
    output = "";
    for (int i = 0; i < decimal[0] - '0' && decimal[0] >= '0'; ++i)
        output += 'm';
    for (int place = 0; place < 3; ++place) {
        const int digit = decimal[static_cast<size_t>(place) + 1] - '0';
        const Digit& d = kDigits[place];
        if (digit == 9)
            output += d.nine;
        else if (digit >= 5) {
            output += d.five;
            for (int i = 5; i < digit; ++i)
                output += d.one;
        } else if (digit == 4)
            output += d.four;
        else
            for (int i = 0; i < digit && digit > 0; ++i)
                output += d.one;
    }
    return output;
}

// The type is tested before the cast, because `fieldKind` may be read only from a form field.
bool IsFormFieldOfKind2(const CEDOCObject* object)
{
    return ObjectType(object) == kTypeFormField && static_cast<const CEDOCFormField*>(object)->fieldKind == 2;
}
