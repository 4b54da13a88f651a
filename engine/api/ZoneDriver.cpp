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

// For each page the stored zones are read first, then the analysis runs on the same PageZones, and
// the result is appended as records: the page's segment zones, then its text boxes. Records of
// earlier pages stay in `records` when a later page ends the loop. No warning flag is passed to
// the page loop, so content that did not decode does not change the result.
int CollectDocumentZones(CosDocRef document, const PageRange& range, const CPIMONITOR* monitor, void* monitorData,
                         const ConversionSettings& settings, const CPIPRODUCTINFO& info,
                         std::vector<CPIZONE>& records)
{
    return ForEachLoadedPage(document, range, monitor, monitorData, settings, info, [&](int p, CEDOCPage& page) {
        const bool rightToLeft = IsRightToLeftDominant(page.phrases);
        PageZones pageZones;
        const int stored = LoadStoredZonesIfAsked(document, p, page, settings, rightToLeft, pageZones);
        if (stored != CPI_OK)
            return stored;
        // A stored text box comes back as it was stored: the analysis grows it to the text it
        // holds and adds the box's paragraphs to the same list.
        std::vector<CPIZONE> storedBoxes;
        // Must run before DetectPageZones, which changes the positioned list.
        AppendObjectZoneRecords(pageZones.positioned, storedBoxes, p);
        const int detected = DetectPageZones(page, settings, rightToLeft, 1, pageZones);
        if (detected != CPI_OK)
            return detected;
        AppendSegmentZoneRecords(pageZones.groups, records, p);
        // With stored zones the snapshot taken before the analysis goes out; otherwise the boxes
        // as they stand after it.
        if (pageZones.stored)
            records.insert(records.end(), storedBoxes.begin(), storedBoxes.end());
        else
            AppendObjectZoneRecords(pageZones.positioned, records, p);
        return CPI_OK;
    });
}

int CollectPageZones(const char16_t* pdfPath, const CPIMONITOR* monitor, void* monitorData, int first, int last,
                     const char* password, const CPIRTFOPTIONS& options, const CPIPRODUCTINFO& info,
                     CPIZONE** zones, int* count)
{
    // Both outputs are cleared before anything else can fail, so every later return leaves them
    // either empty or filled together.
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
    // A stop hands over no zones, not even those of finished pages, unlike the text and RTF
    // drivers. A document without zones returns CPI_OK with NULL and 0, so callers must check the
    // count as well as the result.
    if (result != CPI_OK || records.empty())
        return result;
    // The vector dies with this call, so the records move to a block of their own: three take 3 *
    // 28 = 84 bytes. If the allocation fails, the outputs are still NULL and 0.
    auto* array = static_cast<CPIZONE*>(std::malloc(records.size() * sizeof(CPIZONE)));
    if (!array)
        return CPI_ERR_UNKNOWN;
    // A plain byte copy is enough, as the records hold numbers and no pointers.
    std::memcpy(array, records.data(), records.size() * sizeof(CPIZONE));
    *zones = array;
    *count = static_cast<int>(records.size());
    return result;
}

} // namespace tideconv
