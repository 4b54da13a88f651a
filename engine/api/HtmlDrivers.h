#pragma once
// The HTML 4 drivers: one document to a file with its pictures in a folder beside it, or the
// document and its pictures in memory. All answer result codes; the reader's and the page
// model's exceptions pass on to the export guard.
#include "engine/html/HtmlSettings.h"
#include "tideconvlib.h"

#include <span>
#include <string_view>
#include <vector>

namespace tideconv {

// Writes pages first..last to `outputPath` (CR LF line ends, written beside it and renamed
// when whole); the pictures go to "<base>_images/" beside it, or with option 0x8 to the
// options' image folder there. -1 without option 0x1. After an error no HTML file is left and
// a picture folder this call made is removed; after a stop of the caller (4, 17) the document
// holds the pages before.
int ConvertToHTML4File(const char16_t* pdfPath, const char16_t* outputPath, const CPIMONITOR* monitor,
                       void* monitorData, int first, int last, const char* password, const CPIHTML4OPTIONS& options,
                       const CPIPRODUCTINFO& info);

// The document and its pictures in memory: on 1 or 36 `*result` is a new result for
// CPIReleaseHtmlStruct, otherwise null.
int ConvertToHTML4Memory(const char16_t* pdfPath, const CPIMONITOR* monitor, void* monitorData, int first, int last,
                         const char* password, const CPIHTML4OPTIONS& options, const CPIPRODUCTINFO& info,
                         HtmlMemoryResult** result);

// The same for a PDF held in the caller's memory (unchanged until the call returns).
int ConvertMemoryPdfToHTML4Memory(const void* pdfData, int pdfSize, const CPIMONITOR* monitor, void* monitorData,
                                  int first, int last, const char* password, const CPIHTML4OPTIONS& options,
                                  const CPIPRODUCTINFO& info, HtmlMemoryResult** result);

// A new result (malloc'ed blocks): the text with CR before every LF and a closing zero byte
// (null when empty), and the pictures with UTF-8 names. Null only when memory runs out.
HtmlMemoryResult* BuildHtmlMemoryResult(std::string_view text,
                                        const std::vector<HTML4ConversionSettings::MemoryPicture>& pictures);
// The same for a text given in pieces, joined in order.
HtmlMemoryResult* BuildHtmlMemoryResult(std::span<const std::string_view> text,
                                        const std::vector<HTML4ConversionSettings::MemoryPicture>& pictures);

// Frees a result of BuildHtmlMemoryResult (null: nothing).
void ReleaseHtmlMemoryResult(HtmlMemoryResult* result);

} // namespace tideconv
