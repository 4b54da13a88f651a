/*
 * Turns a phrase and its font into the values of a Windows-style logical font, from which Request
 * builds what the platform's font lookup takes. The constructor reads style and size from the
 * phrase and leaves charset, code page, pitch and family to SetFromFont, which ends in
 * SetFaceName. A phrase without a font keeps the defaults and gets only a size and a script shift.
 */
#include "engine/rtf/measure/CEDOCLOGFONT.h"

#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/text/SymbolCodesText.h"

#include <algorithm>
#include <cmath>

namespace AdjustPhrase {

namespace {

constexpr size_t kFaceLimit = 31;
constexpr int kAnsiCodePage = 1252;

enum Pitch { kFixedPitch = 1, kVariablePitch = 2 };
enum Family { kRoman = 0x10, kSwiss = 0x20, kModern = 0x30, kDecorative = 0x50 };

} // namespace

// Positive for raised text, negative for lowered, 0 for neither; raised wins if both flags are
// set. At size 12 an offset of 4 gives 8 half points, and one of 20 is capped at 12 and gives 24.
// An offset of zero or in the wrong direction falls back to a third of the size, 4 points, so 8.
int ScriptShiftHalfPoints(const CEDOCPhrase& phrase)
{
    const bool raised = phrase.flags & CEDOCPhrase::kRaisedScript;
    if (!raised && !(phrase.flags & CEDOCPhrase::kLoweredScript))
        return 0;
    const float measured = raised ? phrase.scriptOffset : -phrase.scriptOffset;
    // Lines read as one can hold text far off the baseline: no script stands further off than
    // its own size.
    float shift = measured > 0 ? std::min(measured, phrase.size) : phrase.size / 3;
    // Written as a negation so that NaN ends up as 0 too.
    if (!(shift > 0))
        shift = 0;
    // The cap comes before the rounding, so that a huge size cannot overflow the int.
    const int halfPoints = static_cast<int>(std::lround(std::min(2 * shift, static_cast<float>(kLargestHalfPoints))));
    // At least one half point, so a script never looks like text on the baseline.
    return (raised ? 1 : -1) * std::max(1, halfPoints);
}

CEDOCLOGFONT::CEDOCLOGFONT(const CEDOCPhrase& phrase)
{
    outPrecision = 4;
    weight = 400;
    if (phrase.font) {
        const int flags = phrase.font->flags;
        weight = flags & CEDOCFont::kBold ? 700 : 400;
        italic = (flags & CEDOCFont::kItalic) != 0;
        underline = (flags & CEDOCFont::kUnderline) != 0;
        strikeOut = (flags & CEDOCFont::kStrikeThrough) != 0;
        SetFromFont(*phrase.font);
    }
    // Rounds to the nearest half point: 10.3 gives 20.6, plus 0.5 is 21.1, cut to 21.
    halfPoints = static_cast<int>(phrase.size * 2 + 0.5f);
    // Scripts are written at their own size and shifted, not reduced.
    shift = ScriptShiftHalfPoints(phrase);
}

void CEDOCLOGFONT::SetFromFont(const CEDOCFont& font)
{
    // A font not marked nonsymbolic is treated as 1252, whatever its own code page says.
    const int own = font.flags & CEDOCFont::kNonSymbolic ? font.GetCodePage(kAnsiCodePage) : kAnsiCodePage;
    codePage = kAnsiCodePage;
    symbolCodes = ShowsSymbolCodes(font);
    const int row = font.charsetRow;
    // Rows 1 to 3 take their charset from the table but stay at code page 1252. Outside 1 to 20
    // the charset follows the font's own code page, and one that is not listed gives 1, the
    // default charset.
    if (row >= 1 && row <= 20) {
        charSet = font.GetCharset(1);
        if (row > 3)
            codePage = font.GetCodePage(kAnsiCodePage);
    } else {
        charSet = own == 932 ? 128 : own == 1252 ? 0 : own == 936 ? 134 : 1;
    }

    const bool fixed = (font.flags & CEDOCFont::kFixedPitch) != 0;
    pitchAndFamily = fixed ? kFixedPitch : kVariablePitch;
    // Other composite fonts ask for a pitch alone, since their flags say too little about the
    // class.
    if (font.kind != CEDOCFont::kType0 || own == 932 || (font.flags & CEDOCFont::kTextFace)) {
        if ((font.flags & CEDOCFont::kSymbolic) && !(font.flags & CEDOCFont::kTextFace))
            pitchAndFamily += kDecorative;
        else if (font.flags & CEDOCFont::kSerif)
            pitchAndFamily += fixed ? kModern : kRoman;
        else
            pitchAndFamily += fixed || own == 932 ? kModern : kSwiss;
    }
    // Has to come last: for Wingdings it sets pitchAndFamily back to 0, which the lines above
    // would otherwise overwrite.
    SetFaceName(font.faceName.GetNarrow());
}

void CEDOCLOGFONT::SetFaceName(const std::string& face)
{
    faceName = face.substr(0, kFaceLimit);
    if (faceName == "Wingdings")
        pitchAndFamily = 0;
    tolerance = faceName == "Verdana" ? 0.055f : 0.025f;
}

platform::LogicalFontRequest CEDOCLOGFONT::Request() const
{
    platform::LogicalFontRequest request;
    request.face = faceName;
    request.height = height;
    request.width = width;
    request.escapement = escapement;
    // A weight of zero or less is sent as normal, 400.
    request.weight = weight > 0 ? weight : 400;
    request.italic = italic;
    request.underline = underline;
    request.strikeOut = strikeOut;
    request.charset = charSet;
    request.pitchAndFamily = pitchAndFamily;
    return request;
}

} // namespace AdjustPhrase
