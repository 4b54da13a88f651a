/*
 * Connects the writer's state with the drawing functions that put shapes into the RTF document:
 * page picture, text boxes, pictures, vector shapes and table rows. WritePagePicture has to run
 * before the vector calls, since it settles vectorMode and, under smartVectors, pagePictureMode,
 * and fills the vectorRecords that WriteVectorShapes hands on and HasVectorShapesLeft tests. One
 * shapeCount runs through page picture, pictures and vector shapes.
 */
#include "htmlengine/writers/rtf/RtfShapes.h"

#include "htmlengine/writers/html/HtmlWriter.h"
#include "htmlengine/writers/rtf/RtfDrawing.h"
#include "htmlengine/writers/rtf/RtfDxfWriter.h"
#include "htmlengine/writers/rtf/RtfText.h"
#include "platform/gp/JpegFile.h"
#include "platform/gp/Targets.h"

#include <algorithm>

namespace glean {

bool DrawsWholeAsVectors(const DrawingStatistics& stats)
{
    // No image, not too many paths, no shaped clip and no fill that polygons cannot draw; a
    // page not drawn yet counts -1 everywhere.
    constexpr int32_t kMaxPathElements = 5000;
    // The -1 of an undrawn page fails the image and path tests; the last two counts let it pass,
    // so they cannot stand alone.
    return stats.images == 0 && stats.pathElements >= 0 && stats.pathElements < kMaxPathElements &&
           stats.clippedDrawings <= 0 && stats.complexPath <= 0;
}

// Returns true only when a picture was written. The modes and vector records set on the way stay
// set after a false too.
bool WritePagePicture(CRtfDxfWriter& writer)
{
    const CRenderPage* record = writer.textPage ? writer.textPage->page : nullptr;
    const RtfDxfParameters& p = writer.parameters;
    writer.vectorMode = p.vectorGraphics;
    const DrawingStatistics stats = record ? record->statistics : DrawingStatistics();
    if (p.smartVectors) {
        writer.vectorMode = DrawsWholeAsVectors(stats);
        writer.pagePictureMode = !writer.vectorMode;
    }
    const bool drewPaths = stats.pathElements > 0 || (record && record->shapeCount > 0);
    const bool drewImages = stats.images > 0 || (record && record->imageCount > 0);
    // Drawn even for a page of text alone: text turned off the page's axes is left out of the
    // text and reaches the document only through the picture.
    const PagePictureSize size = PagePictureSizeFor(writer.pageWidth, writer.pageHeight);
    gp::RasterTarget raster(size.width, size.height);
    if (!raster.IsValid()) return false;
    // 20 / 22.5 shrinks the page's sides to eight ninths, so 792 by 612 points become 704 by 544.
    writer.source.DrawPicture(writer.pageNumber, raster, std::max(writer.pageHeight, 1.0) * 20 / 22.5,
                              std::max(writer.pageWidth, 1.0) * 20 / 22.5, size.zoom, !writer.pagePictureMode,
                              writer.vectorMode);
    const bool needed = writer.source.PictureNeeded();
    if (writer.vectorMode) {
        std::vector<VectorPathRecord> paths = writer.source.TakeVectorPaths(writer.pageNumber);
        writer.vectorRecords.assign(paths.begin(), paths.end());
    }
    // Three things make the picture worth writing: paths that are not going out as vectors, the
    // source's own answer after drawing, or images in page picture mode.
    if (!(drewPaths && !writer.vectorMode) && !needed && !(writer.pagePictureMode && drewImages)) return false;
    const std::vector<uint8_t> jpeg = EncodePagePicture(raster, PagePictureCut(writer.MarginPoints(), size.zoom));
    WritePagePictureShape(writer.document, jpeg, writer.pageWidth, writer.pageHeight, writer.MarginPoints(),
                          writer.shapeCount);
    return true;
}

void WriteTextBox(CRtfDxfWriter& writer, CTextItem& item)
{
    const double scale = ItemScale(writer, item);
    const RtfTextBox box = TextBoxFor(item, scale, writer.MarginPoints());
    const int32_t half = static_cast<int32_t>(item.avgFontSize * 2);
    WriteTextBox(writer.document, box, CharExpandTwips(half, item.count, scale),
                 CharScalePercent(half, item.count, scale, ItemLooksLikeNumber(item)),
                 [&]() { WriteRunText(writer, item, false, true, true); });
    writer.currentFontId = 0;
}

void WritePictureShape(CRtfDxfWriter& writer, CTextItem& item)
{
    const std::unique_ptr<gp::Bitmap> bitmap = writer.source.PictureBitmap(writer.pageNumber, item);
    // An image that cannot be had is left out.
    if (!bitmap || bitmap->IsEmpty()) return;
    const std::unique_ptr<gp::RasterTarget> raster = PictureRaster(*bitmap, item.orientation);
    if (!raster) return;
    const std::vector<uint8_t> jpeg = gp::EncodeJpeg(*raster, 100);
    const RtfShapeBox box = PictureShapeBox(item, writer.MarginPoints(), writer.MarginPoints(), writer.shapeCount);
    static const std::vector<ClipPathRecord> kNone;
    const CRenderPage* record = writer.textPage ? writer.textPage->page : nullptr;
    WritePictureShape(writer.document, box, jpeg, record ? record->clipPaths : kNone, item.outlineId,
                      writer.clipCursor);
    // The number moves on only after a written shape; the early returns above leave it for the
    // next one.
    ++writer.shapeCount;
}

void WriteVectorShapes(CRtfDxfWriter& writer, const CTextItem* item)
{
    // This calls the overload that takes the document, not itself; without an item the record
    // number is -1.
    WriteVectorShapes(writer.document, writer.vectorRecords, item ? item->recordNumber : -1, writer.pagePictureMode,
                      writer.shapeCount);
}

bool HasVectorShapesLeft(const CRtfDxfWriter& writer) { return !writer.vectorRecords.empty(); }

CTextItem* WriteTableRows(CRtfDxfWriter& writer, CTextItem* first)
{
    // WriteRunText gets a mutable item while the callback receives a const one, hence the cast;
    // the chain itself starts from the non-const first.
    return WriteTableRows(writer.document, first, writer.pageState.band.largestColumn, first->bandNumber,
                          [&](const CTextItem& item) { WriteRunText(writer, const_cast<CTextItem&>(item), true, false, false); });
}

} // namespace glean
