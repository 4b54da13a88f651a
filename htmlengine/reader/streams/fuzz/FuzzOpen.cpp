// Opens a document from memory, reads every object it lists and decodes every stream.
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/streams/PdfDocument.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    glean::CConversionContext conversion;
    conversion.limits.maxDecodedSize = 1 << 22;
    conversion.limits.maxNesting = 64;
    try {
        auto document = glean::CPdfDocument::OpenMemory(data, size, conversion);
        for (const glean::CXrefEntry& entry : document->Table().Entries()) {
            try {
                glean::CPdfObject object;
                document->Context().FetchObject(&object, entry.number, entry.generation);
                if (object.type == glean::kPdfStream) {
                    std::vector<uint8_t> decoded;
                    glean::DecodeStream(decoded, &object, document->Context(), false);
                }
            } catch (const glean::C_PDF_Exception&) {
            }
        }
    } catch (const glean::C_PDF_Exception&) {
    } catch (const glean::FatalInternalError&) {
    }
    return 0;
}
