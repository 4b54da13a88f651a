#pragma once
// A document built by a test, opened from memory with no installed fonts; the bytes live as
// long as the document reads them.
#include "htmlengine/reader/pages/Document.h"

#include "testsupport/PdfBuilder.h"

#include <memory>
#include <string>
#include <vector>

namespace glean::testing {

struct OpenedDocument {
    std::string bytes;
    CConversionContext conversion;
    CInstalledFonts installed{std::vector<platform::InstalledFace>{}};
    std::unique_ptr<CConvDocument> document;

    explicit OpenedDocument(const testsupport::PdfBuilder& pdf, std::size_t maxDecodedSize = 0) : bytes(pdf.Build())
    {
        if (maxDecodedSize) conversion.limits.maxDecodedSize = maxDecodedSize;
        document = CConvDocument::OpenMemory(bytes.data(), bytes.size(), conversion, installed);
    }
};

} // namespace glean::testing
