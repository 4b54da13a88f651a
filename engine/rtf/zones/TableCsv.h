#pragma once
// The tables of one loaded page as CSV, as the table export writes them and the inspection
// tools print them: for each table the analyser finds, a header line naming its number (counted
// over the whole document) and its page, a blank line and the table's rows.
#include <cstdio>

class CEDOCPage;
class KeywordConfig;

// Writes the page's tables to `out` (LF line ends); `tableNumber` counts on. With
// `separateTables` five line ends follow each table. The page's phrases are taken by the
// analysis. False when the stream reports a write error.
bool WritePageTablesCsv(CEDOCPage& page, const KeywordConfig* keywords, int pageNumber, int& tableNumber,
                        bool separateTables, std::FILE* out);
