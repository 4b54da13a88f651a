#pragma once
// Fitting an element's text into the rectangle it had on the page: its phrases are set into
// lines as a browser would set them, measured, and the box widened a little, pictures, fields
// and font sizes shrunk, lines spread or squeezed and paddings set, until the text fits. Marks
// the runs that must not break (tags 1 and 2) and forced line breaks (tag 4). Changes the
// objects' rectangles, sizes and tags; text phrases may be split after dashes (their pieces own
// copies of the page's run). Throws only on allocation failure.
#include "engine/html/PageModel.h"

#include <vector>

namespace html {

constexpr int kFaceHeightGiven = 3; // px a line may be lower than its measured face

struct FitRequest {
    CPXRect rect;                     // in/out: the element's rectangle
    CPXPhrase* marker = nullptr;      // a list line's marker (its source may be null)
    const std::vector<CPXRect>* obstacles = nullptr;
    int indent = 0;
    CPXRect page;                     // the limits the element was built in
    int alignment = 0;                // 1 left, 2 right, 4 centre, 8 justify
    int allowedLines = 1;
    int paddingTop = 0;               // out
    int paddingBottom = 0;            // out
    bool rotated = false;
    bool tableCell = false;
    bool keepLineEnds = false;        // the lines end where they were set, as in a cell
    CPXText* slot = nullptr;          // receives a copy of the dominant phrase
};

void FitTextBox(Owned<CPXPhraseBase>& objects, FitRequest& request);

struct LineMeasure {
    int width = 0;
    int height = 0;
    int raised = 0;
    int lowered = 0;
};
// Sets the text phrases' bottoms from their measured heights.
LineMeasure MeasureLine(const std::vector<CPXPhraseBase*>& objects, bool tableCell);

// The extents of set lines of the given widths and heights in an element's box, as a browser
// shows them: stacked down from `top`, placed by the alignment bits as the style sheet writes
// them (justify before left, centre and right), the first line moved right by `indent`.
std::vector<CPXRect> LineBoxes(const std::vector<int>& widths, const std::vector<int>& heights, const CPXRect& box,
                               int top, int indent, int alignment);

// The width left to a line between `left` and `right` in the band, around the obstacles.
int FreeLineWidth(int left, int right, int bandTop, int bandBottom, const std::vector<CPXRect>* obstacles);

// The phrase whose font style most characters of the lines share; over several lines, the
// winner of the lowest height.
const CPXPhrase* DominantHtmlPhrase(const std::vector<std::vector<CPXPhraseBase*>>& lines);

} // namespace html
