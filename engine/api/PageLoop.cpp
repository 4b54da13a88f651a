// The page loop the drivers share: ask the monitor, load the page, hand it on.
#include "engine/api/ConversionArguments.h"
#include "engine/api/PageDrivers.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/InstalledFontTable.h"
#include "engine/rtf/loader/PdfConverter.h"

#include <iterator>
#include <memory>

namespace tideconv {

namespace {

// What the layout answers for a stored list zone that yields no list.
constexpr int kGivenListZoneWithoutList = 34;

} // namespace

int ForEachLoadedPage(CosDocRef document, const PageRange& range, const CPIMONITOR* monitor, void* monitorData,
                      const ConversionSettings& settings, const CPIPRODUCTINFO& info,
                      const std::function<int(int, CEDOCPage&)>& perPage, bool* warned)
{
    const std::string dataFolder = Utf8Text(info.dataFolder, std::size(info.dataFolder));
    const std::u16string rasterFolder = WideText(info.rasterFolder, std::size(info.rasterFolder));
    const InstalledFontTable installed;
    PdfConverter converter;
    std::vector<std::string> messages;
    int result = CPI_OK;
    for (int p = range.first; p <= range.last && result == CPI_OK; ++p) {
        result = AskMonitor(monitor, monitorData, p + 1, range.pageCount);
        if (result != CPI_OK)
            break;
        messages.clear();
        const std::unique_ptr<CEDOCDocument> loaded =
            converter.LoadPage(document, p, settings, dataFolder, &messages, rasterFolder, &installed);
        if (warned)
            *warned = converter.jbig2Failed || converter.anyPageWarning;
        if (!loaded || loaded->pages.IsEmpty())
            return CPI_ERR_PDF;
        result = perPage(p, *static_cast<CEDOCPage*>(loaded->pages.GetHead()));
        // The layout refuses a stored list zone whose text makes no list with a code of its
        // own; to a caller that is a malformed stored zone.
        if (result == kGivenListZoneWithoutList)
            result = CPI_ERR_STORED_ZONE_INVALID;
    }
    return result;
}

} // namespace tideconv
