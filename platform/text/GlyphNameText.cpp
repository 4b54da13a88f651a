/*
 * Turns a glyph name into text. The whole name is looked up in a list supplied by the caller, then
 * the part before its first dot, and last the name is read as hexadecimal code points in the "uni"
 * or "u" form. A further function applies this to a set of names and weighs those that give text
 * against those that are merely numbered.
 */
#include "platform/text/GlyphNameText.h"

#include "platform/text/TextCodec.h"

namespace platform {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Surrogates, 0xD800 to 0xDFFF, are no characters by themselves, so a name that spells one gives
// no text.
bool IsScalarValue(char32_t value)
{
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// The value of the hexadecimal digits; -1 when one is not a digit.
long HexNumber(std::string_view digits)
{
    long value = 0;
    for (char c : digits) {
        const int digit = HexValue(c);
        if (digit < 0)
            return -1;
        // Callers pass four to six digits, so the value cannot overflow a long.
        value = value * 16 + digit;
    }
    return value;
}

std::u16string FromList(std::string_view name, GlyphListLookup glyphList)
{
    if (!glyphList || name.empty())
        return {};
    // A string_view need not end in NUL, but the lookup takes a C string, so the name is copied.
    const std::string terminated(name);
    const int value = glyphList(terminated.c_str());
    // The result is a single UTF-16 unit, so a value above 0xFFFF is turned down instead of being
    // cut short.
    if (value < 0 || value > 0xFFFF)
        return {};
    return std::u16string(1, static_cast<char16_t>(value));
}

std::u16string FromCodePoints(std::string_view name)
{
    std::u16string text;
    for (char32_t c : CodePointsOfGlyphName(name))
        AppendUtf16(text, c);
    return text;
}

} // namespace

std::u32string CodePointsOfGlyphName(std::string_view name)
{
    std::u32string points;
    // Four digits for each character: "uni20AC0308" gives U+20AC and U+0308. One bad group voids
    // the whole name, and such a name is not tried in the "u" form below.
    if (name.size() > 3 && name.substr(0, 3) == "uni") {
        const std::string_view digits = name.substr(3);
        if (digits.size() % 4 != 0)
            return {};
        for (std::size_t at = 0; at < digits.size(); at += 4) {
            const long value = HexNumber(digits.substr(at, 4));
            if (value < 0 || !IsScalarValue(static_cast<char32_t>(value)))
                return {};
            points.push_back(static_cast<char32_t>(value));
        }
        return points;
    }
    // "u" with four to six digits names one character, as "u1D44E" gives U+1D44E; other names
    // leave `points` empty.
    if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u') {
        const long value = HexNumber(name.substr(1));
        if (value < 0 || !IsScalarValue(static_cast<char32_t>(value)))
            return {};
        points.push_back(static_cast<char32_t>(value));
    }
    return points;
}

std::u16string GlyphNameText(std::string_view name, GlyphListLookup glyphList)
{
    std::u16string text = FromList(name, glyphList);
    if (!text.empty())
        return text;
    // Without a dot, find gives npos and the base is the whole name, so the second lookup is
    // skipped. For ".notdef" the base is empty and no text results.
    const std::string_view base = name.substr(0, name.find('.'));
    if (base.size() != name.size()) {
        text = FromList(base, glyphList);
        if (!text.empty())
            return text;
    }
    return FromCodePoints(base);
}

// True when at least one name is numbered and the numbered ones are no fewer than the meaningful
// ones: 3 against 3 is true, 2 against 3 false. Either test may be null and then matches nothing.
bool ReadsGlyphNamesByNumber(std::span<const std::string> names, GlyphListLookup glyphList, GlyphNameTest isNumbered,
                             GlyphNameTest alsoKnown)
{
    std::size_t numbered = 0;
    std::size_t meaningful = 0;
    for (const std::string& name : names) {
        // Meaning is tested first, so a name that gives text is not counted as numbered even if it
        // would pass that test; a name that fails both counts for neither side.
        if ((alsoKnown && alsoKnown(name)) || !GlyphNameText(name, glyphList).empty())
            ++meaningful;
        else if (isNumbered && isNumbered(name))
            ++numbered;
    }
    return numbered > 0 && numbered >= meaningful;
}

} // namespace platform
