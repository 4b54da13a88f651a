// The zones of every page as records: the analysed zones (or those the document stores), and
// the positioned text boxes.
#include "engine/api/ConversionArguments.h"
#include "engine/api/PageDrivers.h"
#include "engine/api/ZoneRecords.h"
#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/InstalledFontTable.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "engine/rtf/zones/PageZones.h"
#include "engine/rtf/zones/StoredZones.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace tideconv {

int CollectDocumentZones(CosDocRef document, const PageRange& range, const CPIMONITOR* monitor, void* monitorData,
                         const ConversionSettings& settings, const CPIPRODUCTINFO& info,
                         std::vector<CPIZONE>& records)
{
    int result = CPI_OK;
    const std::string dataFolder = Utf8Text(info.dataFolder, std::size(info.dataFolder));
    const std::u16string rasterFolder = WideText(info.rasterFolder, std::size(info.rasterFolder));
    const InstalledFontTable installed;
    PdfConverter converter;
    std::vector<std::string> messages;
    for (int p = range.first; p <= range.last && result == CPI_OK; ++p) {
        result = AskMonitor(monitor, monitorData, p + 1, range.pageCount);
        if (result != CPI_OK)
            break;
        messages.clear();
        const std::unique_ptr<CEDOCDocument> loaded =
            converter.LoadPage(document, p, settings, dataFolder, &messages, rasterFolder, &installed);
        if (!loaded || loaded->pages.IsEmpty()) {
            result = CPI_ERR_PDF;
            break;
        }
        CEDOCPage& page = *static_cast<CEDOCPage*>(loaded->pages.GetHead());
        const bool rightToLeft = IsRightToLeftDominant(page.phrases);
        PageZones pageZones;
        if (settings.flags & kConvStoredZones) {
            CosObjRef pageObject;
            CosDocGetPage(pageObject, document, p);
            result = LoadPrivateAnnotationZones(pageObject, pageZones, rightToLeft, page);
            if (result != CPI_OK)
                break;
        }
        result = DetectPageZones(page, settings, rightToLeft, 1, pageZones);
        if (result != CPI_OK)
            break;
        AppendSegmentZoneRecords(pageZones.groups, records, p);
        AppendObjectZoneRecords(pageZones.positioned, records, p);
    }
    return result;
}

int CollectPageZones(const char16_t* pdfPath, const CPIMONITOR* monitor, void* monitorData, int first, int last,
                     const char* password, const CPIRTFOPTIONS& options, const CPIPRODUCTINFO& info,
                     CPIZONE** zones, int* count)
{
    if (!zones || !count)
        return CPI_ERR_RANGE;
    *zones = nullptr;
    *count = 0;
    ConversionSettings settings;
    int result = ApplyConversionOptions(settings, options);
    if (result != CPI_OK)
        return result;
    CosDocRef document;
    PageRange range;
    result = OpenForConversion(pdfPath, password, first, last, document, range);
    if (result != CPI_OK)
        return result;
    std::vector<CPIZONE> records;
    result = CollectDocumentZones(document, range, monitor, monitorData, settings, info, records);
    if (result != CPI_OK || records.empty())
        return result;
    auto* array = static_cast<CPIZONE*>(std::malloc(records.size() * sizeof(CPIZONE)));
    if (!array)
        return CPI_ERR_UNKNOWN;
    std::memcpy(array, records.data(), records.size() * sizeof(CPIZONE));
    *zones = array;
    *count = static_cast<int>(records.size());
    return result;
}

} // namespace tideconv
