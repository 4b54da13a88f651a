// probe rtf-runs [--page N] FILE [--options HEX] [--doc]: the RTF runs of every text segment
// of the analysed page (every page without --page), in reading order: the group's box as fitted, then
// one "run" line per run with its formatting and its text as the body would hold it, "tab" for
// a tab separator ("tab dots" after a dot leader) and "item" for a picture, path or field among
// the words. A table gives a segment per cell, a list one per item (its marker as the lead).
// Each group is built with its segment's box as group box and the band between its neighbours
// as vertical room. --doc writes instead a small RTF document: the prologue and one paragraph
// per segment. With option 0x20 the data folder's word list joins words broken at line ends.
#include "tools/probe/ProbeCommand.h"
#include "tools/probe/ProbeExtract.h"
#include "tools/probe/ProbeLoad.h"

#include "engine/page/failure/PageFailure.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/measure/MeasureContext.h"
#include "engine/rtf/prologue/DocumentTables.h"
#include "engine/rtf/runs/PageRuns.h"
#include "engine/rtf/runs/ParagraphText.h"
#include "engine/rtf/runs/RunText.h"
#include "engine/rtf/words/WordDictionary.h"
#include "platform/text/Formatted.h"
#include "platform/text/RtfUnits.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct RunsOutput {
    bool doc = false;
    const DehyphenationLookup* dictionary = nullptr;
    CEDOCObList fonts{10};
    CEDOCObList colours{10};
    std::string body;

    RunsOutput()
    {
        fonts.AddTail(new CEDOCFont());
        SeedColourTable(colours);
    }
    ~RunsOutput()
    {
        for (CEDOCObList* list : {&fonts, &colours})
            while (!list->IsEmpty())
                delete list->RemoveHead();
    }
};

std::string RunBox(const CEDOCRect& box)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.1f %.1f %.1f %.1f", box.left, box.top, box.right, box.bottom);
    return buffer;
}

void WriteGroup(const ParagraphText& text, const CEDOCRect& segmentBox, const CEDOCPage& page, RunsOutput& output,
                AdjustPhrase::MeasureContext& context)
{
    if (!output.doc) {
        std::string out = "segment " + RunBox(text.groupBox) + " lines " + std::to_string(text.lineCount) + "\n";
        if (text.lead.IsTextWithFont()) {
            out += "  lead {";
            WriteRunFormatting(out, text.lead, output.fonts, output.colours, context, false);
            out += "}\n";
        }
        for (const RtfRun& run : text.runs) {
            if (run.IsTab()) {
                out += "  tab\n";
            } else if (!run.IsText()) {
                out += "  item " + RunBox(run.Box()) + "\n";
            } else {
                if (run.leaderKind == kLeaderDots)
                    out += "  tab dots\n";
                out += "  run {";
                WriteRunFormatting(out, run, output.fonts, output.colours, context, false);
                out += "}\n";
            }
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        return;
    }
    std::string& body = output.body;
    body += "\\pard\\plain ";
    if (text.rightToLeft)
        body += "\\rtlpar";
    for (const RtfRun& run : text.runs)
        if (run.leaderKind == kLeaderDots)
            platform::AppendPrintf(body, "\\tqr\\tldot\\tx%d",
                                   platform::TwipsFromPoints(segmentBox.right - page.pageRect.left));
    body += " ";
    if (text.lead.IsTextWithFont()) {
        body += "{";
        WriteRunFormatting(body, text.lead, output.fonts, output.colours, context, false);
        body += "}\\tab ";
    }
    for (size_t i = 0; i < text.runs.size(); ++i) {
        const RtfRun& run = text.runs[i];
        if (run.IsTab()) {
            body += "\\tab ";
        } else if (run.IsText()) {
            body += "{";
            WriteRunFormatting(body, run, output.fonts, output.colours, context, false);
            body += "}";
        }
    }
    body += "\\par\n";
}

int RunRtfRuns(const ProbeArgs& args)
{
    if (args.positional.size() != 1)
        throw std::invalid_argument("usage: rtf-runs [--page N] FILE [--password P] [--options HEX] [--doc]");
    ProbeConversion conversion;
    if (!ReadProbeConversion(args, conversion))
        return kProbeUsage;
    uint32_t options = 0;
    ReadProbeOptions(args, options);
    RunsOutput output;
    output.doc = args.Flag("--doc");
    const WordDictionaryOnDemand words(conversion.dataFolder);
    const DehyphenationLookup lookup = words.Lookup();
    if (options & kRtfOptionWordDictionary)
        output.dictionary = &lookup;
    CosDocRef doc;
    const std::u16string path = platform::Utf8ToUtf16(args.positional[0]);
    std::string password = ProbePasswordList(args);
    CosOpenDocument(doc, path.c_str(), password.data());
    int first = 0, last = 0;
    if (!ProbePageRange(args, CosDocGetPageCount(doc), first, last))
        return kProbeUsage;
    int result = kProbeOk;
    for (int number = first; number <= last; ++number) {
        if (!output.doc)
            std::printf("page %d\n", number);
        std::unique_ptr<CEDOCDocument> document;
        try {
            document = LoadProbePage(conversion, doc, number - 1);
        } catch (...) {
            std::fprintf(stderr, "page %d: %s\n", number, CurrentPageFailure().message.c_str());
            result = kProbeFailure;
            continue;
        }
        if (!document) {
            result = kProbeFailure;
            continue;
        }
        for (ListPosition p = document->pages.GetHeadPosition(); p;) {
            CEDOCPage& page = *static_cast<CEDOCPage*>(document->pages.GetNextValue(p));
            BuildPageRuns(page, conversion.settings, PageRunTables{&output.fonts, &output.colours, output.dictionary},
                          [&](const ParagraphText& text, const CEDOCRect& box, AdjustPhrase::MeasureContext& context) {
                              WriteGroup(text, box, page, output, context);
                          });
        }
        if (output.doc && number < last)
            output.body += "\\page\n";
    }
    if (output.doc) {
        CEDOCObList lists(10);
        RtfIdSequence ids;
        std::string rtf;
        WriteDocumentPrologue(rtf, output.fonts, output.colours, lists, ids);
        rtf += output.body;
        WriteDocumentEnd(rtf);
        std::fwrite(rtf.data(), 1, rtf.size(), stdout);
    }
    return result;
}

ProbeRegistration probeRtfRunsRegistration("rtf-runs", "[--page N] FILE [--password P] [--options HEX] [--doc]", &RunRtfRuns);

} // namespace
