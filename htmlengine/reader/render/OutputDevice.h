#pragma once
// The renderer as a conversion uses it: ProcessPages draws the pages whose text page is still
// empty, so that the first drawing fills it with the page's glyphs, pictures and links. The
// render source keeps the text pages, one per page number; the writers read them through
// TextPage(). Throws what drawing and page loading throw.
#include "htmlengine/reader/render/PageRenderer.h"
#include "htmlengine/reader/text/TextPage.h"

#include <vector>

namespace glean {

class CConvDocument;

class COutputDevice : public CPageRenderer {
public:
    // `document` gives the page links and the page count; it may be null.
    COutputDevice(CRenderSource& source, CConvDocument* document);
    ~COutputDevice() override;

    // The text page of page n, made empty on first use; null when the source keeps none.
    CTextPage* TextPage(int32_t pageNumber);

    struct PageNode {
        bool draw = true;
        int32_t pageNumber = 0;
    };
    // Draws (without a picture) each flagged page whose text page is not built yet; with
    // `freshText` every page of the list gets a new text page and is drawn again. True when no
    // drawn page holds text items (every classification is 2).
    bool ProcessPages(const std::vector<PageNode>& pages, bool freshText);
    // Sets the document's mostly-non-text mark when fewer than 30 % of its first ten pages hold
    // only text items.
    void MarkMostlyNonText();

    double resolution = 64.0;
    double twipsPerPixel = 22.5;

protected:
    void FinishPageText() override;

private:
    CRenderSource& source_;
    CConvDocument* document_;
};

} // namespace glean
