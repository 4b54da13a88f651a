#include "htmlengine/writers/rtf/DxfPages.h"
#include "htmlengine/writers/rtf/RtfShapes.h"

#include "htmlengine/reader/fonts/FontList.h"
#include "htmlengine/reader/text/TextItem.h"
#include "htmlengine/writers/rtf/DxfDrawing.h"
#include "htmlengine/writers/rtf/RtfDxfWriter.h"
#include "platform/gp/Targets.h"

#include <algorithm>
#include <cmath>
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

// Whether the page is drawn for a picture at all: never with OCR mode 2, always with 3, and
// otherwise unless the renderer turned a page without text.
bool PictureDrawingDue(const CRtfDxfWriter& writer)
{
    const int32_t useOcr = writer.parameters.useOcr;
    if (useOcr == 2) return false;
    if (useOcr == 3) return true;
    const CTextPage* page = writer.textPage;
    return !(page->page && page->page->turnAngle != 0 && page->classification == 2);
}

// Chooses between vector mode and page-picture mode as the page picture would, and in vector
// mode draws the page once more to collect its strokes and fills; no picture is kept.
std::vector<VectorPathRecord> CollectVectorPaths(CRtfDxfWriter& writer)
{
    writer.vectorMode = false;
    if (!writer.textPage || !PictureDrawingDue(writer)) return {};
    writer.vectorMode = writer.parameters.vectorGraphics;
    if (writer.parameters.smartVectors && writer.pageRecord) {
        writer.vectorMode = DrawsWholeAsVectors(writer.pageRecord->statistics);
        writer.pagePictureMode = !writer.vectorMode;
    }
    if (!writer.vectorMode) return {};
    // The records are in page twips whatever the raster; its size only bounds the clip tests,
    // so it is the page picture's (1,000 pixels on the longer side).
    static constexpr double kPixelsPerPoint = 20.0 / 22.5;
    const double across = std::max(writer.pageWidth, 1.0) * kPixelsPerPoint;
    const double down = std::max(writer.pageHeight, 1.0) * kPixelsPerPoint;
    const double zoom = 1000.0 / std::max(across, down);
    gp::RasterTarget raster(std::max(1, static_cast<int>(across * zoom)), std::max(1, static_cast<int>(down * zoom)));
    if (!raster.IsValid()) return {};
    writer.source.DrawPicture(writer.pageNumber, raster, down, across, zoom, true, true);
    return writer.source.TakeVectorPaths(writer.pageNumber);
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
    drawing.SetPaths(CollectVectorPaths(writer));
    const bool vectors = writer.vectorMode;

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
