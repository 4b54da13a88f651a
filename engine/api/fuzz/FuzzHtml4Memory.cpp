// Fuzzes the HTML 4 conversion of a PDF held in memory through its export: the first pages with
// dynamic tables and semantic lists, then as plain elements with PNG pictures. The export turns
// every failure into a result code; the result, when there is one, must be released whole.
#include "engine/page/fuzz/FuzzPageFailure.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "tideconvlib.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Enough for a page that leans on its neighbours' resources, few enough to stay fast.
constexpr int kHtmlFuzzPages = 3;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    int pages = 0;
    try {
        CosMemorySource source;
        source.data = reinterpret_cast<const char*>(data);
        source.size = static_cast<int>(size);
        CosDocRef doc(new CosDocContext(new CosDoc(source, "\0")));
        pages = CosDocGetPageCount(doc);
    } catch (...) {
        SwallowPageFailure();
    }
    // A document the reader refuses still goes through the export, which must answer with a code.
    const int last = pages > 0 ? std::min(pages, kHtmlFuzzPages) - 1 : 0;
    CPIPRODUCTINFO info{};
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    for (const uint32_t flags : {0x1u | 0x2u | 0x20u, 0x1u | 0x4u | 0x10u | 0x20u}) {
        CPIHTML4OPTIONS options{};
        options.cbSize = CPI_HTML4OPTIONS_SIZE;
        options.flags = flags;
        options.jpegQuality = 50;
        options.resolution = 24;
        HtmlMemoryResult* result = nullptr;
        const int code = CPIConvertHTML4Mem3(data, static_cast<int>(size), nullptr, nullptr, 0, last, nullptr,
                                             &options, &info, &result);
        if ((code == CPI_OK || code == CPI_OK_WITH_WARNING) != (result != nullptr))
            std::abort();
        if (result && result->html && std::strstr(result->html, "</HTML>\r\n") == nullptr)
            std::abort();
        CPIReleaseHtmlStruct(result);
        if (pages <= 0)
            break;
    }
    return 0;
}
