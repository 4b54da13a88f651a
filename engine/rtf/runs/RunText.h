#pragma once
// The text pieces of RTF runs: the escape of page text into a fragment, the number of spaces a
// horizontal gap stands for, the formatting written where a run's format changes, and the
// formatting and converted text of a finished run. Throws only on allocation failure.
#include "engine/rtf/runs/RtfRun.h"

#include <string>
#include <string_view>

class CEDOCFont;
class CEDOCObList;

namespace AdjustPhrase {
class MeasureContext;
}

// \ { } escaped, dashes and typographic quotes as their control words, the fi and fl
// ligatures as two letters.
std::u16string EscapeRtfText(std::u16string_view text);
// \ { } escaped and nothing else: text that stands in a shape's property value.
std::u16string EscapeRtfSyntax(std::u16string_view text);
// A bookmark title as it stands in "\bkmkstart": escaped, blanks made "_".
std::u16string BookmarkName(std::u16string_view title);

// No real line holds more spaces in one gap; a hostile gap gives no more.
constexpr int kMaxGapSpaces = 400;
// The spaces a gap of `gap` points stands for with steps of `step` points: one per step while
// more than a quarter step remains (the last step taking what is left); none for a step that
// is not above 0; at most kMaxGapSpaces. `fallback` adds the one space of a gap too small for
// a step but above a fifth of one.
int GapSpaceCount(float gap, float step, bool fallback = true);

// What a run's format is compared by: font, size, colours, phrase flags and direction.
struct RunFormat {
    const CEDOCFont* font = nullptr;
    float size = 0;
    uint32_t textColor = 0;
    uint32_t backgroundColor = 0xFFFFFF;
    int flags = 0;
    int direction = 0;

    static RunFormat Of(const RtfRun& run);
    bool SameAs(const RunFormat& other) const;
    int FontFlags() const;
};

// The control words that change `before` into `after` (only what differs), adding colours to
// `colours` and fonts to `fonts` as needed.
std::u16string FormatChanges(const RunFormat& before, const RunFormat& after, CEDOCObList& fonts, CEDOCObList& colours);

// A raised or lowered phrase is set at its own size and shifted off the baseline by as much
// as on the page: "\up" or "\dn" with half points and a blank; empty for other phrases.
std::u16string ScriptShiftWord(const CEDOCPhrase& phrase);

// The index of the first font of `fonts` equal to `font`; -1 when absent.
int FindFontIndex(const CEDOCObList& fonts, const CEDOCFont& font);

// A finished run as it stands in the body: its formatting (unless `skip`) and its fragment
// converted to its code page. The measuring context must be open over `fonts`.
void WriteRunFormatting(std::string& out, const RtfRun& run, const CEDOCObList& fonts, const CEDOCObList& colours,
                        AdjustPhrase::MeasureContext& context, bool skip);
