#include "htmlengine/writers/sheet/SpreadsheetLayout.h"

#include "htmlengine/writers/layout/PageLayout.h"

namespace glean {

CTextItem* SpreadsheetLayout(CTextPage& page, int32_t useOcr)
{
    return CPageLayout(page, LayoutOptions{true, false, useOcr}).Run();
}

} // namespace glean
