#include "htmlengine/writers/rtf/DxfPages.h"

#include "htmlengine/reader/fonts/FontList.h"
#include "htmlengine/reader/text/TextItem.h"
#include "htmlengine/writers/rtf/DxfDrawing.h"
#include "htmlengine/writers/rtf/RtfDxfWriter.h"

#include <algorithm>
#include <vector>

namespace glean {

namespace {

// Marked items stand where a text box would have put them.
constexpr double kMarkedShift = 7.0;

bool Shown(const CTextItem& item) { return item.live == 1 && !item.isPicture && item.count > 0; }

// The items of the chain in drawing order.
std::vector<const CTextItem*> DrawingOrder(const CTextItem* chain)
{
    std::vector<const CTextItem*> items;
    for (const CTextItem* item = chain; item; item = item->next)
        if (Shown(*item)) items.push_back(item);
    std::stable_sort(items.begin(), items.end(),
                     [](const CTextItem* a, const CTextItem* b) { return a->recordNumber < b->recordNumber; });
    return items;
}

} // namespace

bool StartDxfDocument(CRtfDxfWriter& writer)
{
    const std::string& folder = writer.parameters.dxfTemplateFolder;
    DxfTemplates templates;
    if (!LoadDxfTemplates(folder.empty() ? DxfTemplateFolder() : folder, writer.parameters.dxfVersion, templates))
        return false;
    writer.drawing = std::make_unique<CDxfDrawing>(writer.parameters.dxfVersion, std::move(templates));
    return true;
}

bool WriteDxfPage(CRtfDxfWriter& writer, CTextItem* chain)
{
    CDxfDrawing& drawing = *writer.drawing;
    const CFontList* fonts = writer.fonts;
    const FontLookup lookup = [fonts](int id) { return fonts ? fonts->FindById(id) : nullptr; };

    drawing.BeginPage(writer.pageWidth, writer.pageHeight);
    const bool vectors = writer.vectorMode && writer.pageRecord;
    if (vectors) {
        drawing.SetPaths(std::move(writer.pageRecord->vectorPaths));
        writer.pageRecord->vectorPaths.clear();
    }

    for (CTextItem* item : writer.marked)
        if (item->markedForTextBox && Shown(*item)) drawing.WriteItemText(*item, lookup, kMarkedShift);
    writer.marked.clear();
    if (drawing.TrueColour()) drawing.WriteBackground();

    for (const CTextItem* item : DrawingOrder(chain)) {
        if (vectors && drawing.HasPaths()) drawing.WritePaths(item->recordNumber);
        drawing.WriteItemText(*item, lookup);
    }
    if (vectors) drawing.WritePaths(-1);
    return drawing.SavePage(writer.OutputPath(), writer.pageNumber);
}

} // namespace glean
