#pragma once
// What the page loop asks of the shape, picture and table writers: the page picture behind the
// text, text boxes for marked items, picture shapes for images, vector shapes, the table rows
// of table mode, and the columns of tables. Each writes into the writer's document and page
// state.
#include <cstdint>

namespace glean {

class CRtfDxfWriter;
class CTextItem;
struct DrawingStatistics;

// Whether a drawn page can be written whole as vector shapes instead of a page picture.
bool DrawsWholeAsVectors(const DrawingStatistics& stats);

// The page picture of the current page: chooses vector or page-picture mode for the page
// (writer.vectorMode, writer.pagePictureMode), renders the picture and writes its shape behind
// the text when it is due. Answers whether a picture shape was written.
bool WritePagePicture(CRtfDxfWriter& writer);
// A text box for an item marked for one.
void WriteTextBox(CRtfDxfWriter& writer, CTextItem& item);
// A picture shape for an image item.
void WritePictureShape(CRtfDxfWriter& writer, CTextItem& item);
// The vector shapes drawn before `item` (all that are left when null).
void WriteVectorShapes(CRtfDxfWriter& writer, const CTextItem* item);
// Whether vector shapes of the page are still unwritten.
bool HasVectorShapesLeft(const CRtfDxfWriter& writer);
// Table mode: the flow block at `first` as plain rows or table rows; answers its last item,
// or null when the chain ended.
CTextItem* WriteTableRows(CRtfDxfWriter& writer, CTextItem* first);

// The table that starts at `first` as a section of newspaper columns; answers its last item,
// or null when the chain ended.
CTextItem* WriteTableColumns(CRtfDxfWriter& writer, CTextItem* first, bool absolute);
// Marks the paragraph ends of the cells of one column of one table (both 1-based).
void MarkCellParagraphs(CRtfDxfWriter& writer, int32_t table, int32_t column);

} // namespace glean
