/*
 * Runs loaded pages through the page analyser and prints the result as text, list rows or CSV. A
 * printer holds one writer for its whole life; the writer fills a string that is flushed after
 * every page, so what a list leaves open at a page break can be carried into the next page. Pages
 * therefore go in document order, with Finish last. The table function at the end is independent
 * of the printer.
 */
#include "tools/probe/ProbeAnalysis.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/zones/TableCsv.h"

#include <cstdio>

namespace {

PageTextOptions PrinterOptions(bool listRows, bool markers, const std::string& mode,
                               const WordDictionaryOnDemand& words)
{
    PageTextOptions options;
    options.listRows = listRows;
    options.markers = markers;
    options.listGroupMode = mode == "html" ? 3 : 1;
    options.prepareTables = mode != "csv";
    // A list that cannot be loaded answers no to every word, as having no list does.
    options.dehyphenation = words.Lookup();
    return options;
}

} // namespace

// The writer is built from text_ and words_, so it has to stay declared after both in the class:
// members are initialised in declaration order.
ProbeTextPrinter::ProbeTextPrinter(bool listRows, bool markers, const std::string& mode,
                                   const std::string& dataFolder)
    : mode_(mode), words_(dataFolder), writer_(text_, PrinterOptions(listRows, markers, mode, words_))
{
}

void ProbeTextPrinter::Flush()
{
    std::fwrite(text_.data(), 1, text_.size(), stdout);
    text_.clear();
}

bool ProbeTextPrinter::PrintPage(CosDocRef document, int index, CEDOCPage& page, const ConversionSettings& settings)
{
    if (mode_ == "rtf") {
        const int result = WriteLoadedPageText(document, index, page, settings, writer_);
        Flush();
        if (result != 1)
            std::fprintf(stderr, "page %d: stored zones refused (%d)\n", index + 1, result);
        return result == 1;
    }
    const bool mirrored = IsRightToLeftDominant(page.phrases);
    // Mirroring comes before the analysis, so that the zones are found on the mirrored
    // coordinates; BeginPage is told of it.
    if (mirrored)
        MirrorPageX(page);
    writer_.BeginPage(mirrored);
    if (mode_ == "csv") {
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Csv);
        zones.keywords = settings.keywords.get();
        CEDOCObList tables(10);
        zones.AnalyzePageForTables(page, tables);
        writer_.WriteAndDeleteSegments(tables);
    } else {
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Html);
        zones.keywords = settings.keywords.get();
        BSubpage root;
        CEDOCObList boxes(10);
        zones.AnalyzePageForHtml(page, root, boxes);
        writer_.WriteSubpageTree(root);
        root.ReleaseSegments();
        writer_.WriteAndDeleteSegments(boxes);
    }
    Flush();
    return true;
}

void ProbeTextPrinter::Finish()
{
    // The writer's Finish may add rows to text_, hence one more flush.
    writer_.Finish();
    Flush();
}

void PrintAnalysedTables(CEDOCPage& page, const ConversionSettings& settings, int pageNumber, int& tableNumber)
{
    WritePageTablesCsv(page, settings.keywords.get(), pageNumber, tableNumber, false, stdout);
}
