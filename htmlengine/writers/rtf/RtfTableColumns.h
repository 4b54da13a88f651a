#pragma once
// Table text as newspaper columns: a table opens a section with one RTF column per table
// column, and each cell's text runs down its column as paragraphs placed at the lines' PDF
// positions. MarkCellParagraphs marks where a column's paragraphs end before the page is
// written; WriteTableColumns writes one paragraph per call. Throws nothing but allocation
// failure.
#include "htmlengine/reader/text/TextItem.h"
#include "htmlengine/writers/rtf/RtfDocument.h"
#include "htmlengine/writers/rtf/RtfDrawing.h"
#include "htmlengine/writers/rtflayout/RtfLayout.h"

#include <cstdint>
#include <string>

namespace glean {

// The block writers' shared page state (twips), reset at every page.
struct RtfTextState {
    int32_t cursor = 0;     // bottom of the last paragraph written
    int32_t lineBottom = 0; // bottom of the current line
    double carry = 0;       // the part of the previous line's height below its baseline
    int32_t savedCursor = 0;
    double savedCarry = 0;
    int32_t tallestBottom = 0; // bottom of the tallest column of the open column section
    bool absoluteFrameOpen = false;
    int64_t rememberedSpaceBefore = -1; // body offset of a "\sb" a later frame lowers
    int64_t paragraphStart = -1;        // tab stops go in here; unset in table mode
    int64_t lineTextStart = -1;         // start of the current line's text
    const CTextItem* firstTextItem = nullptr; // the page's first text item
};

// What the table writer asks of the run writer.
class RtfRunWriter {
public:
    virtual ~RtfRunWriter() = default;
    virtual void WriteRunText(const CTextItem& item, bool grouped, bool keepFinalHyphen, bool freshFont) = 0;
    // Natural width of the item's glyphs in points.
    virtual double MeasureItemWidth(CTextItem& item) = 0;
    // The largest of the item's glyph font sizes, in half-points.
    virtual double LargestGlyphSize(const CTextItem& item) = 0;
    virtual int32_t CharScalePercent(int32_t a, int32_t glyphs, double scale, bool number) = 0;
    virtual int32_t CharExpandTwips(int32_t a, int32_t glyphs, double scale) = 0;
    virtual bool StartsWithListMarker(const CTextItem& item) = 0;
    virtual void ClearCurrentFont() = 0;
};

// Where the table writer writes and what it knows of the page.
struct RtfTableContext {
    CRtfDocument& doc;
    RtfRunWriter& runs;
    RtfTextState& text;
    const RtfPageState& page; // table records and the band measures of the current block
    double margin = 0;        // points, all four sides
    double pageWidth = 0;     // effective, points
    double pageHeight = 0;
    bool tableMode = false;
};

// The space between two newspaper columns for the gap G (twips) between their text.
int32_t ColumnSpace(int32_t gap);

// "\sect\sectd\sbknone\cols<n>" and each column's number, width and space.
void WriteColumnSection(CRtfDocument& doc, const TableRecord& table, double pageWidth, double leftMargin);

// Lowers the space-before number written at `position` (a "\sb" of the body) by 60, keeping
// its digit count, and forgets the position.
void LowerRememberedSpaceBefore(std::string& body, int64_t& position);

// Inserts "\tx<x>" (with a dot leader "\tldot\tx<x>") at the paragraph start and appends
// "\tab "; nothing while the paragraph start is unset.
void InsertTabStop(CRtfDocument& doc, RtfTextState& text, int32_t x, bool dotLeader);
// Whether "\line" starts at `position` of the body.
bool StartsWithLineControl(const std::string& body, int64_t position);
// Inserts "\line" at `position` unless one stands there or close before or after it.
void InsertLineBreak(CRtfDocument& doc, RtfTextState& text, int64_t position);

// Marks the paragraph ends of column `column` of table `table` (numbers from 1).
void MarkCellParagraphs(CTextItem* first, int32_t column, int32_t table, const TableRecord& record);

// Writes the cell paragraph that `first` begins; answers the last item written, or null when
// the chain ended.
CTextItem* WriteTableColumns(RtfTableContext& context, CTextItem* first, bool absolute);

} // namespace glean
