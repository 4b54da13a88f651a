#pragma once
// Table text as newspaper columns: a table opens a section with one RTF column per table
// column, and each cell's text runs down its column as paragraphs placed at the lines' PDF
// positions. MarkCellParagraphs marks where a column's paragraphs end before the page is
// written; WriteTableColumns (RtfShapes.h) writes one paragraph per call. Throws nothing but
// allocation failure.
#include "htmlengine/reader/text/TextItem.h"
#include "htmlengine/writers/rtf/RtfDocument.h"
#include "htmlengine/writers/rtflayout/RtfLayout.h"

#include <cstdint>
#include <string>

namespace glean {

// The space between two newspaper columns for the gap G (twips) between their text.
int32_t ColumnSpace(int32_t gap);

// "\sect\sectd\sbknone\cols<n>" and each column's number, width and space.
void WriteColumnSection(CRtfDocument& doc, const TableRecord& table, double pageWidth, double leftMargin);

// Lowers the space-before number written at `position` (a "\sb" of the body) by 60, keeping
// its digit count, and forgets the position.
void LowerRememberedSpaceBefore(std::string& body, long& position);

// Marks the paragraph ends of column `column` of table `table` (numbers from 1) in the chain
// that `first` begins.
void MarkCellParagraphs(CTextItem* first, int32_t column, int32_t table, const TableRecord& record);

} // namespace glean
