/*
 * Opens a PDF from a path or from memory and builds the chain of readers over it. Both ways set
 * the byte source first and then share Load, where each part receives raw pointers to those built
 * before it. The conversion context is held by reference and must outlive the document.
 */
#include "htmlengine/reader/streams/PdfDocument.h"

#include <climits>

namespace glean {

std::unique_ptr<CPdfDocument> CPdfDocument::Open(const std::string& path, const CConversionContext& conversion)
{
    auto reader = std::make_unique<CPdfFileReader>(path);
    if (reader->size < 0) return nullptr;
    std::unique_ptr<CPdfDocument> document(new CPdfDocument(conversion));
    document->source_ = std::move(reader);
    document->Load();
    return document;
}

std::unique_ptr<CPdfDocument> CPdfDocument::OpenMemory(const void* data, std::size_t size,
                                                       const CConversionContext& conversion)
{
    // Sizes are held as int32_t, so larger data is refused before the cast.
    if (size > std::size_t(INT32_MAX)) return nullptr;
    std::unique_ptr<CPdfDocument> document(new CPdfDocument(conversion));
    document->source_ = std::make_unique<CMemoryByteSource>(data, static_cast<int32_t>(size));
    document->Load();
    return document;
}

void CPdfDocument::Load()
{
    lexer_ = std::make_unique<CPdfLexer>(source_.get(), conversion_.limits.maxNesting);
    trailer_ = std::make_unique<CPdfTrailer>(lexer_.get());
    table_ = std::make_unique<CXrefTable>(trailer_.get(), &pipeline_, conversion_);
    context_ = std::make_unique<CXrefContext>(table_.get(), lexer_.get(), &pipeline_, conversion_);
    if (trailer_->Encrypt) {
        trailer_->encrypted = true;
        securityHandler_ = std::make_unique<CStandardSecurityHandler>(trailer_.get(), trailer_->Encrypt, context_.get(),
                                                                      conversion_.viewer);
        // Attached only after construction, so the objects that the constructor resolves are read
        // without this handler.
        context_->securityHandler = securityHandler_.get();
    }
}

} // namespace glean
