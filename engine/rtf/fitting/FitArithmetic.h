#pragma once
// The arithmetic of fitting, apart from measuring: the half-point schedule by which runs
// shrink, the "\fs" words rewritten for one pass, the line spacing that spreads laid-out lines
// over a box, and the character scale that squeezes one line into it. Pure; nothing throws
// except on allocation failure.
#include "engine/rtf/measure/CEDOCLOGFONT.h"

#include <string>
#include <string_view>
#include <vector>

namespace AdjustPhrase {

// One pass of shrinking. Sizes are in half points: `largest` and `smallest` of the group,
// `target` the size the largest takes in this pass. Sizes up to the protected size stay
// nearly as they are, so small print does not vanish while headings shrink.
// The smallest a run of this size is ever shrunk to: 70 % of it, and 5 points when it was
// at least that; in half points and in points. On a page written smaller than its PDF
// (`pageScale` below 1), 70 % of the size the run had in the PDF.
long SmallestHalfPoints(long halfPoints, float pageScale = 1);
float SmallestPoints(float points, float pageScale = 1);

class ShrinkSchedule {
public:
    // `ratio` is how much of the room the laid-out text took (at most 1). `pageScale`: the
    // factor the page is written at (SmallestHalfPoints).
    ShrinkSchedule(int largest, int smallest, double ratio, float pageScale = 1);

    // A run's size in points for this pass.
    float ShrinkPoints(float points) const;
    // An "\fs" number (half points) for this pass; never below its smallest.
    long ShrinkHalfPoints(long halfPoints) const;
    // The next pass, one half point smaller; false when the last pass was at the smallest
    // target already, or the largest size at its smallest.
    bool Next();

    int Largest() const { return largest_; }
    int Protected() const { return protected_; }
    int Target() const { return target_; }
    double Factor() const { return factor_; }

private:
    void SetFactor();

    int largest_;
    int protected_;
    int target_;
    double factor_ = 0;
    float pageScale_ = 1;
};

// The fragment with every "\fs" number shrunk by the schedule, and the raises, lowerings and
// spacings of its runs in the same share as the size they stand in; the rest unchanged.
// `baseHalfPoints` is the size in force before the fragment's first "\fs".
std::u16string ShrinkFontSizeWords(std::u16string_view fragment, const ShrinkSchedule& schedule,
                                   long baseHalfPoints = 0);

// A laid-out line's heights in points: `ascent` raised by the pictures and fields on it,
// `textAscent` of its text alone, and its descent.
struct LineHeights {
    float ascent = 0;
    float textAscent = 0;
    float descent = 0;
};

struct LineSpread {
    int spacing = 240;     // in 240ths of the natural line height
    float height = 0;      // the spread lines' total height
    float expansion = 1;   // spacing / 240
};

// Spreads the lines over `boxHeight`, at most `cap` high, when `allowed` lines may stand in it.
LineSpread SpreadLines(const std::vector<LineHeights>& lines, int allowed, float boxHeight, float cap);
// The spread height at `spacing`.
float SpreadHeight(const std::vector<LineHeights>& lines, int spacing);

// The percentage that squeezes a line `width` wide into `boxWidth`; 100 when it fits.
int CharacterScale(float width, float boxWidth);

} // namespace AdjustPhrase
