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

bool ShowsSymbolCodes(const CEDOCPhrase& phrase)
{
    if (!phrase.font || phrase.font->charsetRow != kSymbolFontRow)
        return false;
    const CEDOCString& face = phrase.font->faceName;
    const std::u16string_view name(face.GetBuffer(), static_cast<size_t>(face.GetLength()));
    return name.find(u"Wingdings") == std::u16string_view::npos;
}

std::u16string ShownText(const CEDOCPhrase& phrase)
{
    std::u16string text(phrase.text.GetBuffer(), static_cast<size_t>(phrase.text.GetLength()));
    if (!ShowsSymbolCodes(phrase))
        return text;
    for (char16_t& unit : text) {
        if (unit > 0xFF)
            continue;
        const int value = GlyphNameToUnicode(kSymbolEncodingNames[unit]);
        if (value > 0x20 && value <= 0xFFFF)
            unit = static_cast<char16_t>(value);
    }
    return text;
}
