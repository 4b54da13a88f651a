// Fuzzes the object parser on raw object text, and the writer on what it parses.
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/objects/PdfLexer.h"
#include "htmlengine/reader/objects/PdfObjectWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    glean::CMemoryByteSource source(data, static_cast<int32_t>(size));
    glean::CPdfLexer lexer(&source, 64);
    glean::CPdfObject object;
    std::string text;
    try {
        for (int i = 0; i < 10000 && lexer.ParseObject(&object, true, false); ++i) {
            text.clear();
            glean::WritePdfObject(object, text);
        }
    } catch (const glean::C_PDF_Exception&) {
        // A dictionary key that is not a name damages that object.
    } catch (const glean::FatalInternalError&) {
    }
    return 0;
}
