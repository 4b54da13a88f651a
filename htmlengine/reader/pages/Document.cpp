/*
 * Opens a document from a path or from memory and builds the working parts on top of the file:
 * catalog, resource caches, page tree and form fields. Both ways in return null if the file layer
 * does, and otherwise run the same Load, which may throw. Later page requests go through the other
 * Load, which also corrects the page count when a page turns out to be missing.
 */
#include "htmlengine/reader/pages/Document.h"

#include "htmlengine/reader/objects/PdfErrors.h"

namespace glean {

std::unique_ptr<CConvDocument> CConvDocument::Open(const std::string& path, const CConversionContext& conversion,
                                                   CInstalledFonts& installed)
{
    auto file = CPdfDocument::Open(path, conversion);
    if (!file) return nullptr;
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<CConvDocument> document(new CConvDocument);
    document->file_ = std::move(file);
    document->Load(installed);
    return document;
}

std::unique_ptr<CConvDocument> CConvDocument::OpenMemory(const void* data, std::size_t size,
                                                         const CConversionContext& conversion,
                                                         CInstalledFonts& installed)
{
    auto file = CPdfDocument::OpenMemory(data, size, conversion);
    if (!file) return nullptr;
    std::unique_ptr<CConvDocument> document(new CConvDocument);
    document->file_ = std::move(file);
    document->Load(installed);
    return document;
}

void CConvDocument::Load(CInstalledFonts& installed)
{
    const CPdfObject* root = file_->Trailer().Root;
    if (!root) throw C_PDF_Exception(2);
    try {
        // Any C_PDF_Exception raised here becomes code 2, so callers see one code for a catalog
        // that is absent or cannot be read.
        catalog_.dict = Context().Resolve(root);
    } catch (const C_PDF_Exception&) {
        throw C_PDF_Exception(2);
    }
    // Both pointers lead into the dictionary held by catalog_.dict, so they hold only as long as
    // it is not replaced. A missing entry leaves null.
    catalog_.pages = DictLookup(catalog_.dict.get(), "Pages");
    catalog_.acroForm = DictLookup(catalog_.dict.get(), "AcroForm");
    caches_ = std::make_unique<CResourceCaches>(Context(), installed);
    // The tree and the caches refer to each other. The caches must exist first because the tree
    // takes their pointer, and the link back is set right after.
    pageTree_ = std::make_unique<CPageTree>(catalog_.pages, Context(), caches_.get(), this);
    caches_->pageTree = pageTree_.get();
    pageCount = pageTree_->PageCount();
    if (catalog_.acroForm) {
        // A damaged form leaves the document without fields.
        try {
            // The list receives this document so that it can set hasTextFields while it reads. It
            // deals with damage in a single field itself; the catch here is for the form or its
            // Fields failing to resolve.
            acroForm_.dict = Context().Resolve(catalog_.acroForm);
            if (const CPdfObject* fields = DictLookup(acroForm_.dict.get(), "Fields"))
                acroForm_.fieldList = std::make_unique<CPdfAnnotList>(this, fields, Context(), true);
        } catch (const C_PDF_Exception&) {
            acroForm_.fieldList.reset();
        }
    }
}

CPdfPage* CConvDocument::Load(int32_t n, bool parse, bool resources)
{
    CPdfPage* page = pageTree_->LoadPage(n, parse, resources);
    // If page 8 is asked for and not found, the count becomes 7. Page 0 is left out, since it
    // would set the count to -1.
    if (n != 0 && !page) pageCount = n - 1;
    return page;
}

CPdfPage* CConvDocument::LoadPage(int32_t n, bool parse)
{
    return Load(n, parse, false);
}

CPdfPage* CConvDocument::LoadPageWithResources(int32_t n, bool parse)
{
    return Load(n, parse, true);
}

} // namespace glean
