// Fuzzes the table, text, zone and RTF drivers on a document opened from memory: its first
// pages go through the CSV writer, then the text writer, the zone collection and the RTF writer
// (with outline and page bookmarks and the header band), with and without the zones the
// document stores.
#include "engine/api/PageDrivers.h"
#include "engine/page/fuzz/FuzzPageFailure.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/loader/ConversionSettings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
        const int pages = CosDocGetPageCount(doc);
        if (pages <= 0)
            return 0;
        const tideconv::PageRange range{0, std::min(pages, kMaxPages) - 1, pages};
        CPIPRODUCTINFO info{};
        info.cbSize = CPI_PRODUCTINFO_SIZE;
        try {
            std::string text;
            tideconv::WriteDocumentTablesCsv(doc, range, nullptr, nullptr, info, text);
        } catch (...) {
            SwallowPageFailure();
        }
        for (const bool stored : {false, true}) {
            try {
                ConversionSettings settings;
                if (stored)
                    settings.flags |= kConvStoredZones;
                std::vector<CPIZONE> records;
                tideconv::CollectDocumentZones(doc, range, nullptr, nullptr, settings, info, records);
            } catch (...) {
                SwallowPageFailure();
            }
            try {
                ConversionSettings settings;
                if (stored)
                    settings.flags |= kConvStoredZones;
                std::string text;
                tideconv::WriteDocumentText(doc, range, nullptr, nullptr, settings, nullptr, true, info, text);
            } catch (...) {
                SwallowPageFailure();
            }
            try {
                ConversionSettings settings;
                settings.flags |= kConvPageBookmarks | kConvHeaderBand;
                if (stored)
                    settings.flags |= kConvStoredZones;
                std::string body;
                tideconv::RtfDocumentParts parts;
                tideconv::WriteDocumentRtf(doc, range, nullptr, nullptr, settings, nullptr, true, info,
                                           [&](std::string_view page) {
                                               body += page;
                                               return true;
                                           },
                                           parts);
            } catch (...) {
                SwallowPageFailure();
            }
        }
    } catch (...) {
        SwallowPageFailure();
    }
    return 0;
}
