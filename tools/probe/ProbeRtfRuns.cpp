// probe rtf-runs [--page N] FILE [--options HEX] [--doc]: the RTF runs of every text segment
// of the analysed page (every page without --page), in reading order: the segment's box, then
// one "run" line per run with its formatting and its text as the body would hold it, "tab" for
// a tab separator ("tab dots" after a dot leader) and "item" for a picture, path or field among
// the words. A table gives a segment per cell, a list one per item (its marker as the lead).
// Each group is built with its segment's box as group box and the band between its neighbours
// as vertical room. --doc writes instead a small RTF document: the prologue and one paragraph
// per segment. With option 0x20 the data folder's word list joins words broken at line ends.
#include "tools/probe/ProbeCommand.h"
#include "tools/probe/ProbeExtract.h"
#include "tools/probe/ProbeLoad.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lists/BList.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/page/failure/PageFailure.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/measure/MeasureContext.h"
#include "engine/rtf/prologue/DocumentTables.h"
#include "engine/rtf/runs/ParagraphText.h"
#include "engine/rtf/runs/RunText.h"
#include "engine/rtf/words/WordDictionary.h"
#include "platform/text/Formatted.h"
#include "platform/text/RtfUnits.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One group to build: its lines (owned when made here), box and lead phrase.
struct Segment {
    std::vector<const BHybridLine*> lines;
    std::vector<std::unique_ptr<BHybridLine>> made;
    CEDOCRect box;
    const CEDOCPhrase* lead = nullptr;
    bool contents = false;
};

// Lines for loose objects (a table cell's): by baseline bands, top down, left to right.
void LinesOfObjects(const CEDOCObList& objects, Segment& segment)
{
    std::vector<CEDOCConstruct*> items;
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (auto* object = dynamic_cast<CEDOCConstruct*>(objects.GetNextValue(p)))
            items.push_back(object);
    std::stable_sort(items.begin(), items.end(), [](const CEDOCConstruct* a, const CEDOCConstruct* b) {
        return a->bottom > b->bottom;
    });
    std::vector<std::vector<CEDOCConstruct*>> bands;
    for (CEDOCConstruct* item : items) {
        if (bands.empty() || item->top < bands.back().front()->bottom)
            bands.emplace_back();
        bands.back().push_back(item);
    }
    for (auto& band : bands) {
        std::stable_sort(band.begin(), band.end(),
                         [](const CEDOCConstruct* a, const CEDOCConstruct* b) { return a->left < b->left; });
        auto line = std::make_unique<BHybridLine>(band.front());
        for (size_t i = 1; i < band.size(); ++i)
            line->AddObject(band[i]);
        segment.lines.push_back(line.get());
        segment.made.push_back(std::move(line));
    }
}

void BoxOfLines(Segment& segment)
{
    bool any = false;
    for (const BHybridLine* line : segment.lines) {
        CEDOCRect bounds;
        if (!line->GetBounds(bounds))
            continue;
        if (!any)
            segment.box = bounds;
        segment.box.left = std::min(segment.box.left, bounds.left);
        segment.box.right = std::max(segment.box.right, bounds.right);
        segment.box.top = std::max(segment.box.top, bounds.top);
        segment.box.bottom = std::min(segment.box.bottom, bounds.bottom);
        any = true;
    }
}

void CollectSegments(BSegment& segment, std::vector<Segment>& out)
{
    if (const auto* text = dynamic_cast<const BTextSegment*>(&segment)) {
        Segment group;
        for (ListPosition p = text->lines.GetHeadPosition(); p;) {
            const auto* line = static_cast<const BHybridLine*>(text->lines.GetNextValue(p));
            group.lines.push_back(line);
            group.contents = group.contents || line->HasDotLeader();
        }
        BoxOfLines(group);
        if (!group.lines.empty())
            out.push_back(std::move(group));
        return;
    }
    const auto* structured = dynamic_cast<const BStructSegment*>(&segment);
    if (segment.GetKind() == kSegmentGraphic || (structured && (structured->graphicRegion || structured->lineNumberColumn)))
        return;
    BStructure* structure = segment.GetStructure();
    if (const auto* table = dynamic_cast<const BTable*>(structure)) {
        for (ListPosition p = table->rows.GetHeadPosition(); p;) {
            const auto* row = static_cast<const BRow*>(table->rows.GetNextValue(p));
            ListPosition c;
            for (const BCell* cell = row->FirstCell(c); cell; cell = row->NextCell(c)) {
                if (cell->mergedLeft || cell->mergedAbove)
                    continue;
                CEDOCObList objects(10);
                cell->CollectObjects(objects, false, false, false);
                Segment group;
                LinesOfObjects(objects, group);
                BoxOfLines(group);
                if (!group.lines.empty())
                    out.push_back(std::move(group));
            }
        }
    } else if (auto* list = dynamic_cast<BList*>(structure)) {
        list->PruneLevels();
        list->AssignLineMarkers();
        list->GroupLinesIntoItems(1);
        for (ListPosition p = list->lines.GetHeadPosition(); p;) {
            const auto* line = static_cast<const BHybridLine*>(list->lines.GetNextValue(p));
            Segment group;
            group.lines.push_back(line);
            group.lead = line->markerPhrase;
            BoxOfLines(group);
            out.push_back(std::move(group));
        }
    } else {
        CEDOCObList objects(10);
        segment.CollectObjectsByType(&objects, nullptr, nullptr, nullptr);
        Segment group;
        LinesOfObjects(objects, group);
        BoxOfLines(group);
        if (!group.lines.empty())
            out.push_back(std::move(group));
    }
}

struct RunsOutput {
    bool doc = false;
    const WordDictionary* dictionary = nullptr;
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

std::string Box(const CEDOCRect& box)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.1f %.1f %.1f %.1f", box.left, box.top, box.right, box.bottom);
    return buffer;
}

void WriteGroup(const ParagraphText& text, const Segment& segment, const CEDOCPage& page, RunsOutput& output,
                AdjustPhrase::MeasureContext& context)
{
    if (!output.doc) {
        std::string out = "segment " + Box(text.groupBox) + " lines " + std::to_string(text.lineCount) + "\n";
        if (text.lead.IsTextWithFont()) {
            out += "  lead {";
            WriteRunFormatting(out, text.lead, output.fonts, output.colours, context, false);
            out += "}\n";
        }
        for (const TextRun& run : text.runs) {
            if (run.IsTab()) {
                out += "  tab\n";
            } else if (!run.IsText()) {
                out += "  item " + Box(run.Box()) + "\n";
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
    for (const TextRun& run : text.runs)
        if (run.leaderKind == kLeaderDots)
            platform::AppendPrintf(body, "\\tqr\\tldot\\tx%d",
                                   platform::TwipsFromPoints(segment.box.right - page.pageRect.left));
    body += " ";
    if (text.lead.IsTextWithFont()) {
        body += "{";
        WriteRunFormatting(body, text.lead, output.fonts, output.colours, context, false);
        body += "}\\tab ";
    }
    for (size_t i = 0; i < text.runs.size(); ++i) {
        const TextRun& run = text.runs[i];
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

void BuildPage(CEDOCPage& page, const ConversionSettings& settings, RunsOutput& output)
{
    const bool rightToLeft = IsRightToLeftDominant(page.phrases);
    if (rightToLeft)
        MirrorPageX(page);
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage, settings.flags, settings.zoneFactor);
    zones.keywords = settings.keywords.get();
    std::list<CEDOCObGroupList*> bands;
    CEDOCObList boxes(10), skewed(10), lineNumbers(10);
    zones.AnalyzePage(page, bands, boxes, &skewed, (settings.flags & BWSZones::kFlagNoGraphicRegions) ? 0 : 1,
                      &lineNumbers);
    std::vector<Segment> segments;
    for (CEDOCObGroupList* band : bands)
        for (CEDOCObGroup* group : band->groups)
            for (ListPosition p = group->objects.GetHeadPosition(); p;)
                CollectSegments(*static_cast<BSegment*>(group->objects.GetNextValue(p)), segments);
    for (ListPosition p = boxes.GetHeadPosition(); p;)
        CollectSegments(*static_cast<BSegment*>(boxes.GetNextValue(p)), segments);

    AdjustPhrase::MeasureContext context;
    context.Open(&output.fonts, &settings);
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& segment = segments[i];
        // The band between the neighbours above and below.
        CEDOCRect room = segment.box;
        room.top = i > 0 ? std::max(segments[i - 1].box.bottom, segment.box.top) : page.pageRect.top;
        room.bottom = i + 1 < segments.size() ? std::min(segments[i + 1].box.top, segment.box.bottom) : page.pageRect.bottom;
        ParagraphRequest request;
        request.settings = &settings;
        request.page = &page;
        request.fonts = &output.fonts;
        request.colours = &output.colours;
        request.lines = segment.lines;
        request.groupBox = segment.box;
        request.leadPhrase = segment.lead;
        request.verticalRoom = &room;
        request.wantFirstLineIndent = true;
        request.wantLineSpacing = true;
        request.rightToLeft = rightToLeft;
        request.dictionary = output.dictionary;
        request.tableOfContents = segment.contents;
        request.context = &context;
        ParagraphText text;
        BuildParagraphText(request, text);
        WriteGroup(text, segment, page, output, context);
    }
    context.Close();
    for (CEDOCObGroupList* band : bands)
        delete band;
    for (CEDOCObList* list : {&boxes, &lineNumbers, &skewed})
        while (!list->IsEmpty())
            delete list->RemoveHead();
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
    std::unique_ptr<WordDictionary> dictionary;
    if (options & kRtfOptionWordDictionary) {
        dictionary = LoadWordDictionary(conversion.dataFolder);
        output.dictionary = dictionary.get();
    }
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
        for (ListPosition p = document->pages.GetHeadPosition(); p;)
            BuildPage(*static_cast<CEDOCPage*>(document->pages.GetNextValue(p)), conversion.settings, output);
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

ProbeRegistration reg("rtf-runs", "[--page N] FILE [--password P] [--options HEX] [--doc]", &RunRtfRuns);

} // namespace
