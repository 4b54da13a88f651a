/*
 * Draws pages without a bitmap to fill their text pages, and judges from the result whether a
 * document is mostly non-text. ProcessPages runs the base drawing, which ends in FinishPageText;
 * the version here attaches the page's links before the base class builds the text.
 * MarkMostlyNonText takes the first pages through the same path and reads their classification.
 */
#include "htmlengine/reader/render/OutputDevice.h"

#include "htmlengine/reader/pages/Document.h"

#include <algorithm>

namespace glean {

COutputDevice::COutputDevice(CRenderSource& source, CConvDocument* document)
    : CPageRenderer(source), source_(source), document_(document)
{
}

COutputDevice::~COutputDevice() = default;

CTextPage* COutputDevice::TextPage(int32_t pageNumber)
{
    return source_.TextPage(pageNumber);
}

void COutputDevice::FinishPageText()
{
    CRenderPage* page = Page();
    CTextPage* textPage = page ? source_.TextPage(page->pageNumber) : nullptr;
    if (textPage && !textPage->built && document_ && !textPage->linkList) {
        // Links come with the page's annotations; a page whose annotations do not load has none.
        try {
            // The text page only borrows the annotation list, so the loaded page must outlive its
            // use.
            if (CPdfPage* loaded = document_->LoadPageWithResources(page->pageNumber, false))
                textPage->linkList = loaded->annotList.get();
        } catch (const std::exception&) {
            textPage->linkList = nullptr;
        }
    }
    CPageRenderer::FinishPageText();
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
            // PreparePage empties the gathered glyphs only while textBuilt is 0, so the flag goes
            // back together with the text page.
            source_.ReleaseTextPage(node.pageNumber);
            page->textBuilt = 0;
        }
        CTextPage* textPage = source_.TextPage(node.pageNumber);
        if (!textPage)
            continue;
        if (!textPage->built) {
            // Page sizes are unrotated points: at 22.5 twips per pixel, 612 by 792 becomes 544 by
            // 704 pixels, swapped for a sideways page.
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
    for (int32_t k = 1; k <= std::min<int32_t>(10, document_->pageCount); ++k) {
        ProcessPages({{true, k}}, false);
        if (CTextPage* textPage = source_.TextPage(k); textPage && textPage->classification == 1)
            ++textOnly;
    }
    const int32_t m = std::min<int32_t>(10, document_->pageCount);
    // Three text-only pages of ten make 0.3 and set no mark; two do.
    if (m > 0 && static_cast<double>(textOnly) / m < 0.3)
        document_->mostlyNonText = true;
}

} // namespace glean
