#pragma once
// An open PDF file: the byte source, the lexer over it, the trailer, the cross-reference
// table, the fetch context and, for an encrypted file, the security handler. The document
// alone owns them. Open() answers null when the file cannot be read (or is 2 GiB or more);
// it throws C_PDF_Exception when the file is damaged beyond use or its encryption refuses it.
#include "htmlengine/reader/objects/ByteSource.h"
#include "htmlengine/reader/objects/ConversionContext.h"
#include "htmlengine/reader/objects/PdfLexer.h"
#include "htmlengine/reader/objects/PdfTrailer.h"
#include "htmlengine/reader/objects/XrefContext.h"
#include "htmlengine/reader/objects/XrefTable.h"
#include "htmlengine/reader/streams/StandardSecurityHandler.h"
#include "htmlengine/reader/streams/StreamPipeline.h"

#include <memory>
#include <string>

namespace glean {

class CPdfDocument {
public:
    static std::unique_ptr<CPdfDocument> Open(const std::string& path, const CConversionContext& conversion);
    // The bytes must outlive the document.
    static std::unique_ptr<CPdfDocument> OpenMemory(const void* data, std::size_t size,
                                                    const CConversionContext& conversion);

    CXrefContext& Context() { return *context_; }
    CXrefTable& Table() { return *table_; }
    CPdfTrailer& Trailer() { return *trailer_; }
    bool Encrypted() const { return securityHandler_ != nullptr; }
    const CConversionContext& Conversion() const { return conversion_; }

private:
    explicit CPdfDocument(const CConversionContext& conversion) : conversion_(conversion) {}
    void Load();

    const CConversionContext& conversion_;
    std::unique_ptr<CByteSource> source_;
    std::unique_ptr<CPdfLexer> lexer_;
    std::unique_ptr<CPdfTrailer> trailer_;
    CStreamPipeline pipeline_;
    std::unique_ptr<CXrefTable> table_;
    std::unique_ptr<CXrefContext> context_;
    std::unique_ptr<CStandardSecurityHandler> securityHandler_;
};

} // namespace glean
