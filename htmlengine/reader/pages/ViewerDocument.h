#pragma once
// A document opened the way a viewer opens it: with a password tried as the user and then as
// the owner password, AES-128 crypt filters accepted and the print and change permissions not
// asked. The object owns its conversion context (a copy of the caller's, with the viewer switch
// on) and the document read under it. Open never throws; the page queries throw nothing either.
// The installed-font table is borrowed: it must outlive the object, and opening or counting
// pages never reads it, so it may still be empty then.
#include "htmlengine/reader/fonts/InstalledFonts.h"
#include "htmlengine/reader/objects/ConversionContext.h"
#include "htmlengine/reader/pages/Document.h"

#include <cstdint>
#include <memory>
#include <string>

namespace glean {

enum ViewerOpenResult : int {
    kViewerOpened = 1,
    kViewerPassword = -1,   // a password is needed, or the one given opens nothing
    kViewerUnreadable = -2, // not readable, damaged beyond use, or an encryption not supported
};

class CViewerDocument {
public:
    // `base` gives the limits and decoders; `password` is UTF-8 bytes as typed (may be empty).
    static ViewerOpenResult Open(const std::string& path, const std::string& password,
                                 const CConversionContext& base, CInstalledFonts& installed,
                                 std::unique_ptr<CViewerDocument>& opened);

    int32_t PageCount() const { return document_->pageCount; }
    // Page `page` (from 1) in whole points as shown, after its rotation; false when the page
    // does not load.
    bool PageSize(int32_t page, int32_t& width, int32_t& height);

    CConvDocument& Document() { return *document_; }
    CConversionContext& Conversion() { return conversion_; }

private:
    CViewerDocument() = default;

    CConversionContext conversion_; // before the document, which keeps a reference to it
    std::unique_ptr<CConvDocument> document_;
};

} // namespace glean
