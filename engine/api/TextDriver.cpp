// A document's text in reading order as one UTF-8 file.
#include "engine/api/ConversionArguments.h"
#include "engine/api/PageDrivers.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/text/PageText.h"
#include "engine/rtf/words/WordDictionary.h"
#include "platform/file/SaveFile.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace tideconv {

// One writer serves all pages and appends to the caller's `text`, the same string the page
// callback edits between pages. Text of earlier pages stays in it when a later page fails, so the
// caller decides by the result whether to use it.
int WriteDocumentText(CosDocRef document, const PageRange& range, const CPIMONITOR* monitor, void* monitorData,
                      const ConversionSettings& settings, const DehyphenationLookup* words, bool markers,
                      const CPIPRODUCTINFO& info, std::string& text)
{
    PageTextOptions options;
    options.markers = markers;
    if (words)
        options.dehyphenation = *words;
    PageTextWriter writer(text, options);
    bool warned = false;
    const auto perPage = [&](int p, CEDOCPage& page) {
        // The separator goes before every page but the first of the range, so pages 4 to 6 get
        // two. The monitor is asked before this point, so a stop leaves no form feed at the end.
        if (p != range.first)
            text += '\f';
        // Taken after the separator, so that the removal below spares it and the text of earlier
        // pages.
        const std::size_t start = text.size();
        // 1 is CPI_OK; the stored-zone reader's other results are the interface's own.
        const int result = WriteLoadedPageText(document, p, page, settings, writer);
        // A glyph code shown as a form feed would read as a page break.
        text.erase(std::remove(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), '\f'), text.end());
        return result;
    };
    const int result = ForEachLoadedPage(document, range, monitor, monitorData, settings, info, perPage, &warned);
    // The warning replaces only a plain success; a stop or an error keeps its code.
    return result == CPI_OK && warned ? CPI_OK_WITH_WARNING : result;
}

int ConvertToText(const char16_t* pdfPath, const char16_t* outputPath, const CPIMONITOR* monitor, void* monitorData,
                  int first, int last, const char* password, const CPIRTFOPTIONS& options, const CPIPRODUCTINFO& info)
{
    ConversionSettings settings;
    int result = ApplyConversionOptions(settings, options);
    if (result != CPI_OK)
        return result;
    CosDocRef document;
    PageRange range;
    result = OpenForConversion(pdfPath, password, first, last, document, range);
    if (result != CPI_OK)
        return result;
    // Without the list no hyphen is removed.
    const WordDictionaryOnDemand words(Utf8Text(info.dataFolder, std::size(info.dataFolder)));
    const DehyphenationLookup lookup = words.Lookup();
    // Null without the option, which leaves the dehyphenation options at their defaults.
    const DehyphenationLookup* wordLookup = (options.flags & kRtfOptionWordDictionary) ? &lookup : nullptr;
    std::string text;
    result = WriteDocumentText(document, range, monitor, monitorData, settings, wordLookup, true, info, text);
    // A stop still saves the pages gathered so far. An error returns before SaveFile, and the
    // collected text is dropped.
    if (result != CPI_OK && result != CPI_OK_WITH_WARNING && result != CPI_CANCELLED && result != CPI_STOPPED)
        return result;
    if (!platform::SaveFile(Utf8Text(outputPath), text, platform::LineEnds::kAsGiven))
        return CPI_ERR_OUTPUT;
    return result;
}

} // namespace tideconv
