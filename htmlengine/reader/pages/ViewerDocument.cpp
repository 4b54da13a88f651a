#include "htmlengine/reader/pages/ViewerDocument.h"

#include "htmlengine/reader/objects/PdfErrors.h"

#include <algorithm>

namespace glean {

ViewerOpenResult CViewerDocument::Open(const std::string& path, const std::string& password,
                                       const CConversionContext& base, CInstalledFonts& installed,
                                       std::unique_ptr<CViewerDocument>& opened)
{
    opened.reset();
    try {
        std::unique_ptr<CViewerDocument> viewer(new CViewerDocument);
        viewer->conversion_ = base;
        viewer->conversion_.viewer.enabled = true;
        viewer->conversion_.viewer.password = password;
        viewer->document_ = CConvDocument::Open(path, viewer->conversion_, installed);
        // The handler has its key: the password need not stay in memory for the document's life.
        std::string& kept = viewer->conversion_.viewer.password;
        std::fill(kept.begin(), kept.end(), '\0');
        kept.clear();
        if (!viewer->document_) return kViewerUnreadable;
        opened = std::move(viewer);
        return kViewerOpened;
    } catch (const C_PDF_Exception& e) {
        // 3 is the security handler's "this password opens nothing"; 4 an encryption it does
        // not read, the rest damage.
        return e.code == 3 ? kViewerPassword : kViewerUnreadable;
    } catch (...) {
        return kViewerUnreadable;
    }
}

bool CViewerDocument::PageSize(int32_t page, int32_t& width, int32_t& height)
{
    if (page < 1 || page > document_->pageCount) return false;
    try {
        CPdfPage* loaded = document_->LoadPage(page, false);
        if (!loaded) return false;
        const bool sideways = loaded->rotation == 90 || loaded->rotation == 270;
        width = sideways ? loaded->height : loaded->width;
        height = sideways ? loaded->width : loaded->height;
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace glean
