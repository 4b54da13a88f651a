/*
 * Turns 8-bit text and PDF font names into pieces of HTML and CSS. The functions keep no state,
 * and the font ones go by case-sensitive substrings of the face name.
 */
#include "htmlengine/writers/html/HtmlText.h"

namespace glean {

std::string EscapeXml(std::string_view text)
{
    // One pass over the input, so the & of an inserted entity is not escaped again. Quotes pass
    // through unchanged.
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

std::string FontFamilyCss(std::string_view face)
{
    // The first match wins, wherever it stands in the name: "ABCDEF+TimesNewRoman" gives
    // Times,serif, while "Helvetica" reaches the last branch and gives "Helvetica",serif in
    // quotes.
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
        // The cast keeps bytes from 0x80 up, which would compare as negative where char is signed.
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
