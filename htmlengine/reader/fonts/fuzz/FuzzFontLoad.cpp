// Opens a document from memory and loads every dictionary that has a /Subtype as a font,
// then asks each record for the widths and text of every byte code.
#include "htmlengine/reader/fonts/PdfFont.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/streams/PdfDocument.h"

#include <cstddef>
#include <cstdint>

// Loads fonts by reference, the way a resource entry names them, so the cache's lookup by object
// identity is exercised too. Inputs above 1 MiB are skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    // Built from an empty face list, so results do not depend on the fonts of the machine and one
    // object can serve all runs.
    static glean::CInstalledFonts installed(std::vector<platform::InstalledFace>{});
    glean::CConversionContext conversion;
    conversion.limits.maxDecodedSize = 1 << 22;
    conversion.limits.maxNesting = 64;
    try {
        auto document = glean::CPdfDocument::OpenMemory(data, size, conversion);
        // Declared after the document, so it is destroyed first; it is built on the document's
        // context.
        glean::CFontCache cache(document->Context(), installed);
        for (const glean::CXrefEntry& entry : document->Table().Entries()) {
            try {
                glean::CPdfObject object;
                document->Context().FetchObject(&object, entry.number, entry.generation);
                if (object.type != glean::kPdfDictionary || !glean::DictLookup(&object, "Subtype")) continue;
                glean::CPdfObject reference;
                reference.type = glean::kPdfReference;
                reference.objNum = entry.number;
                reference.genNum = entry.generation;
                glean::CPdfFont* font = cache.LoadFont(&reference);
                if (!font) continue;
                char16_t units[glean::kCMapUnitBufferSize];
                for (int c = 0; c < 256; ++c) {
                    // Two equal bytes let a font read either a one-byte or a two-byte code without
                    // running past the buffer.
                    uint8_t code[2] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c)};
                    int32_t consumed = 0, count = 0;
                    font->GetGlyphWidth(code, 2, &consumed, true);
                    font->CodeToUnicode(code, 2, &consumed, units, &count);
                }
            } catch (const glean::C_PDF_Exception&) {
            }
        }
    } catch (const glean::C_PDF_Exception&) {
    } catch (const glean::FatalInternalError&) {
    }
    return 0;
}
