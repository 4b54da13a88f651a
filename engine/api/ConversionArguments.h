#pragma once
// The checks and copies every export makes of its caller's arguments before a driver runs:
// size-stamped records, the monitor protocol, page ranges, and the opening of the document
// that every driver starts with. Nothing here keeps state.
#include "engine/reader/CosHandles.h"
#include "tideconvlib.h"

#include <cstddef>
#include <string>

namespace tideconv {

// The product record is required and must carry its exact size.
bool ValidInfo(const CPIPRODUCTINFO* info);
// A monitor is optional; when given it must carry its exact size.
bool ValidMonitor(const CPIMONITOR* monitor);
// HTML 3 preferences are optional; when given they must carry their exact size.
bool ValidHtml3Prefs(const HTML3PREFS* prefs);

// Defaults (quality 75, no flags) overlaid with the first min(cbSize, full size) bytes of the
// caller's block; any cbSize is accepted.
CPIRTFOPTIONS CopyRtfOptions(const CPIRTFOPTIONS* options);
// Defaults (quality 75, 96 dots per inch, no flags) overlaid the same way.
CPIHTML4OPTIONS CopyHtml4Options(const CPIHTML4OPTIONS* options);

// CPI_OK, or CPI_CANCELLED / CPI_STOPPED when the monitor asks to stop before `page` (1-based).
int AskMonitor(const CPIMONITOR* monitor, void* data, int page, int pageCount);

// Pages to convert, 0-based and inclusive.
struct PageRange {
    int first = 0;
    int last = -1;
    int pageCount = 0;
};

// A negative first or last page means the whole document; otherwise first <= last < pageCount
// is required (CPI_ERR_RANGE).
int ResolvePageRange(int first, int last, int pageCount, PageRange& range);

// Opens the document with the caller's one password (NULL: none). The reader takes a list of
// candidates ended by an empty one, so the caller's string is never read past its end.
void OpenDocument(const char16_t* pdfPath, const char* password, CosDocRef& document);
// The same for a PDF held in memory.
void OpenDocumentFromMemory(const void* data, int size, const char* password, CosDocRef& document);

// Opens the document (OpenDocument), refuses one that forbids extracting its
// content (CPI_ERR_NOT_PERMITTED) and resolves the range. The reader's exceptions pass on.
int OpenForConversion(const char16_t* pdfPath, const char* password, int first, int last,
                      CosDocRef& document, PageRange& range);

// The caller's wide text up to its terminator, or up to `capacity` units in a fixed field.
std::u16string WideText(const char16_t* text, std::size_t capacity = static_cast<std::size_t>(-1));
// The same as UTF-8 (paths reach the file system so).
std::string Utf8Text(const char16_t* text, std::size_t capacity = static_cast<std::size_t>(-1));

// True when the path names a plain-text output (".txt" in any case).
bool IsTextOutput(const char16_t* path);

} // namespace tideconv
