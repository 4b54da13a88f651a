/*
 * Builds one HTML 4 document from a page range, keeping head and body in separate sinks because
 * the class rules and the table script go into the head but are complete only after the last page.
 * The main function checks permission and range, opens the head, then loads, analyses and writes
 * one page at a time, and at the end closes the style block, adds the script and ends the head.
 * The caller's settings object carries the current page and the failure flag between these steps.
 * The second overload joins the pieces in one sink.
 */
#include "engine/html/Html4Document.h"

#include "engine/html/PageBuilder.h"
#include "engine/html/PageHtml.h"
#include "engine/html/TableScript.h"
#include "engine/layout/configuration/KeywordConfig.h"
#include "engine/layout/segments/BSegment.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/InstalledFontTable.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "engine/rtf/words/Dehyphenation.h"
#include "engine/rtf/words/WordDictionary.h"
#include "platform/memory/ObjectPool.h"
#include "platform/text/TextCodec.h"

#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace html {

namespace {

// Bit 5 of the PDF permission flags, counted from 1: copying or extracting text and graphics.
constexpr int kExtractPermission = 0x10;

// The analysis a page model points into: released only once the model is gone, so it is
// declared before the model.
struct AnalysedPage {
    BSubpage root;
    CEDOCObList textBoxes{10};

    AnalysedPage() = default;
    AnalysedPage(const AnalysedPage&) = delete;
    AnalysedPage& operator=(const AnalysedPage&) = delete;
    // The list holds bare pointers that this struct owns, so the boxes are deleted here as they
    // are taken off. Copying is disabled because two copies would delete the same boxes.
    ~AnalysedPage()
    {
        root.ReleaseSegments();
        while (!textBoxes.IsEmpty())
            delete static_cast<BSegment*>(textBoxes.RemoveHead());
    }
};

// The text ends at the first zero or at the capacity, whichever comes first, so an array filled to
// its last unit needs no terminator.
std::u16string FixedWide(const char16_t* text, size_t capacity)
{
    size_t length = 0;
    while (length < capacity && text[length])
        ++length;
    return std::u16string(text, length);
}

void WriteDocumentHead(TextSink& sink, const HTML4ConversionSettings& settings)
{
    sink += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n";
    // Internet Explorer takes this mark as the page's origin and applies the Internet zone, so
    // that the script of a locally opened file can run. 0014 is the length of "about:internet".
    if (settings.dynamicTables)
        sink += "<!-- saved from url=(0014)about:internet -->\n";
    // IE=8 holds later Internet Explorers in a mode that still obeys conditional comments, which
    // the turned form fields depend on.
    sink += "<HTML>\n"
            "<HEAD>\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
            "<META http-equiv=\"X-UA-Compatible\" content=\"IE=8\">\n"
            "<TITLE>Created by Orel Tideway SDK 3 (HTML Version)</TITLE>\n";
    // The style block stays open here: the pages add their rules to it, and the main function
    // closes it under the same PlainMode test.
    if (!settings.PlainMode())
        sink += "<STYLE type=\"text/css\">\n\nbody {margin-top: 0px;margin-left: 0px;}\n\n";
}

} // namespace

int WriteHTML4Document(CosDocRef document, HTML4ConversionSettings& settings, Html4DocumentText& text,
                       const CPIMONITOR* monitor, void* monitorData, int first, int last,
                       const CPIHTML4OPTIONS* options, const CPIPRODUCTINFO& info)
{
    TextSink& sink = text.head;
    TextSink& body = text.body;
    const uint32_t flags = options ? options->flags : 0;
    settings.singleDocument = 1;
    settings.dynamicTables = (flags & kHtml4OptionDynamicTables) != 0;
    settings.pngPictures = (flags & kHtml4OptionPngPictures) ? 1 : 0;
    settings.modeFlags = HtmlModeFlags(static_cast<int>(flags));
    if (options) {
        settings.jpegQuality = options->jpegQuality;
        settings.resolution = options->resolution;
    }
    // The loader has its own settings object, so page range, current page, JPEG quality and
    // keywords must be set alike in both.
    ConversionSettings loading;
    loading.buildFormFields = true;
    // Glyphs that all advance alike are set monospaced, in HTML as in RTF.
    loading.evenWidthsFixedPitch = true;
    loading.jpegQuality = settings.jpegQuality;
    if (flags & kHtml4OptionMarkedContent)
        loading.flags |= kConvMarkedContent;

    if ((CosDocGetPermissions(document) & kExtractPermission) == 0)
        return CPI_ERR_NOT_PERMITTED;
    const int pageCount = CosDocGetPageCount(document);
    // One negative bound is enough to select the whole document: with 5 pages, -1 and 3 give 0 to
    // 4. A document without pages gives 0 to -1, so the loop below does not run and the body stays
    // empty.
    if (first < 0 || last < 0) {
        first = 0;
        last = pageCount - 1;
    } else if (last < first || last >= pageCount) {
        return CPI_ERR_RANGE;
    }
    settings.firstPage = loading.firstPage = first;
    settings.lastPage = loading.lastPage = last;
    settings.pageCount = loading.pageCount = pageCount;

    HtmlScriptBuilder script;
    script.Init(true);
    ScriptTables scriptTables;

    const std::string dataFolder = platform::Utf16ToUtf8(FixedWide(info.dataFolder, std::size(info.dataFolder)));
    const std::u16string rasterFolder = FixedWide(info.rasterFolder, std::size(info.rasterFolder));

    if (options && options->keywordFile[0]) {
        // Read once per process; later conversions naming the same file share it.
        loading.keywords = LoadKeywordConfigFile(
            platform::Utf16ToUtf8(FixedWide(options->keywordFile, std::size(options->keywordFile))));
        if (!loading.keywords)
            return CPI_ERR_KEYWORD_FILE;
    }
    settings.keywords = loading.keywords.get();
    const WordDictionaryOnDemand words(dataFolder);
    // The settings outlive this call, but the lookup and `written` do not. The destructor clears
    // both on return and on an exception; being declared after `words`, it runs while the
    // dictionary still exists.
    struct LookupReset {
        HTML4ConversionSettings& settings;
        ~LookupReset()
        {
            settings.dehyphenation = {};
            settings.written = nullptr;
        }
    } lookupReset{settings};
    settings.dehyphenation = words.Lookup();
    WrittenText written;
    settings.written = &written;

    // Nothing goes into the text before this point, so the returns above leave it as it was.
    WriteDocumentHead(sink, settings);
    HtmlStyleSheet sheet;
    const InstalledFontTable installed;
    PdfConverter converter;
    std::vector<std::string> messages;
    int result = CPI_OK;
    for (int p = first; p <= last && result == CPI_OK; ++p) {
        // The callback gets the 1-based page number and the page count of the whole document, not
        // of the range: for pages 3 to 5 of 10 it sees 4, 5 and 6 of 10. An answer of 0 cancels, 2
        // stops, and other values go on.
        if (monitor && monitor->callback) {
            const int answer = monitor->callback(p + 1, pageCount, monitorData);
            if (answer == 0 || answer == 2) {
                result = answer == 0 ? CPI_CANCELLED : CPI_STOPPED;
                break;
            }
        }
        settings.currentPage = loading.currentPage = p;
        settings.pictureCounter = 0;
        // The last page's objects are gone: what their pools hold goes back to the heap.
        ReleaseIdleObjectPools();
        const std::unique_ptr<CEDOCDocument> loaded =
            converter.LoadPage(document, p, loading, dataFolder, &messages, rasterFolder, &installed);
        messages.clear();
        if (!loaded || loaded->pages.IsEmpty()) {
            result = CPI_ERR_PDF;
            break;
        }
        CEDOCPage& page = *static_cast<CEDOCPage*>(loaded->pages.GetHead());
        // Declaration order matters: the model is destroyed first, then the analysis, and
        // `loaded`, which holds the page, last.
        AnalysedPage analysed;
        CPXPage model(&page);
        BuildHtmlPage(sheet, analysed.root, analysed.textBoxes, page, model, settings);
        if (settings.dynamicTables)
            CollectScriptTables(model, settings, script.Names(), scriptTables);
        if (!settings.PlainMode())
            WritePageStyles(model, settings, sheet, sink);
        WritePageDivs(model, settings, settings.dynamicTables ? &scriptTables : nullptr, sheet, body);
        if (settings.pictureWriteFailed)
            result = CPI_ERR_OUTPUT;
        // A spilled part is cleared even if the spill failed, so the next page starts from an
        // empty sink. Without spills both parts simply grow until the end.
        for (const auto& [spill, part] : {std::pair(&text.spillHead, &sink), std::pair(&text.spillBody, &body)}) {
            if (*spill) {
                if (!(*spill)(*part))
                    result = CPI_ERR_OUTPUT;
                part->clear();
            }
        }
    }

    // The sheet is shared by all the pages, so its rules are written once, after the last of them.
    if (!settings.PlainMode()) {
        sheet.WriteRules(sink);
        sink += "</STYLE>\n";
    }
    // The script text and the onload name come from the same builder that supplied the names for
    // collecting the tables, which keeps them in agreement.
    if (settings.dynamicTables) {
        sink += "<script language=\"JavaScript\">\n";
        sink += script.Text(scriptTables);
        sink += "</script>\n";
    }
    sink += "</HEAD>\n\n";
    if (settings.dynamicTables)
        HtmlPrint(sink, "<BODY onload=\"%s()\">\n", script.PopulateName());
    else
        sink += "<BODY>\n";
    text.tail += "</BODY>\n</HTML>\n";

    // A warning replaces only plain success, so a cancel or an error code is kept.
    if (result == CPI_OK && (converter.jbig2Failed || converter.anyPageWarning))
        result = CPI_OK_WITH_WARNING;
    return result;
}

int WriteHTML4Document(CosDocRef document, HTML4ConversionSettings& settings, TextSink& sink,
                       const CPIMONITOR* monitor, void* monitorData, int first, int last,
                       const CPIHTML4OPTIONS* options, const CPIPRODUCTINFO& info)
{
    Html4DocumentText text;
    const int result = WriteHTML4Document(document, settings, text, monitor, monitorData, first, last, options, info);
    // No spills are set here, so the three pieces hold the whole document. After an early error
    // they are empty and the sink gains nothing.
    sink.reserve(sink.size() + text.Size());
    sink += text.head;
    sink += text.body;
    sink += text.tail;
    return result;
}

} // namespace html
