// Fuzzes the layout analyser end to end: the input is a whole PDF file; its first pages are
// extracted with the per-page loader's options and each extraction goes through one of the
// page analysis entry points (full, given zones, HTML, tables), so every page meets all four.
#include "engine/layout/tests/kit/EveryEntryPoint.h"
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/fuzz/FuzzPageFailure.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Enough for a page that leans on its neighbours' resources, few enough to stay fast.
constexpr int kMaxPages = 3;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    try {
        CosMemorySource source;
        source.data = reinterpret_cast<const char*>(data);
        source.size = static_cast<int>(size);
        CosDocRef doc(new CosDocContext(new CosDoc(source, "\0")));
        CosObjRef catalog;
        CosDocGetRoot(catalog, doc);
        const int pages = std::min(CosDocGetPageCount(doc), kMaxPages);
        for (int index = 0; index < pages; ++index)
            for (layout_test::EntryPoint entry : layout_test::kEveryEntryPoint) {
                try {
                    CosObjRef page;
                    CosDocGetPage(page, doc, index);
                    CEDOCDocument document;
                    int status = 0;
                    ExtractPage(page, catalog, &document, PerPageLoaderOptions(), "", 50000, &status, nullptr);
                    for (ListPosition p = document.pages.GetHeadPosition(); p;)
                        layout_test::RunEntryPoint(*static_cast<CEDOCPage*>(document.pages.GetNext(p)), entry);
                } catch (...) {
                    SwallowPageFailure();
                }
            }
    } catch (...) {
        SwallowPageFailure();
    }
    return 0;
}
