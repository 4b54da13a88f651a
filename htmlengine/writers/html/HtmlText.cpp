#include "htmlengine/writers/html/HtmlText.h"

#include "platform/text/TextCodec.h"

#include <cstdio>

namespace glean {

std::string Utf16ToUtf8Escaped(std::u16string_view text, bool attribute)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c == 0) break;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
            else
                c = 0xFFFD;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        default: platform::AppendUtf8(out, c);
        }
    }
    return out;
}

std::string EscapeXml(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string PercentEncodePath(std::string_view utf8)
{
    std::string out;
    for (unsigned char c : utf8) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string FontFamilyCss(std::string_view face)
{
    std::string family;
    if (face.find("Times") != std::string_view::npos)
        family = "Times";
    else if (face.find("Courier") != std::string_view::npos)
        family = "Courier New";
    else if (face.find("Arial") != std::string_view::npos)
        family = "Arial";
    else if (face.find("Tahoma") != std::string_view::npos)
        family = "Tahoma";
    else if (face.find("Garamond") != std::string_view::npos)
        family = "Garamond";
    else if (face.find("Symbol") != std::string_view::npos)
        family = "Symbol";
    else
    {
        // The face name comes from the PDF and goes into a style sheet: nothing in it may end
        // the string, the rule or the style element.
        family = "\"";
        for (char c : face)
            if (c != '"' && c != '\\' && c != '<' && c != '>' && c != '{' && c != '}' && c != ';' &&
                static_cast<unsigned char>(c) >= 0x20)
                family += c;
        family += "\"";
    }
    return family + ",serif";
}

std::string FontStyleCss(std::string_view face)
{
    if (face.find("Italic") != std::string_view::npos) return "italic";
    if (face.find("Oblique") != std::string_view::npos) return "oblique";
    return "normal";
}

} // namespace glean
