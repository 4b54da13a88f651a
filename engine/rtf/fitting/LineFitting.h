#pragma once
// Fitting a group of runs (one paragraph, cell, list item or frame piece) into the room the
// PDF gave it. The runs are text phrases whose text is an RTF fragment, mixed with pictures,
// paths and form fields that sit in the text like large characters. LayoutPhrases lays them
// out once into lines inside a box, flowing around obstacles, and reports whether they fit;
// FitPhrases lays them out again and again, shrinking the font sizes a half point per pass,
// until they do or the sizes reach 1.
//
// The caller opens the measuring context (its document fonts resolve "\f" numbers) and owns
// every list and object handed in. Measuring goes through the shared font layer; nothing here
// throws except on allocation failure. Boxes are in PDF points with y growing upward.
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCRect.h"
#include "engine/rtf/measure/MeasureContext.h"

class CEDOCPhrase;
struct ConversionSettings;

namespace AdjustPhrase {

// Lays the items (CEDOCConstruct elements, not owned) out into `box`, whose right edge becomes
// its left plus the widest line and whose bottom moves to hold the lines. `obstacles`
// (CEDOCRect-based elements, may be null) are page objects the lines flow around.
// `lineCount` in: the number of lines allowed; out: the lines laid out, when they fit.
// `lineSpacing` out (may be null): the spacing in 240ths that makes the lines fill the box.
// `charScale` out (may be null): when given, lines are not broken and the text is squeezed to
// the box's width; the percentage lands here. `verticalRoom` (may be null) bounds how far a
// single line may grow upward. First-line ascent and descent outputs may be null. Form
// fields among the items get boxes of whole pixels; pictures and paths may lose a pixel of
// height when that lets the lines fit.
bool LayoutPhrases(MeasureContext& context, CEDOCObList& items, CEDOCRect& box, const CEDOCObList* obstacles,
                   float firstLineIndent, int* lineCount, float* firstLineAscent, float* firstLineDescent,
                   float leadAscent, float leadDescent, int* lineSpacing, bool cjk, const CEDOCRect* verticalRoom,
                   int* charScale);

// Fits the items into `box` (in: the room on the page; out: what the fitted lines take).
// With `fittingEnabled` clear (the conversion's line-fit flag), lays out once. Otherwise the
// text runs' sizes and their "\fs" words (and the lead phrase's) shrink until the layout fits;
// the runs' texts and sizes are rewritten in place, and every object's box is restored before
// each pass, so a form field ends one pixel narrower than it came, whatever the passes.
// `leadPhrase` (a list marker or run-in label, may be null) is laid out alone and keeps its
// right edge. `settings` may be null.
void FitPhrases(MeasureContext& context, CEDOCObList& items, CEDOCRect& box, bool fittingEnabled,
                const CEDOCObList* obstacles, float firstLineIndent, CEDOCPhrase* leadPhrase, int* lineCount,
                int* lineSpacing, bool cjk, const CEDOCRect* verticalRoom, int* charScale,
                const ConversionSettings* settings);

} // namespace AdjustPhrase
