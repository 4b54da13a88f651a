/*
 * Copies the collected glyphs, in the order given, into the text side's box list and lets
 * FinishPageText file them on the page; an empty vector still reaches it, as an empty list.
 */
#include "htmlengine/writers/api/TextCollector.h"

#include "htmlengine/reader/text/PageText.h"

namespace glean {

void FileCollectedGlyphs(CTextPage& page, const std::vector<CollectedGlyph>& glyphs, int32_t width, int32_t height)
{
    GlyphBoxList list;
    for (const CollectedGlyph& g : glyphs) {
        GlyphBox box;
        box.ch = g.ch;
        box.x = g.x;
        box.width = g.width;
        box.y = g.y;
        box.height = g.height;
        box.recordNumber = g.recordNumber;
        box.rotation = g.rotation;
        box.color = g.color;
        box.fontFlag = g.fontFlag;
        box.font = g.font;
        list.Add(box);
    }
    FinishPageText(page, list, width, height);
}

} // namespace glean
