#pragma once
// The renderer as a conversion uses it: the first drawing of each page also fills that page's
// text page with its glyphs and pictures, and ProcessPages draws the pages whose text is still
// missing. The device owns the text pages, one per page number, until it goes; the writers
// read them through TextPage(). Throws what drawing and page loading throw.
#include "htmlengine/reader/render/PageRenderer.h"
#include "htmlengine/reader/text/TextPage.h"

#include <map>
#include <memory>
#include <vector>

namespace glean {

class CConvDocument;

class COutputDevice : public CPageRenderer {
public:
    // `document` names the font-list entries of the glyphs and the page links; it may be null.
    COutputDevice(CRenderSource& source, CConvDocument* document, const CTextOptions& options = CTextOptions());
    ~COutputDevice() override;

    // The text page of page n, made empty on first use.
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
    // The text page that the page being drawn fills, or null when it is built already.
    CTextPage* FillingTextPage();

    CRenderSource& source_;
    CConvDocument* document_;
    CTextOptions options_;
    std::map<int32_t, std::unique_ptr<CTextPage>> textPages_;
};

} // namespace glean
