#include "htmlengine/writers/rtf/RtfShapes.h"

#include "htmlengine/writers/rtf/RtfDxfWriter.h"
#include "htmlengine/writers/rtf/RtfText.h"

namespace glean {

namespace {

// Each item of the run that `belongs` accepts as a paragraph of its own.
template <typename Belongs> CTextItem* WritePlainParagraphs(CRtfDxfWriter& writer, CTextItem* first, Belongs belongs)
{
    CTextItem* last = first;
    for (CTextItem* item = first; item && belongs(*item); item = item->next) {
        last = item;
        if (item->live != 1 || item->isPicture || item->count <= 0) continue;
        writer.document.Append("\\par\\pard ");
        WriteRunText(writer, *item, false, true, true);
    }
    return last ? last->next ? last : nullptr : nullptr;
}

} // namespace

bool WritePagePicture(CRtfDxfWriter& writer)
{
    writer.vectorMode = false;
    return false;
}

void WriteTextBox(CRtfDxfWriter& /*writer*/, CTextItem& /*item*/) {}

void WritePictureShape(CRtfDxfWriter& /*writer*/, CTextItem& /*item*/) {}

void WriteVectorShapes(CRtfDxfWriter& /*writer*/, const CTextItem* /*item*/) {}

bool HasVectorShapesLeft(const CRtfDxfWriter& /*writer*/) { return false; }

CTextItem* WriteTableRows(CRtfDxfWriter& writer, CTextItem* first)
{
    const int32_t band = first->bandNumber;
    return WritePlainParagraphs(writer, first, [&](const CTextItem& item) {
        return item.bandNumber == band && item.tableNumber == 0 && !item.fullRow;
    });
}

CTextItem* WriteTableColumns(CRtfDxfWriter& writer, CTextItem* first, bool /*absolute*/)
{
    const int32_t table = first->tableNumber;
    return WritePlainParagraphs(writer, first, [&](const CTextItem& item) { return item.tableNumber == table; });
}

void MarkCellParagraphs(CRtfDxfWriter& /*writer*/, int32_t /*table*/, int32_t /*column*/) {}

} // namespace glean
