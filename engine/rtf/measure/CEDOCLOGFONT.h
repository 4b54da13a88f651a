#pragma once
// AdjustPhrase::CEDOCLOGFONT: a font request of the measuring code, shaped like a Windows
// logical font, with the size in half points, the reduced-size mark of raised and lowered
// scripts, the shift of a script set at its own size, the break tolerance of its face and the
// code page its characters are written in.
// Plain data; throws only on allocation failure.
#include "engine/page/model/CEDOCObList.h"
#include "platform/fonts/LogicalFont.h"

#include <string>

class CEDOCFont;
class CEDOCPhrase;

namespace AdjustPhrase {

// No word processor takes a larger size; a larger "\fs" is damage and counts as this size.
constexpr long kLargestHalfPoints = 3276;

// How far a raised (positive) or lowered (negative) script phrase stands from its line's
// baseline, in half points, at least one and at most the phrase's size; 0 for other phrases.
// Without a measured offset a third of the size, as word processors raise their own scripts.
int ScriptShiftHalfPoints(const CEDOCPhrase& phrase);

class CEDOCLOGFONT : public CEDOCObject {
public:
    CEDOCLOGFONT() = default;
    // From the phrase's font, style flags, size and script marks.
    explicit CEDOCLOGFONT(const CEDOCPhrase& phrase);
    CEDOCLOGFONT(const CEDOCLOGFONT& other) = default;
    CEDOCLOGFONT& operator=(const CEDOCLOGFONT& other) = default;

    // Charset, code page, pitch and family, face and tolerance from the font; size and style
    // stay.
    void SetFromFont(const CEDOCFont& font);
    // The face, at most 31 characters.
    void SetFaceName(const std::string& face);

    // The request at this entry's own height and width.
    platform::LogicalFontRequest Request() const;

    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 0;
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 0;
    std::string faceName;

    int halfPoints = 0;
    bool reduced = false;
    // Half points the text stands above (below, when negative) the baseline: it adds to the
    // ascent (descent) of the line.
    int shift = 0;
    float tolerance = 0.025f;
    int codePage = 1252;
    // The face shows its codes through the Symbol font's encoding ("a" for alpha).
    bool symbolCodes = false;
};

} // namespace AdjustPhrase
