/*
 * Turns a PDF font's name, flags and charset row into a font request, has the shared font layer
 * answer it, and writes the answering face back into the font. Form-field fonts take another path:
 * their face and style bits come from the name alone, with the installed table as a help.
 * TakeEvenWidthsAsFixedPitch has to run before ResolveFontFace, because the bit it sets is read
 * when the request is built.
 */
#include "engine/rtf/loader/FaceResolution.h"

#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/InstalledFontTable.h"
#include "engine/rtf/measure/FontNames.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// Keeps the low byte of each UTF-16 unit, so U+4E2D becomes 0x2D; only names up to U+00FF survive
// unchanged.
std::string Narrow(const CEDOCString& text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.GetLength()));
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text.GetAt(i) & 0xFF);
    return out;
}

int CharsetFor(int row, int codePage)
{
    // A row from 1 to 20 decides alone; the code page counts only for a font with no such row.
    if (row >= 1 && row <= 20)
        return CharsetTableRow(row).charset;
    switch (codePage) {
    case 932:
        return 128;
    case 1252:
        return 0;
    case 1:
        return 2;
    case 936:
        return 134;
    default:
        return 1;
    }
}

} // namespace

std::optional<platform::LogicalFontRequest> FaceRequest(const CEDOCFont& font)
{
    const std::string name = Narrow(font.faceName);
    if (name == "SymbolMT")
        return std::nullopt;
    platform::LogicalFontRequest request;
    const int codePage = (font.flags & CEDOCFont::kNonSymbolic) ? font.GetCodePage(1252) : 1252;
    request.charset = CharsetFor(font.charsetRow, codePage);
    const bool fixed = (font.flags & CEDOCFont::kFixedPitch) != 0;
    int pitchAndFamily = fixed ? 1 : 2;
    // A composite font whose name or program tells its class asks for that class too.
    if (font.kind != CEDOCFont::kType0 || codePage == 932 || (font.flags & CEDOCFont::kTextFace)) {
        // The class bits join the pitch: a fixed serif face gives 1 | 0x30 = 0x31, a proportional
        // one 2 | 0x10 = 0x12.
        if ((font.flags & CEDOCFont::kSymbolic) && !(font.flags & CEDOCFont::kTextFace))
            pitchAndFamily |= 0x50;
        else if (font.flags & CEDOCFont::kSerif)
            pitchAndFamily |= fixed ? 0x30 : 0x10;
        else
            pitchAndFamily |= fixed || codePage == 932 ? 0x30 : 0x20;
    }
    // A Windows font request holds 31 characters of face name and a terminator.
    request.face = name.substr(0, 31);
    if (name == "ZapfDingbats") {
        request.face = "Wingdings";
        pitchAndFamily = 0;
    }
    request.pitchAndFamily = pitchAndFamily;
    return request;
}

void TakeEvenWidthsAsFixedPitch(CEDOCObList& fonts)
{
    for (ListPosition p = fonts.GetHeadPosition(); p;) {
        auto* font = dynamic_cast<CEDOCFont*>(fonts.GetNextValue(p));
        if (font && (font->flags & CEDOCFont::kEvenWidths))
            font->flags |= CEDOCFont::kFixedPitch;
    }
}

void ResolveFontFace(CEDOCFont& font)
{
    const std::optional<platform::LogicalFontRequest> request = FaceRequest(font);
    if (!request) {
        font.charsetRow = 1;
        return;
    }
    if (const auto answer = platform::CreateLogicalFont(*request)) {
        // Filled once, so resolving the font again keeps the first name.
        if (font.pdfFaceName.IsEmpty())
            font.pdfFaceName = font.faceName;
        font.faceName = platform::Utf8ToUtf16(answer->FaceName().substr(0, 256)).c_str();
    }
}

void NormalizeFieldFont(CEDOCFormField& field, const InstalledFontTable* installed)
{
    const std::string name = Narrow(field.fontName);
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    if (lower.find("bold") != std::string::npos || lower.find("black") != std::string::npos)
        field.flags |= kFieldBold;
    if (lower.find("italic") != std::string::npos || lower.find("oblique") != std::string::npos)
        field.flags |= kFieldItalic;
    std::string face;
    if (lower.rfind("timesnewroman", 0) == 0)
        face = "Times New Roman";
    else if (installed)
        face = installed->Lookup(name);
    // Reached without an installed table and also when its lookup finds nothing.
    if (face.empty())
        face = NormalizeFontName(field.fontName, 0);
    field.fontName = face.c_str();
}
