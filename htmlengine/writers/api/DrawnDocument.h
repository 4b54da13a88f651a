#pragma once
// A document as the writers see it after the driver's first drawing: each page drawn once onto
// a geometry-only target, which leaves the page's text page; later drawings (page pictures)
// keep it. Owns the render source and the output device (which owns the text pages); borrows
// the document.
#include "htmlengine/writers/html/HtmlWriter.h"

#include <map>
#include <memory>

namespace glean {

class CConvDocument;
class CDocumentRenderSource;
class COutputDevice;

class CDrawnDocument : public CHtmlPageSource {
public:
    explicit CDrawnDocument(CConvDocument& document);
    ~CDrawnDocument() override;

    // Draws pages 1, 2, ... up to the page count; a page that does not load, or a cancelled
    // conversion, ends the run.
    void DrawAllPages();
    // Draws page n alone (for inspection); false when it does not load.
    bool DrawPage(int32_t pageNumber);
    int32_t DrawnPages() const { return drawnPages_; }
    // Page n's record as the drawings left it (statistics, vector and clip records); null when
    // the page does not load.
    CRenderPage* RenderPage(int32_t pageNumber);

    bool PageBox(int32_t pageNumber, HtmlPageBox& box) override;
    CTextPage* TextPage(int32_t pageNumber) override;
    void DrawPicture(int32_t pageNumber, gp::RasterTarget& raster, double verticalExtent, double horizontalExtent,
                     double scale, bool skipImages, bool collectVectors) override;
    bool PictureNeeded() const override;
    std::vector<VectorPathRecord> TakeVectorPaths(int32_t pageNumber) override;
    std::unique_ptr<gp::Bitmap> PictureBitmap(int32_t pageNumber, const CTextItem& block) override;

private:
    CConvDocument& document_;
    std::unique_ptr<CDocumentRenderSource> source_;
    std::unique_ptr<COutputDevice> renderer_;
    int32_t drawnPages_ = 0;
};

// The extents in 64-dpi pixels of a page box: (first, second), the first being the height of
// an upright page (the width for rotations other than 0 and 180).
std::pair<double, double> PageExtents(int32_t width, int32_t height, int32_t rotation);

} // namespace glean
