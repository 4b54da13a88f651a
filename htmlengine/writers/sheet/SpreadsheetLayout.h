#pragma once
// A page's text as the spreadsheet run needs it: the page layout of the writers with the
// spreadsheet tolerances, as a block chain whose row and column numbers become cells. The
// chain is the text page's (its second chain) and lives with it.
#include "htmlengine/reader/text/TextPage.h"

#include <cstdint>

namespace glean {

CTextItem* SpreadsheetLayout(CTextPage& page, int32_t useOcr);

} // namespace glean
