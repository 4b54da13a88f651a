/*
 * Turns the codes of a Symbol-font phrase into Unicode by way of the glyph names in the Symbol
 * encoding. ShownText works on a copy of the text and, when ShowsSymbolCodes accepts the phrase's
 * font, replaces the units SymbolCodeCharacter can translate.
 */
#include "engine/page/text/SymbolCodesText.h"

#include "engine/page/font/EncodingGlyphNames.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/text/GlyphNameTable.h"

#include <string_view>

namespace {

// The row text takes from a Symbol-family font; Wingdings shares it but has no such table.
constexpr int kSymbolFontRow = 2;

} // namespace

bool ShowsSymbolCodes(const CEDOCFont& font)
{
    if (font.charsetRow != kSymbolFontRow)
        return false;
    const CEDOCString& face = font.faceName;
    const std::u16string_view name(face.GetBuffer(), static_cast<size_t>(face.GetLength()));
    return name.find(u"Wingdings") == std::u16string_view::npos;
}

bool ShowsSymbolCodes(const CEDOCPhrase& phrase)
{
    return phrase.font && ShowsSymbolCodes(*phrase.font);
}

char16_t SymbolCodeCharacter(char16_t code)
{
    // The name table is indexed by a single byte, so larger codes are turned away before the
    // lookup.
    if (code > 0xFF)
        return 0;
    const int value = GlyphNameToUnicode(kSymbolEncodingNames[code]);
    // A value above U+FFFF would not fit one UTF-16 unit.
    return value > 0x20 && value <= 0xFFFF ? static_cast<char16_t>(value) : 0;
}

std::u16string ShownText(const CEDOCPhrase& phrase)
{
    std::u16string text(phrase.text.GetBuffer(), static_cast<size_t>(phrase.text.GetLength()));
    if (!ShowsSymbolCodes(phrase))
        return text;
    // A result of 0 leaves the unit as it was.
    for (char16_t& unit : text)
        if (const char16_t shown = SymbolCodeCharacter(unit))
            unit = shown;
    return text;
}
