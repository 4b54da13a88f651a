/*
 * Builds the display form of PDF font names and recognises a fixed set of East Asian faces. Both
 * jobs start by reducing the name to its low bytes. A display name then takes one of three ways:
 * hex escapes, the Dingbats name unchanged, or cutting at separators and spacing out the words.
 * The face test compares whole names, case included. Nothing is kept between calls.
 */
#include "engine/rtf/measure/FontNames.h"

#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCString.h"
#include "platform/text/CodePages.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr size_t kNameLimit = 255;

bool IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string LowBytes(const CEDOCString& s)
{
    std::string out;
    out.reserve(static_cast<size_t>(s.GetLength()));
    for (int i = 0; i < s.GetLength(); ++i)
        out += static_cast<char>(s.GetAt(i) & 0xFF);
    return out;
}

std::string HexEscaped(std::string_view bytes)
{
    std::string out;
    char escape[8];
    for (char c : bytes) {
        std::snprintf(escape, sizeof escape, "\\'%02x", static_cast<unsigned char>(c));
        // Each byte makes four characters, so this stops after 63 whole escapes (252 characters)
        // and never cuts one in half at the limit.
        if (out.size() + 4 > kNameLimit)
            break;
        out += escape;
    }
    return out;
}

} // namespace

std::string NormalizeFontName(const CEDOCString& face, int kind)
{
    std::string name = LowBytes(face);
    if (kind == CEDOCFont::kType0)
        for (char c : name)
            if (static_cast<unsigned char>(c) >= 0x80)
                return HexEscaped(name);
    if (name == "ZapfDingbats")
        return name;
    // Without a separator find gives npos and the whole name stays; a name that starts with one
    // becomes empty.
    name = name.substr(0, name.find(','));
    name = name.substr(0, name.find('-'));
    std::string out;
    for (size_t i = 0; i < name.size() && out.size() < kNameLimit; ++i) {
        const char c = name[i];
        out += c == '_' ? ' ' : c;
        if (i + 1 == name.size() || out.size() >= kNameLimit)
            break;
        const char next = name[i + 1];
        const bool letter = IsLower(c) || IsUpper(c);
        // Runs of capitals or of digits stay together: "ArialMT" gives "Arial MT" and "Univers55"
        // gives "Univers 55".
        if ((IsLower(c) && IsUpper(next)) || (letter && IsDigit(next)))
            out += ' ';
    }
    return out.substr(0, kNameLimit);
}

std::string FontFaceName(const CEDOCFont& font)
{
    return NormalizeFontName(font.faceName, font.kind);
}

bool IsCJKFontName(const CEDOCString& face)
{
    static const std::u16string_view kNames[] = {
        u"SimSun", u"NSimSun", u"Arial Unicode MS", u"MingLiU", u"PMingLiU", u"SimHei",
        u"MS PGothic", u"MS Gothic", u"MS Mincho", u"\uFF2D\uFF33\u0020\u660E\u671D",
    };
    // Names come as text of the ANSI code page; one already held as wide text is taken as it is.
    const std::u16string ansi = platform::CodePageToUtf16(1252, LowBytes(face));
    // The low bytes lose the upper half of wide units, so the last name in the table can match
    // only here.
    const std::u16string_view wide(face.GetBuffer(), static_cast<size_t>(face.GetLength()));
    for (std::u16string_view name : kNames)
        if (ansi == name || wide == name)
            return true;
    return false;
}
