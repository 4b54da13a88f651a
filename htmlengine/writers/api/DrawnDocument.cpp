#include "htmlengine/writers/api/DrawnDocument.h"

#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/render/DocumentRenderSource.h"
#include "htmlengine/reader/render/PageRenderer.h"
#include "htmlengine/writers/api/TextCollector.h"

#include <algorithm>

namespace glean {

namespace {

constexpr double kResolution = 64.0;
constexpr double kTwipsPerPixel = 22.5;
constexpr double kPixelsPerTwip = 1.0 / 22.5;

} // namespace

std::pair<double, double> PageExtents(int32_t width, int32_t height, int32_t rotation)
{
    const double w = width * 20 * kPixelsPerTwip;
    const double h = height * 20 * kPixelsPerTwip;
    return rotation == 0 || rotation == 180 ? std::make_pair(h, w) : std::make_pair(w, h);
}

// The renderer of the conversion: the first drawing of a page files its glyphs and pictures
// into the page's text page; later drawings leave it as it is.
class CTextCollectingRenderer : public CPageRenderer {
public:
    CTextCollectingRenderer(CRenderSource& source, CConvDocument& document)
        : CPageRenderer(source), document_(document)
    {
    }

    CTextPage* TextPage(int32_t pageNumber)
    {
        auto it = pages_.find(pageNumber);
        return it == pages_.end() ? nullptr : it->second.get();
    }

protected:
    void AddPictureItem(const PictureItem& p) override
    {
        CTextPage* page = Current();
        if (page && !page->built)
            page->AddPicture(p.x, p.y, p.width, p.height, p.image, p.color, p.outlineId, p.recordNumber, p.crop,
                             p.orientation);
    }

    void FinishPageText() override
    {
        CTextPage* page = Current();
        if (!page || page->built) {
            Glyphs().Clear();
            return;
        }
        std::vector<CollectedGlyph> glyphs;
        glyphs.reserve(Glyphs().boxes.size());
        for (const GlyphBox& b : Glyphs().boxes)
            glyphs.push_back({b.ch, b.x, b.width, b.y, b.height, b.recordNumber, b.rotation, b.color, b.fontFlag, b.font});
        Glyphs().Clear();
        const CRenderPage* rp = Page();
        const bool sideways = rp->rotation == 90 || rp->rotation == 270;
        // Links are looked up while the glyphs are filed; the page object is the document's.
        CPdfPage* pdfPage = document_.LoadPageWithResources(rp->pageNumber, false);
        page->linkList = pdfPage ? pdfPage->annotList.get() : nullptr;
        FileCollectedGlyphs(*page, glyphs, sideways ? rp->height : rp->width, sideways ? rp->width : rp->height);
        page->linkList = nullptr;
    }

private:
    CTextPage* Current()
    {
        CRenderPage* rp = Page();
        if (!rp) return nullptr;
        auto& slot = pages_[rp->pageNumber];
        if (!slot) {
            slot = std::make_unique<CTextPage>(&document_, 0, std::array<double, 5>{1.0, 1.0, 1.0, 1.0, 1.0}, rp);
            slot->originX = rp->originX;
            slot->originY = rp->originY;
            slot->pageHeight = rp->height;
        }
        return slot.get();
    }

    CConvDocument& document_;
    std::map<int32_t, std::unique_ptr<CTextPage>> pages_;
};

CDrawnDocument::CDrawnDocument(CConvDocument& document)
    : document_(document), source_(std::make_unique<CDocumentRenderSource>(document)),
      renderer_(std::make_unique<CTextCollectingRenderer>(*source_, document))
{
}

CDrawnDocument::~CDrawnDocument() = default;

bool CDrawnDocument::DrawPage(int32_t n)
{
    CRenderPage* page = source_->LoadPage(n);
    if (!page) return false;
    const auto [first, second] = PageExtents(page->width, page->height, page->rotation);
    renderer_->DrawPage(n, 1, nullptr, kResolution, kTwipsPerPixel, first, second, 1.0, DrawOptions{});
    // The picture drawing interprets the page again; keeping every list costs more.
    source_->ReleasePage(n);
    drawnPages_ = std::max(drawnPages_, n);
    return true;
}

void CDrawnDocument::DrawAllPages()
{
    drawnPages_ = 0;
    for (int32_t n = 1; n <= document_.pageCount; ++n)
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
                                 double horizontalExtent, double scale, bool skipImages)
{
    DrawOptions options;
    options.skipText = true;
    options.skipImages = skipImages;
    renderer_->DrawPage(pageNumber, 1, &raster, kResolution, kTwipsPerPixel, verticalExtent, horizontalExtent, scale,
                        options);
    source_->ReleasePage(pageNumber);
}

} // namespace glean
