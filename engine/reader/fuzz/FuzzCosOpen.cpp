// Fuzzes opening a document from a memory block and reading every object and page.
#include "engine/reader/CosDoc.h"
#include "engine/reader/fuzz/FuzzFailure.h"
#include "engine/reader/CosInterface.h"
#include "engine/reader/CosStream.h"

#include <cstddef>
#include <cstdint>
#include <exception>

// Opens the input as a document, then walks the object table and after it the pages. Failures are
// caught per object and per page, so later ones are still visited; a failure while opening or
// counting pages reaches the outer handler and ends the walk. SwallowReaderFailure aborts on
// internal failures at either level.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CosMemorySource source;
    source.data = reinterpret_cast<const char*>(data);
    source.size = static_cast<int>(size);
    try {
        auto* reader = new CosDoc(source, "\0");
        CosDocRef doc(new CosDocContext(reader));
        for (int i = 0; i < reader->GetTableSize(); ++i) {
            try {
                CosObjOwner object = reader->GetObject(i);
                // Asking a stream for its decoded size is what exercises its filters here; other
                // objects are only loaded.
                if (auto* stream = CosAs<CosStream>(object))
                    stream->GetDecodedSize();
            } catch (...) {
                SwallowReaderFailure();
            }
        }
        for (int i = 0; i < CosDocGetPageCount(doc); ++i) {
            // One damaged page spoils only itself.
            try {
                CosObjRef page, contents;
                CosDocGetPage(page, doc, i);
                CosDictGet(contents, page, "Contents");
                int length = 0;
                CosGetStreamData(contents, &length);
            } catch (...) {
                SwallowReaderFailure();
            }
        }
    } catch (...) {
        SwallowReaderFailure();
    }
    return 0;
}
