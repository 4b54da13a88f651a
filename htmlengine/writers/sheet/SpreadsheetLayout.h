#pragma once
// A page's text as the spreadsheet run needs it: the page layout of the writers with the
// spreadsheet tolerances, as a block chain whose row and column numbers become cells. The
// chain is the text page's (its second chain) and lives with it. With a document whose column
// template has columns, every item goes to the template column its left edge falls in and the
// cells keep those columns (no column merging); a page of more than 1,000 rows, or a template
// of more than 100 columns, then gets no chain.
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/text/TextPage.h"

#include <cstdint>

namespace glean {

CTextItem* SpreadsheetLayout(CTextPage& page, int32_t useOcr, CDocumentBase* document = nullptr);

} // namespace glean
