#pragma once
// A document as the engine sees it: the open file, its catalog, page tree, resource caches
// and font list. Open() answers null when the file cannot be read and throws
// C_PDF_Exception for a file damaged beyond use (2 without a readable catalog).
#include "htmlengine/reader/fonts/FontList.h"
#include "htmlengine/reader/pages/PageTree.h"
#include "htmlengine/reader/pages/ResourceCaches.h"
#include "htmlengine/reader/streams/PdfDocument.h"

#include <array>
#include <memory>
#include <string>

namespace glean {

class CDocumentBase {
public:
    virtual ~CDocumentBase() = default;

    // The font-list id of a run of `font`.
    int AddFontEntry(char16_t firstChar, const CPdfFont& font, double size, uint32_t colour)
    {
        return fonts.FindOrAdd(font, colour, size, firstChar);
    }

    int32_t pageCount = 0;
    int32_t documentKind = 0;
    bool mostlyNonText = false;
    bool hasTextFields = false;
    uint8_t dateOrder = 2;
    uint8_t yearDigits = 0;
    CFontList fonts;
    // The column template of a conversion template: two horizontal lines (points) and up to
    // kMaxColumns column positions (points, ascending) with a type each.
    static constexpr int32_t kMaxColumns = 150;
    bool templateLoaded = false;
    std::string templatePath;
    int32_t yhLine[2] = {12, 12};
    int32_t columnCount = -1; // -1: no columns yet
    std::array<int32_t, kMaxColumns> columnPositions{};
    std::array<std::string, kMaxColumns> columnTypes{};
    std::array<int32_t, kMaxColumns> columnCounters{};
};

struct CPdfAcroForm {
    std::unique_ptr<CPdfObject> dict;           // null without an AcroForm
    std::unique_ptr<CPdfAnnotList> fieldList;   // null without Fields
};

struct CPdfCatalog {
    std::unique_ptr<CPdfObject> dict;
    const CPdfObject* pages = nullptr;
    const CPdfObject* acroForm = nullptr;
};

class CConvDocument : public CDocumentBase {
public:
    static std::unique_ptr<CConvDocument> Open(const std::string& path, const CConversionContext& conversion,
                                               CInstalledFonts& installed);
    static std::unique_ptr<CConvDocument> OpenMemory(const void* data, std::size_t size,
                                                     const CConversionContext& conversion, CInstalledFonts& installed);

    // Page n; when the tree has none, the page count becomes n - 1.
    CPdfPage* LoadPage(int32_t n, bool parse);
    CPdfPage* LoadPageWithResources(int32_t n, bool parse);
    bool PurgeCaches(bool force) { return caches_->Purge(force); }

    CPdfDocument& File() { return *file_; }
    CXrefContext& Context() { return file_->Context(); }
    CPdfCatalog& Catalog() { return catalog_; }
    CPdfAcroForm& AcroForm() { return acroForm_; }
    CPageTree& PageTree() { return *pageTree_; }
    CResourceCaches& Caches() { return *caches_; }

private:
    CConvDocument() { documentKind = 1; }
    void Load(CInstalledFonts& installed);
    CPdfPage* Load(int32_t n, bool parse, bool resources);

    std::unique_ptr<CPdfDocument> file_;
    CPdfCatalog catalog_;
    CPdfAcroForm acroForm_;
    std::unique_ptr<CResourceCaches> caches_;
    std::unique_ptr<CPageTree> pageTree_;
};

} // namespace glean
