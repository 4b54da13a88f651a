#include "htmlengine/reader/render/OutputDevice.h"

#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/text/PageText.h"

#include <algorithm>

namespace glean {

COutputDevice::COutputDevice(CRenderSource& source, CConvDocument* document, const CTextOptions& options)
    : CPageRenderer(source), source_(source), document_(document), options_(options)
{
}

COutputDevice::~COutputDevice() = default;

CTextPage* COutputDevice::TextPage(int32_t pageNumber)
{
    auto& slot = textPages_[pageNumber];
    if (!slot)
        slot = std::make_unique<CTextPage>(document_, 0, std::array<double, 5>{1, 1, 1, 1, 1}, nullptr, options_);
    return slot.get();
}

CTextPage* COutputDevice::FillingTextPage()
{
    CRenderPage* page = Page();
    if (!page || page->textBuilt)
        return nullptr;
    CTextPage* textPage = TextPage(page->pageNumber);
    if (textPage->built)
        return nullptr;
    if (textPage->page != page) {
        textPage->page = page;
        textPage->originX = page->originX;
        textPage->originY = page->originY;
        textPage->pageHeight = page->height;
        if (document_) {
            // Links come with the page's annotations; a page whose annotations do not load has none.
            try {
                if (CPdfPage* source = document_->LoadPageWithResources(page->pageNumber, false))
                    textPage->linkList = source->annotList.get();
            } catch (const std::exception&) {
                textPage->linkList = nullptr;
            }
        }
    }
    return textPage;
}

void COutputDevice::FinishPageText()
{
    CTextPage* textPage = FillingTextPage();
    if (!textPage)
        return;
    CRenderPage& page = *Page();
    // Pictures first: a glyph painted before a later opaque picture is hidden by it.
    for (const PictureItem& picture : Pictures())
        textPage->AddPicture(picture.x, picture.y, picture.width, picture.height, picture.image, picture.color,
                             picture.outlineId, picture.recordNumber, picture.crop, picture.orientation);
    textPage->lastPictureRecordOnPage = page.lastPictureRecordOnPage;
    const bool sideways = page.rotation == 90 || page.rotation == 270;
    glean::FinishPageText(*textPage, Glyphs(), sideways ? page.height : page.width,
                          sideways ? page.width : page.height);
    page.textBuilt = 1;
}

bool COutputDevice::ProcessPages(const std::vector<PageNode>& pages, bool freshText)
{
    bool allTextComplete = true;
    for (const PageNode& node : pages) {
        if (!node.draw && !freshText)
            continue;
        CRenderPage* page = source_.LoadPage(node.pageNumber);
        if (!page)
            continue;
        if (freshText) {
            textPages_.erase(node.pageNumber);
            page->textBuilt = 0;
        }
        CTextPage* textPage = TextPage(node.pageNumber);
        if (!textPage->built) {
            const bool sideways = page->rotation == 90 || page->rotation == 270;
            const double vertical = (sideways ? page->width : page->height) * 20.0 / twipsPerPixel;
            const double horizontal = (sideways ? page->height : page->width) * 20.0 / twipsPerPixel;
            DrawPage(node.pageNumber, 1, nullptr, resolution, twipsPerPixel, vertical, horizontal, 1.0, DrawOptions{});
        }
        if (textPage->classification != 2)
            allTextComplete = false;
    }
    return allTextComplete;
}

void COutputDevice::MarkMostlyNonText()
{
    if (!document_)
        return;
    int32_t textOnly = 0;
    int32_t k = 1;
    for (; k <= std::min<int32_t>(10, document_->pageCount); ++k) {
        ProcessPages({{true, k}}, false);
        if (TextPage(k)->classification == 1)
            ++textOnly;
    }
    const int32_t m = std::min<int32_t>(10, document_->pageCount);
    if (m > 0 && static_cast<double>(textOnly) / m < 0.3)
        document_->mostlyNonText = true;
}

} // namespace glean
