#pragma once
// One HTML 4.01 document from a range of pages of an open PDF: the head with one style block
// holding every page's positioning rules and the class rules, the generated table script when
// dynamic tables are asked for, and the pages' DIVs in the body. The drivers make the settings
// (names and folders of the pictures) and the sink, and write or hand out the sink's bytes.
// The reader's and the page model's exceptions pass on to the caller.
#include "engine/html/HtmlPrint.h"
#include "engine/html/HtmlSettings.h"
#include "engine/reader/CosHandles.h"
#include "tideconvlib.h"

#include <functional>
#include <string_view>

namespace html {

// Bits of the HTML 4 option flags the writer reads.
enum Html4Option : uint32_t {
    kHtml4OptionOneDocument = 0x1,
    kHtml4OptionDynamicTables = 0x2,
    kHtml4OptionPngPictures = 0x4,
    kHtml4OptionImageFolder = 0x8,
    kHtml4OptionMarkedContent = 0x10,
    kHtml4OptionSemanticLists = 0x20,
};

// The document in reading order as three pieces: the head (ending with the BODY tag), the
// pages' body and the closing tags. The body, by far the largest, is built once and written
// or handed out from where it stands, never copied behind the head. With the spills set, the
// head's start and each page's rules go to `spillHead` and each page's body to `spillBody` once
// the page is done, so that a long document does not hold them while its largest page is
// analysed: the document is then the spilled head, `head`, the spilled body, `body` and `tail`.
struct Html4DocumentText {
    TextSink head;
    TextSink body;
    TextSink tail;
    std::function<bool(std::string_view)> spillHead;
    std::function<bool(std::string_view)> spillBody;

    size_t Size() const { return head.size() + body.size() + tail.size(); }
};

// Writes pages first..last (0-based; a negative value: the whole document) into `text`.
// `options` may be null (every bit clear). Returns 1; 36 when the last page held an image
// that could not be decoded or a page lost a content stream that did not; 2 (extraction not permitted) or 15 (bad range) with nothing
// written; 35 when the options' keyword file cannot be read; a stop of the monitor (4, 17) or
// 11 for a page that did not load, after which the document is still closed in the sink; 5
// when a picture could not be written or a spill failed.
int WriteHTML4Document(CosDocRef document, HTML4ConversionSettings& settings, Html4DocumentText& text,
                       const CPIMONITOR* monitor, void* monitorData, int first, int last,
                       const CPIHTML4OPTIONS* options, const CPIPRODUCTINFO& info);

// The same, the whole document appended to `sink`.
int WriteHTML4Document(CosDocRef document, HTML4ConversionSettings& settings, TextSink& sink,
                       const CPIMONITOR* monitor, void* monitorData, int first, int last,
                       const CPIHTML4OPTIONS* options, const CPIPRODUCTINFO& info);

} // namespace html
