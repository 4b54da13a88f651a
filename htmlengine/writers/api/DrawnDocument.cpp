/*
 * Draws a document's pages first onto no raster, so that each leaves its text page, and later onto
 * a raster when a writer wants a page picture. One render source and one output device serve both
 * kinds of drawing, and the device keeps the text pages between them. DrawAllPages or DrawPage
 * must come first, since PageBox refuses pages beyond the highest one drawn.
 */
#include "htmlengine/writers/api/DrawnDocument.h"

#include "htmlengine/reader/content/XObjectCache.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/render/DocumentRenderSource.h"
#include "htmlengine/reader/render/OutputDevice.h"
#include "platform/gp/Bitmap.h"

#include <algorithm>
#include <utility>

namespace glean {

namespace {

constexpr double kResolution = 64.0;
constexpr double kTwipsPerPixel = 22.5;
constexpr double kPixelsPerTwip = 1.0 / 22.5;

} // namespace

std::pair<double, double> PageExtents(int32_t width, int32_t height, int32_t rotation)
{
    // Points become twips (20 each), then pixels at 22.5 twips each: 612 by 792 points give 544 by
    // 704, answered as (704, 544) for rotation 0 and as (544, 704) for 90.
    const double w = width * 20 * kPixelsPerTwip;
    const double h = height * 20 * kPixelsPerTwip;
    return rotation == 0 || rotation == 180 ? std::make_pair(h, w) : std::make_pair(w, h);
}

// The renderer holds a reference to the source, so source_ must stay declared before renderer_: it
// is then built first and destroyed last.
CDrawnDocument::CDrawnDocument(CConvDocument& document)
    : document_(document), source_(std::make_unique<CDocumentRenderSource>(document)),
      renderer_(std::make_unique<COutputDevice>(*source_, &document))
{
}

// Defined here because the header only forward-declares the two owned classes, and unique_ptr
// needs their full types to delete them.
CDrawnDocument::~CDrawnDocument() = default;

bool CDrawnDocument::DrawPage(int32_t n)
{
    CRenderPage* page = source_->LoadPage(n);
    if (!page) return false;
    const auto [first, second] = PageExtents(page->width, page->height, page->rotation);
    renderer_->DrawPage(n, 1, nullptr, kResolution, kTwipsPerPixel, first, second, 1.0, DrawOptions{});
    // The picture drawing interprets the page again; keeping every list costs more.
    source_->ReleasePage(n);
    // Keeps the highest number, not a count: drawing page 3 alone makes PageBox accept 1 to 3.
    drawnPages_ = std::max(drawnPages_, n);
    return true;
}

void CDrawnDocument::DrawAllPages()
{
    drawnPages_ = 0;
    const CConversionOptions& options = document_.File().Conversion().options;
    // Cancellation is asked before each page, so a page already begun is finished and counted.
    for (int32_t n = 1; n <= document_.pageCount && !options.Cancelled(); ++n)
        if (!DrawPage(n)) break;
}

bool CDrawnDocument::PageBox(int32_t pageNumber, HtmlPageBox& box)
{
    if (pageNumber < 1 || pageNumber > drawnPages_) return false;
    CRenderPage* page = source_->LoadPage(pageNumber);
    if (!page) return false;
    box = {page->width, page->height, page->rotation};
    return true;
}

CTextPage* CDrawnDocument::TextPage(int32_t pageNumber) { return renderer_->TextPage(pageNumber); }

void CDrawnDocument::DrawPicture(int32_t pageNumber, gp::RasterTarget& raster, double verticalExtent,
                                 double horizontalExtent, double scale, bool skipImages, bool collectVectors)
{
    DrawOptions options;
    options.skipText = true;
    options.skipImages = skipImages;
    options.collectVectors = collectVectors;
    // The flag is static, shared by all renderers. It is cleared here so that PictureNeeded speaks
    // of this drawing alone, and must be read before the next one.
    CPageRenderer::backgroundHasContent = false;
    renderer_->DrawPage(pageNumber, 1, &raster, kResolution, kTwipsPerPixel, verticalExtent, horizontalExtent, scale,
                        options);
    source_->ReleasePage(pageNumber);
}

bool CDrawnDocument::PictureNeeded() const { return CPageRenderer::backgroundHasContent; }

CRenderPage* CDrawnDocument::RenderPage(int32_t pageNumber) { return source_->LoadPage(pageNumber); }

std::vector<VectorPathRecord> CDrawnDocument::TakeVectorPaths(int32_t pageNumber)
{
    CRenderPage* page = source_->LoadPage(pageNumber);
    if (!page) return {};
    // Moves the records out; a second call finds an empty list unless the page was drawn again.
    return std::exchange(page->vectorPaths, {});
}

std::unique_ptr<gp::Bitmap> CDrawnDocument::PictureBitmap(int32_t /*pageNumber*/, const CTextItem& block)
{
    // Inline images went with their page's display list; XObjects are found again by reference.
    if (block.objectNumber <= 0) return nullptr;
    try {
        CPdfObject reference;
        reference.type = kPdfReference;
        reference.objNum = block.objectNumber;
        reference.genNum = block.generation;
        const CImageRecord* record = CXObjectCache::Of(document_).Load(&reference, nullptr);
        if (!record || !IsImageXObject(*record)) return nullptr;
        const uint32_t c = block.color;
        // Swaps the first and third colour bytes and drops the top one: 0x112233 becomes 0x332211.
        const uint32_t mask = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
        return CImageRecord::ToBitmap(nullptr, *record, false, mask, false);
    } catch (const C_PDF_Exception&) {
        return nullptr;
    }
}

} // namespace glean
