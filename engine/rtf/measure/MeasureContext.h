#pragma once
// AdjustPhrase::MeasureContext: the working state of one measuring job (one phrase's
// conversion, one group's fitting, one page's charset choice): a stack of font entries whose
// head is the current font, the laid-out lines, the document's font table that "\f" numbers
// name, the conversion's settings and the text read but not yet measured. Made on the stack
// by its user, opened, used by one thread, closed (the destructor closes too). It owns its
// entries and lines. Fonts come from the shared font layer; a font that cannot be had leaves
// characters uncovered and widths at their smallest, never an error.
//
// RTF fragments are read as the writers make them: "{" and "}" open and close a group that
// keeps its font entry, a backslash starts a control word (letters, an optional '-' and
// digits) or escapes one of \ { }, and "\f" with a number switches the current entry to that
// document font. Everything else is a character of the text.
#include "engine/page/model/CEDOCObList.h"
#include "engine/rtf/measure/CEDOCLOGFONT.h"

#include <string>

class CEDOCPhrase;
struct ConversionSettings;

namespace AdjustPhrase {

class MeasureContext {
public:
    MeasureContext() = default;
    MeasureContext(const MeasureContext&) = delete;
    MeasureContext& operator=(const MeasureContext&) = delete;
    ~MeasureContext() { Close(); }

    // `documentFonts` (CEDOCFont elements, not owned) may be null.
    void Open(const CEDOCObList* documentFonts, const ConversionSettings* settings);
    void Close();

    // Writes the phrase's fragment as the writers write characters their font may lack
    // (platform::HowToWrite): what is no text becomes a blank, a Latin ligature the font lacks
    // its letters; every other character stays for the reader's fonts.
    void BlankUncoveredCharacters(CEDOCPhrase& phrase);
    // The face the phrase is better written in, as platform::CoveringFace chooses it for the
    // characters of its fragment; empty when its own face stays.
    std::string CoveringFace(const CEDOCPhrase& phrase);

    // The head entry; null when the stack is empty.
    CEDOCLOGFONT* CurrentFont() const;
    void PushFont(const CEDOCLOGFONT& entry);
    // Pushes a copy of the current entry ("{").
    void PushCopy();
    // Drops the current entry ("}"); the last entry stays, so a stray brace cannot leave the
    // text without a font.
    void PopFont();
    void ClearFonts();
    // Makes the current entry take document font `number` ("\f"); false when there is none.
    bool SwitchToDocumentFont(int number);

    const CEDOCObList* DocumentFonts() const { return documentFonts_; }
    const ConversionSettings* Settings() const { return settings_; }

    CEDOCObList lines{10};     // CEDOCTextLine, owned; the tail is the line being filled
    std::u16string pendingText;

private:
    CEDOCObList fonts_{10};    // CEDOCLOGFONT, owned
    const CEDOCObList* documentFonts_ = nullptr;
    const ConversionSettings* settings_ = nullptr;
};

// The phrase's fragment as 8-bit RTF: control words, escapes and braces as they are, every
// character in the code page of its font entry, or as "\u" with its signed 16-bit value
// followed by " ?" when the code page lacks it or needs more than one byte for it.
void ConvertTextToRtf(MeasureContext& context, std::string& out, const CEDOCPhrase& phrase);

// Measures the pending text with the current entry, in points; each output may be null.
void GetSize(MeasureContext& context, float* width, float* ascent, float* descent, float* externalLeading);

bool IsAsciiLetter(char16_t unit);
bool IsAsciiDigit(char16_t unit);

} // namespace AdjustPhrase
