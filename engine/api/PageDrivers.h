#pragma once
// The drivers that run the page loader and the layout analysis without writing RTF: every
// table of a document as CSV, the document's text, and the zones of every page as records. All
// answer result codes; the reader's and the page model's exceptions pass on to the export guard.
#include "engine/api/ConversionArguments.h"
#include "engine/reader/CosHandles.h"
#include "tideconvlib.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct ConversionSettings;
class CEDOCPage;
struct DehyphenationLookup;

namespace tideconv {

// Writes the tables of pages first..last (NULL password: none) to `outputPath` as CSV, CR LF
// line ends. The file appears whole when the result is 1, 36 or a stop of the caller (4, 17:
// the tables of the pages before); after any other result nothing is left under its name.
int ConvertTablesToCSV(const char16_t* pdfPath, const char16_t* outputPath, const CPIMONITOR* monitor,
                       void* monitorData, int first, int last, const char* password, const CPIPRODUCTINFO& info);

// The tables of an open document's pages in `range` as CSV text (LF line ends) appended to
// `text`: 1, 36 (content was left out, or a default page taken), a stop of the caller (4, 17), or
// the error that ended the pages.
int WriteDocumentTablesCsv(CosDocRef document, const PageRange& range, const CPIMONITOR* monitor, void* monitorData,
                           const CPIPRODUCTINFO& info, std::string& text);

// The zones of pages first..last. On result 1 with zones found, `*zones` is a new malloc'ed
// array of `*count` records; otherwise NULL and 0.
int CollectPageZones(const char16_t* pdfPath, const CPIMONITOR* monitor, void* monitorData, int first, int last,
                     const char* password, const CPIRTFOPTIONS& options, const CPIPRODUCTINFO& info,
                     CPIZONE** zones, int* count);

// The zones of an open document's pages in `range` under `settings` (the option block
// applied), appended to `records`: 1 or the result that ended the pages.
int CollectDocumentZones(CosDocRef document, const PageRange& range, const CPIMONITOR* monitor, void* monitorData,
                         const ConversionSettings& settings, const CPIPRODUCTINFO& info,
                         std::vector<CPIZONE>& records);

// Writes the text of pages first..last (NULL password: none) to `outputPath` as UTF-8 with LF
// line ends, a form feed between pages, list markers written; with option 0x20 a line-end
// hyphen goes when the data folder's word list knows the joined word. The file appears whole
// when the result is 1, 36 or a stop of the caller (4, 17: the pages before); after any other
// result nothing is left under its name.
int ConvertToText(const char16_t* pdfPath, const char16_t* outputPath, const CPIMONITOR* monitor, void* monitorData,
                  int first, int last, const char* password, const CPIRTFOPTIONS& options, const CPIPRODUCTINFO& info);

// The text of an open document's pages in `range` under `settings` appended to `text`
// (`words`: the word list deciding line-end hyphens, or null): 1, 36 (content that did not
// decode was left out), a stop of the caller (4, 17), or the result that ended the pages.
int WriteDocumentText(CosDocRef document, const PageRange& range, const CPIMONITOR* monitor, void* monitorData,
                      const ConversionSettings& settings, const DehyphenationLookup* words, bool markers,
                      const CPIPRODUCTINFO& info, std::string& text);

// Loads pages first..last of `range` in turn, asking the monitor before each, and hands each
// page (0-based index) to `perPage`: 1, a stop of the caller (4, 17), 11 for a page that does
// not load, or the first other result `perPage` gives. `warned`, when given, tells whether
// the conversion is to end with a warning (36): the page loaded last held an image that could
// not be decoded, or a page loaded so far lost a content stream that did not decode.
int ForEachLoadedPage(CosDocRef document, const PageRange& range, const CPIMONITOR* monitor, void* monitorData,
                      const ConversionSettings& settings, const CPIPRODUCTINFO& info,
                      const std::function<int(int, CEDOCPage&)>& perPage, bool* warned = nullptr);

// Writes pages first..last (NULL password: none) to `outputPath` as one RTF document. The pages
// go to a scratch file (in the system's temporary folder, or beside the output with option
// 0x100) as they are done; the document is then written beside its target and renamed when
// whole, with CR LF line ends. 1, 27 (a page had to be capped), 36 (the last page held an
// image that could not be decoded, or a page lost a content stream that did not), a stop of the caller (4, 17: the pages before, as a whole
// document), 5 when a file cannot be written, or the error that ended the conversion; after
// an error nothing is left under the output's name and the scratch file is gone.
int ConvertToRTF(const char16_t* pdfPath, const char16_t* outputPath, const CPIMONITOR* monitor, void* monitorData,
                 int first, int last, const char* password, const CPIRTFOPTIONS& options, const CPIPRODUCTINFO& info);

// The RTF of an open document's pages in `range` under `settings` (with the outline when
// `outline` is set): the body goes to `body` page by page (false from it ends with 5), then
// `document` receives the prologue, the body is to be appended by the caller, and the end.
// Returns 1, 27, 36, a stop of the caller (4, 17) or the result that ended the pages.
struct RtfDocumentParts {
    std::string prologue;
    std::string end;
};
int WriteDocumentRtf(CosDocRef document, const PageRange& range, const CPIMONITOR* monitor, void* monitorData,
                     const ConversionSettings& settings, const DehyphenationLookup* words, bool outline,
                     const CPIPRODUCTINFO& info, const std::function<bool(std::string_view)>& body,
                     RtfDocumentParts& parts);

} // namespace tideconv
