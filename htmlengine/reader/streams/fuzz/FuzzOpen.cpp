// Opens a document from memory, reads every object it lists and decodes every stream; an
// encrypted one again as a viewer opens it.
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/streams/PdfDocument.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void Walk(const uint8_t* data, size_t size, const glean::CViewerOpen& viewer)
{
    // Each walk has its own context, so the second open starts with nothing left from the first;
    // the low limits keep memory use and nesting depth small.
    glean::CConversionContext conversion;
    conversion.limits.maxDecodedSize = 1 << 22;
    conversion.limits.maxNesting = 64;
    conversion.viewer = viewer;
    try {
        auto document = glean::CPdfDocument::OpenMemory(data, size, conversion);
        for (const glean::CXrefEntry& entry : document->Table().Entries()) {
            // Caught per object, so that a damaged one is passed over and the rest are still read.
            // The outer handlers end the walk; exceptions of other types escape and stop the
            // fuzzer.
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    Walk(data, size, glean::CViewerOpen());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A plain byte search decides on the second walk, so the word inside a string or a comment
    // sets it off too.
    if (bytes.find("/Encrypt") != std::string_view::npos) Walk(data, size, glean::CViewerOpen{true, ""});
    return 0;
}
