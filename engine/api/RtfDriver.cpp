// A document as one RTF file: pages written to a scratch file as they are done, then the
// prologue with the finished tables, the body and the end.
#include "engine/api/ConversionArguments.h"
#include "engine/api/PageDrivers.h"
#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/page/model/CEDOCBookmark.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/outline/ExtractBookmarks.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PageContext.h"
#include "engine/rtf/loader/PageScaling.h"
#include "engine/rtf/page/PageWriter.h"
#include "engine/rtf/pageprep/PagePreparation.h"
#include "engine/rtf/prologue/DocumentTables.h"
#include "engine/rtf/words/WordDictionary.h"
#include "engine/rtf/zones/PageZones.h"
#include "engine/rtf/zones/StoredZones.h"
#include "platform/file/SaveFile.h"

#include <iterator>
#include <memory>

namespace tideconv {

namespace {

// The tables own their entries.
struct DocumentTables {
    CEDOCObList fonts{10};
    CEDOCObList colours{10};
    CEDOCObList lists{10};

    DocumentTables()
    {
        // A default font and the seeded colours are in place before the first page is prepared, so
        // neither table starts from nothing.
        fonts.AddTail(new CEDOCFont());
        SeedColourTable(colours);
    }
    ~DocumentTables()
    {
        // The lists hold raw pointers, so each entry is taken off and deleted here. The prologue
        // is written from these entries, so the tables must outlive that step.
        for (CEDOCObList* list : {&fonts, &colours, &lists})
            while (!list->IsEmpty())
                delete list->RemoveHead();
    }
    // A copy would share the entries, and both destructors would delete them.
    DocumentTables(const DocumentTables&) = delete;
    DocumentTables& operator=(const DocumentTables&) = delete;
};

// The folder part of a path with its separator; empty when there is none.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Fills the path fields of the settings: "out/a.b.rtf" gives folder "out/", name "a.b" and
// extension ".rtf". The dot is looked for in the name alone, so one in a folder name does not
// count. A bare "a.rtf" leaves outputDir empty and sets outputFolder to "./".
void SplitOutputPath(const std::string& path, ConversionSettings& settings)
{
    settings.outputPath = path;
    settings.outputDir = FolderOf(path);
    std::string name = path.substr(settings.outputDir.size());
    const size_t dot = name.rfind('.');
    settings.outputExt = dot == std::string::npos ? std::string() : name.substr(dot);
    settings.outputName = name.substr(0, dot == std::string::npos ? name.size() : dot);
    settings.outputFolder = settings.outputDir.empty() ? std::string("./") : settings.outputDir;
}

} // namespace

// Each page is prepared and written to a string, then held back until the next one is written. The
// font, colour and list tables are shared by all pages, so the prologue can be made only after the
// loop. When an error ends the pages, `parts` stays as it was, though `body` may already have
// received text.
int WriteDocumentRtf(CosDocRef document, const PageRange& range, const CPIMONITOR* monitor, void* monitorData,
                     const ConversionSettings& baseSettings, const DehyphenationLookup* words, bool outline,
                     const CPIPRODUCTINFO& info, const std::function<bool(std::string_view)>& body,
                     RtfDocumentParts& parts)
{
    // A copy, because currentPage and pageScale change with every page. The page loop holds a
    // reference to this same copy, so it sees those changes.
    ConversionSettings settings = baseSettings;
    settings.firstPage = range.first;
    settings.lastPage = range.last;
    settings.pageCount = range.pageCount;
    std::unique_ptr<CEDOCBookmark> tree;
    if (outline)
        tree.reset(ExtractBookmarks(document));
    // Declared outside the page callback, so that entries stay alive from page to page and up to
    // the prologue.
    DocumentTables tables;
    bool capped = false;
    bool warned = false;
    bool bodyFailed = false;
    bool written = false;
    std::string page;
    // A page goes out once the next is written: a line carried to its top may end the page's
    // last list item.
    std::string pending;
    RtfListTrail lists(tables.lists);
    int result = ForEachLoadedPage(
        document, range, monitor, monitorData, settings, info,
        [&](int p, CEDOCPage& loaded) {
            settings.currentPage = p;
            // A page larger than RTF holds is written smaller, as a whole; it is still reported
            // as capped.
            settings.pageScale = PageWritingScale(loaded);
            // Scaling comes before the direction test, the zones and the preparation, so that they
            // all work on the page at its final size.
            if (settings.pageScale < 1) {
                ScalePage(loaded, settings.pageScale);
                capped = true;
            }
            const bool rightToLeft = IsRightToLeftDominant(loaded.phrases);
            PageZones zones;
            zones.takeLineNumbers = true;
            const int stored = LoadStoredZonesIfAsked(document, p, loaded, settings, rightToLeft, zones);
            if (stored != kStoredZonesOk)
                return stored;
            PageContext context;
            BookmarkAnchors anchors;
            const PageFormatTables formats{&tables.fonts, &tables.colours};
            const int prepared = PreparePage(loaded, settings, context, zones, rightToLeft, nullptr, tree.get(),
                                             &anchors, &formats);
            // Any result but 1 ends the loop. ForEachLoadedPage passes it on, except 34, which it
            // turns into the stored-zone error.
            if (prepared != 1)
                return prepared;
            // After the swap below, this string holds the text that was sent out last; the clear
            // keeps it from going out again.
            page.clear();
            RtfPageInput input;
            input.page = &loaded;
            input.settings = &settings;
            input.fonts = &tables.fonts;
            input.colours = &tables.colours;
            input.lists = &tables.lists;
            input.dictionary = words;
            input.zones = &zones;
            input.context = &context;
            input.anchors = &anchors;
            if (settings.flags & kConvHeaderBand)
                input.headerBand = &zones.headerBand;
            // False only for the first page written, as `written` is set after it.
            input.follows = written;
            input.listTrail = &lists;
            // WritePage stands on the left of the || so that it runs for every page. The other way
            // round, no page after the first capped one would be written.
            capped = WritePage(page, input) || capped;
            if (written) {
                // The carried text goes into the page still held back, at offset carryTo: with 500
                // bytes pending and carryTo 480 it lands before the last 20. An offset equal to
                // the size appends; one beyond it would make insert throw, hence the test.
                if (!lists.carried.empty() && lists.carryTo <= pending.size())
                    pending.insert(lists.carryTo, lists.carried);
                // Sends the previous page. The flag tells the code after the loop that the sink
                // failed, so that it does not try the same text again.
                if (!body(pending)) {
                    bodyFailed = true;
                    return CPI_ERR_OUTPUT;
                }
            }
            written = true;
            pending.swap(page);
            return CPI_OK;
        },
        &warned);
    // The last page written is still held back here. It is sent after a stop too, or the document
    // would lack the last page finished before it.
    if (!bodyFailed && written && !body(pending))
        bodyFailed = true;
    if (bodyFailed)
        return CPI_ERR_OUTPUT;
    // A stop goes on to the prologue and the end, so the pages done so far still make a whole
    // document.
    if (result != CPI_OK && result != CPI_CANCELLED && result != CPI_STOPPED)
        return result;
    RtfIdSequence ids;
    // RTF wants the font and colour tables ahead of the text, but they are complete only now; this
    // is why the prologue goes to `parts` and not through `body`.
    WriteDocumentPrologue(parts.prologue, tables.fonts, tables.colours, tables.lists, ids);
    parts.prologue += '\n';
    WriteDocumentEnd(parts.end);
    // The order ranks the results: a document both warned and capped returns 36, not 27, because
    // the second test no longer finds CPI_OK. A stop keeps its own code.
    if (result == CPI_OK && warned)
        result = CPI_OK_WITH_WARNING;
    if (result == CPI_OK && capped)
        result = CPI_OK_PAGE_CLIPPED;
    return result;
}

// Options are checked first and the input is opened before the scratch file is created, so a
// refused option or an unreadable PDF creates no file at all.
int ConvertToRTF(const char16_t* pdfPath, const char16_t* outputPath, const CPIMONITOR* monitor, void* monitorData,
                 int first, int last, const char* password, const CPIRTFOPTIONS& options, const CPIPRODUCTINFO& info)
{
    ConversionSettings settings;
    int result = ApplyConversionOptions(settings, options);
    if (result != CPI_OK)
        return result;
    settings.evenWidthsFixedPitch = true;
    const WordDictionaryOnDemand words(Utf8Text(info.dataFolder, std::size(info.dataFolder)));
    const DehyphenationLookup lookup = words.Lookup();
    const DehyphenationLookup* wordLookup = (options.flags & kRtfOptionWordDictionary) ? &lookup : nullptr;
    settings.inputPath = Utf8Text(pdfPath);
    SplitOutputPath(Utf8Text(outputPath), settings);
    CosDocRef document;
    PageRange range;
    result = OpenForConversion(pdfPath, password, first, last, document, range);
    if (result != CPI_OK)
        return result;
    // The output's folder keeps its UTF-8 name, so any folder can hold the scratch file.
    settings.tempFolder =
        (options.flags & kRtfOptionTempInOutputFolder) ? settings.outputFolder : platform::SystemTempFolder();
    platform::ScratchFile bodyFile;
    // The body has to wait on disk until the prologue, which precedes it in the output, can be
    // written.
    if (!bodyFile.Create(settings.tempFolder, "tmq"))
        return CPI_ERR_OUTPUT;
    RtfDocumentParts parts;
    result = WriteDocumentRtf(document, range, monitor, monitorData, settings, wordLookup,
                              (options.flags & kRtfOptionOutlineBookmarks) != 0, info,
                              [&](std::string_view text) { return bodyFile.Write(text); }, parts);
    // Only results that come with a complete prologue and end go on. Anything else returns before
    // the output is opened.
    if (result != CPI_OK && result != CPI_OK_WITH_WARNING && result != CPI_OK_PAGE_CLIPPED &&
        result != CPI_CANCELLED && result != CPI_STOPPED)
        return result;
    platform::SavedFileWriter output;
    // The chain stops at its first failure, and Commit comes last, so the output gets its name
    // only after prologue, body and end are all written. The line ends are set here for all three.
    if (!output.Open(settings.outputPath, platform::LineEnds::kCrLf) || !output.Write(parts.prologue) ||
        !bodyFile.ReadAll([&](std::string_view block) { return output.Write(block); }) ||
        !output.Write(parts.end) || !output.Commit())
        return CPI_ERR_OUTPUT;
    return result;
}

} // namespace tideconv
