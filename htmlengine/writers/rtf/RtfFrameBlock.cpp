#include "htmlengine/writers/rtf/RtfDxfWriter.h"
#include "htmlengine/writers/rtf/RtfText.h"

namespace glean {

CTextItem* WriteFrameBlock(CRtfDxfWriter& writer, CTextItem* first, bool /*absolute*/)
{
    CTextItem* last = first;
    CTextItem* item = first;
    writer.document.Append("\\par\\pard\\ql ");
    for (; item && item->live == 1 && !item->isPicture && item->fullRow && item->tableNumber == 0 &&
           item->bandNumber == first->bandNumber;
         last = item, item = item->next) {
        AppendBlank(writer);
        WriteRunText(writer, *item, false, true, false);
    }
    return item ? last : nullptr;
}

} // namespace glean
