#pragma once
// A page larger than the largest page RTF holds, written smaller as a whole: every position,
// box, rule and picture of the loaded page scaled by one factor, and every size of text by at
// least that factor, so that its content stands on the written page without any text growing
// smaller than a reader can take beside its neighbours. Nothing throws except on allocation
// failure.

class CEDOCPage;

// Text shrunk further than this share of its size cannot be read beside its neighbours, nor
// below these points when it was that large; the fitting of lines keeps the same floor.
inline constexpr float kSmallestTextShare = 0.7f;
inline constexpr float kReadablePoints = 5.0f;

// The factor a page is written at: 1 for a page within the largest size on both sides;
// otherwise the factor that brings it within that size, but never below the share of its size
// that text may be shrunk to.
float PageWritingScale(const CEDOCPage& page);

// Scales the page by `factor` about the origin. Sizes of text are rounded up to whole half
// points, and none that was 5 points or more falls below 5. The page's rectangle keeps its size
// on each side up to the largest size, the rest of it scaled: the page is written as large as
// before, its content smaller; where it is still wider than the largest size but its content
// is not, it is cut down to that width about the content.
void ScalePage(CEDOCPage& page, float factor);

// The size `points` becomes on a page scaled by `factor`.
float ScaledTextSize(float points, float factor);
