/*
 * Turns the raw arguments of an export into values a driver can use: option blocks become whole
 * local records, a password becomes a candidate list, and a path with two page numbers becomes an
 * open document and a resolved range. OpenForConversion chains these steps, and their order
 * matters, since the page count that ResolvePageRange needs is known only once the document is
 * open. The size checks compare stamps and copy nothing.
 */
#include "engine/api/ConversionArguments.h"

#include "engine/reader/CosDoc.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tideconv {
namespace {

constexpr int kDefaultJpegQuality = 75;
constexpr float kDefaultResolution = 96.0f;
constexpr int kExtractPermission = 0x10;

// Fields beyond the caller's cbSize keep the defaults already in `record`: with cbSize 8 only the
// first 8 bytes are replaced. A negative size counts as 0 and a larger one is cut to
// sizeof(Record), so the copy cannot write past the record.
template <class Record>
Record Overlay(Record record, const Record* caller)
{
    if (caller) {
        std::size_t bytes = std::min<std::size_t>(caller->cbSize < 0 ? 0 : static_cast<std::size_t>(caller->cbSize),
                                                  sizeof(Record));
        std::memcpy(&record, caller, bytes);
    }
    return record;
}

} // namespace

bool ValidInfo(const CPIPRODUCTINFO* info) { return info && info->cbSize == CPI_PRODUCTINFO_SIZE; }

bool ValidMonitor(const CPIMONITOR* monitor) { return !monitor || monitor->cbSize == CPI_MONITOR_SIZE; }

bool ValidHtml3Prefs(const HTML3PREFS* prefs) { return !prefs || prefs->cbSize == CPI_HTML3PREFS_SIZE; }

CPIRTFOPTIONS CopyRtfOptions(const CPIRTFOPTIONS* options)
{
    CPIRTFOPTIONS record{};
    record.jpegQuality = kDefaultJpegQuality;
    record = Overlay(record, options);
    // The copy is a whole record whatever the caller's stamp said, and its path always ends.
    record.cbSize = CPI_RTFOPTIONS_SIZE;
    record.keywordFile[sizeof(record.keywordFile) - 1] = '\0';
    return record;
}

CPIHTML4OPTIONS CopyHtml4Options(const CPIHTML4OPTIONS* options)
{
    CPIHTML4OPTIONS record{};
    record.jpegQuality = kDefaultJpegQuality;
    record.resolution = kDefaultResolution;
    record = Overlay(record, options);
    record.cbSize = CPI_HTML4OPTIONS_SIZE;
    // These fields hold 16-bit units, so the last index must come from std::size; sizeof would
    // count bytes and land past the end.
    record.baseName[std::size(record.baseName) - 1] = u'\0';
    record.imageFolder[std::size(record.imageFolder) - 1] = u'\0';
    record.keywordFile[std::size(record.keywordFile) - 1] = u'\0';
    return record;
}

int AskMonitor(const CPIMONITOR* monitor, void* data, int page, int pageCount)
{
    if (!monitor || !monitor->callback) return CPI_OK;
    // Only 0 and 2 end the run; any other answer, 1 included, lets it go on.
    switch (monitor->callback(page, pageCount, data)) {
    case 0: return CPI_CANCELLED;
    case 2: return CPI_STOPPED;
    default: return CPI_OK;
    }
}

int ResolvePageRange(int first, int last, int pageCount, PageRange& range)
{
    // The whole document is filled in first, so a negative bound needs no further work. With 10
    // pages, (-1, 4) gives 0 to 9, (3, 3) gives one page, and (3, 10) is refused.
    range = PageRange{0, pageCount - 1, pageCount};
    if (first < 0 || last < 0) return CPI_OK;
    if (first > last || last >= pageCount) return CPI_ERR_RANGE;
    range.first = first;
    range.last = last;
    return CPI_OK;
}

void OpenDocument(const char16_t* pdfPath, const char* password, CosDocRef& document)
{
    // The string's own terminator after the added NUL ends the list.
    std::string candidates = std::string(password ? password : "") + '\0';
    CosOpenDocument(document, pdfPath, candidates.c_str());
}

void OpenDocumentFromMemory(const void* data, int size, const char* password, CosDocRef& document)
{
    std::string candidates = std::string(password ? password : "") + '\0';
    CosMemorySource source;
    source.data = static_cast<const char*>(data);
    source.size = size;
    auto* reader = new CosDoc(source, candidates.c_str());
    // The context owns the reader from here on and destroys it when its construction throws.
    document = CosDocRef(new CosDocContext(reader));
}

int OpenForConversion(const char16_t* pdfPath, const char* password, int first, int last,
                      CosDocRef& document, PageRange& range)
{
    OpenDocument(pdfPath, password, document);
    // Tested before the range, so a document that forbids extraction reports that even when the
    // pages are wrong too.
    if ((CosDocGetPermissions(document) & kExtractPermission) == 0) return CPI_ERR_NOT_PERMITTED;
    return ResolvePageRange(first, last, CosDocGetPageCount(document), range);
}

std::u16string WideText(const char16_t* text, std::size_t capacity)
{
    // The capacity is tested before the unit is read, so a full field without a terminator is not
    // read past its end. Null gives an empty string.
    std::size_t length = 0;
    while (text && length < capacity && text[length]) ++length;
    return std::u16string(text ? text : u"", length);
}

std::string Utf8Text(const char16_t* text, std::size_t capacity)
{
    return platform::Utf16ToUtf8(WideText(text, capacity));
}

bool IsTextOutput(const char16_t* path)
{
    if (!path) return false;
    std::size_t length = 0;
    while (path[length]) ++length;
    // The length test comes first because the indexes below count back four units from the end.
    if (length < 4 || path[length - 4] != u'.') return false;
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return lower(path[length - 3]) == u't' && lower(path[length - 2]) == u'x' && lower(path[length - 1]) == u't';
}

} // namespace tideconv
