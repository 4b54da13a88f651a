#include "tools/probe/ProbeAnalysis.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lists/BList.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/zones/TableCsv.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <string>
#include <vector>

namespace {

std::string Utf8(const CEDOCString& text)
{
    return platform::Utf16ToUtf8(std::u16string_view(text.GetBuffer(), static_cast<size_t>(text.GetLength())));
}

// Set while a page mirrored for right-to-left analysis is printed.
bool gMirroredPage = false;

// The mirror reversed every phrase, which puts Arabic in reading order but turns the Latin
// words and numbers set among it backwards: each run of them is turned back, as the writers
// cut and reorder mixed runs.
std::string UnmirrorLeftToRightRuns(const std::string& line)
{
    std::u16string text = platform::Utf8ToUtf16(line);
    auto leftToRight = [](char16_t unit) { return unit != u' ' && unit != u'\t' && RtlCharClass(unit) == 0; };
    for (size_t i = 0; i < text.size();) {
        if (!leftToRight(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && leftToRight(text[end]))
            ++end;
        std::reverse(text.begin() + static_cast<std::ptrdiff_t>(i), text.begin() + static_cast<std::ptrdiff_t>(end));
        i = end;
    }
    return platform::Utf16ToUtf8(text);
}

void Emit(const std::string& line)
{
    if (line.empty())
        return;
    const std::string out = gMirroredPage ? UnmirrorLeftToRightRuns(line) : line;
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fputc('\n', stdout);
}

// The last row of --what lists waits for the next page: a word at its top may end the item.
std::string gPendingListRow;

void FlushListRow()
{
    // The row's texts were turned back already when it was made.
    const bool mirrored = gMirroredPage;
    gMirroredPage = false;
    Emit(gPendingListRow);
    gMirroredPage = mirrored;
    gPendingListRow.clear();
}

// The words of a line's phrases, spaced as the CSV writer spaces a cell's text. A list item
// merged from several lines holds a null entry between them: each line is spaced on its own
// and the lines are joined by a space.
std::string ObjectsText(const CEDOCObList& objects, const CEDOCObject* skip = nullptr)
{
    std::string text;
    CEDOCObList phrases(10);
    auto flush = [&]() {
        const std::string part = Utf8(PlainTextOf(phrases, false));
        phrases.RemoveAll();
        if (part.empty())
            return;
        if (!text.empty())
            text += ' ';
        text += part;
    };
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCObject* object = objects.GetNextValue(p);
        if (!object)
            flush();
        else if (AsPhrase(object) && object != skip)
            phrases.AddTail(object);
    }
    flush();
    return text;
}

// Turned or slanted text: two words are apart when the baseline of the one ends clearly
// before the other's begins.
std::string TurnedText(const CEDOCObList& phrases)
{
    std::string text;
    const CEDOCPhrase* previous = nullptr;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
        if (previous) {
            float gap;
            if (!previous->letters.IsEmpty() && !phrase->letters.IsEmpty()) {
                const CEDOCPoint& end = static_cast<const CEDOCLetter*>(previous->letters.GetTail())->baselineEnd;
                const CEDOCPoint& start = static_cast<const CEDOCLetter*>(phrase->letters.GetHead())->baselineStart;
                gap = std::hypot(start.x - end.x, start.y - end.y);
            } else {
                gap = std::max(phrase->bottom - previous->top, previous->bottom - phrase->top);
            }
            if (gap > 0.25f * CharWidth(*previous))
                text += ' ';
        }
        text += Utf8(phrase->text);
        previous = phrase;
    }
    return text;
}

std::string LineText(const BLineBase& line)
{
    CEDOCObList phrases(10);
    bool turned = true;
    for (ListPosition p = line.objects.GetHeadPosition(); p;)
        if (CEDOCObject* object = line.objects.GetNextValue(p); const CEDOCPhrase* phrase = AsPhrase(object)) {
            phrases.AddTail(object);
            turned = turned && phrase->angle != 0;
        }
    if (turned && !phrases.IsEmpty())
        return TurnedText(phrases);
    return ObjectsText(line.objects);
}

// What the page's content is printed as: the text, or the rows of its lists.
struct TextOutput {
    bool lists = false;
    int groupMode = 1;     // 1 as the RTF writer groups list items, 3 as the HTML writer
    ListTrail* trail = nullptr;
};

// The writers' preparation of a found list: the markers taken out of the lines, stray levels
// dropped, the lines merged into items and every item given its depth.
void PrepareList(BList& list, int groupMode)
{
    list.PruneLevels();
    list.AssignLineMarkers();
    list.GroupLinesIntoItems(groupMode);
    list.SortLevelsByIndent({});
}

// One row per item: list number, depth, marker, text; or the item's text alone, whose marker
// is not part of the text a conversion writes.
void PrintList(BList& list, const TextOutput& output)
{
    PrepareList(list, output.groupMode);
    struct Row {
        const CEDOCPhrase* marker;
        int depth;
        std::string text;
        float textLeft;
    };
    std::vector<Row> rows;
    for (ListPosition p = list.lines.GetHeadPosition(); p;) {
        const auto* line = static_cast<const BHybridLine*>(list.lines.GetNextValue(p));
        const CEDOCPhrase* marker = line->markerPhrase;
        int depth = std::max(line->listDepth, 0);
        // A sub-list whose first item shares the item's line: that item is what the line holds.
        const CEDOCPhrase* inner = marker ? FindInnerMarker(list, *line, depth) : nullptr;
        if (inner)
            marker = inner;
        rows.push_back({marker, depth, ObjectsText(line->objects, inner), line->GetFirstObjectLeft()});
    }
    if (!output.lists) {
        for (const Row& row : rows)
            Emit(row.text);
        return;
    }
    ListTrail& trail = *output.trail;
    const Row* first = nullptr;
    for (const Row& row : rows)
        if (row.marker) {
            first = &row;
            break;
        }
    const int offset = trail.BeginList(first ? first->marker : nullptr, first ? first->depth : 0);
    for (const Row& row : rows) {
        const std::string marker = row.marker ? Utf8(row.marker->text) : std::string();
        if (row.text.empty() && marker.empty())
            continue;
        const int depth = std::max(row.depth + offset, 0);
        // The list number and depth are ours, not the page's: only the page's texts are turned back.
        const bool mirrored = gMirroredPage;
        const std::string text = mirrored ? UnmirrorLeftToRightRuns(marker + "\t" + row.text) : marker + "\t" + row.text;
        gMirroredPage = false;
        FlushListRow();
        gPendingListRow = std::to_string(trail.number) + "\t" + std::to_string(depth) + "\t" + text;
        gMirroredPage = mirrored;
        if (row.marker)
            trail.NoteMarker(*row.marker, depth);
        trail.NoteItemText(row.textLeft);
    }
}

// A word broken at a line end ("in-" over "ternational") is one word again, as the writers'
// dehyphenation makes it; a hyphen before a capital or a digit stays.
bool EndsInBrokenWord(const std::string& text, const std::string& next)
{
    const size_t n = text.size();
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return n >= 2 && text[n - 1] == '-' && letter(text[n - 2]) && !next.empty() && next[0] >= 'a' && next[0] <= 'z';
}

void PrintLines(const CEDOCObList& lines, const TextOutput& output)
{
    if (output.lists) {
        if (lines.IsEmpty())
            return;
        // A line at the top of a page that ends the last item of the page before joins it.
        const auto* first = static_cast<const BHybridLine*>(lines.GetHead());
        if (!gPendingListRow.empty() && output.trail->ContinuesLastItem(first->GetFirstObjectLeft())) {
            const std::string text = LineText(*first);
            gPendingListRow += " " + (gMirroredPage ? UnmirrorLeftToRightRuns(text) : text);
            if (lines.GetCount() == 1)
                return;
        }
        output.trail->NoteText();
        return;
    }
    std::string text;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const std::string line = LineText(*static_cast<const BHybridLine*>(lines.GetNextValue(p)));
        if (line.empty())
            continue;
        if (EndsInBrokenWord(text, line))
            text.pop_back();
        else if (!text.empty())
            text += ' ';
        text += line;
    }
    Emit(text);
}

void PrintTable(const BTable& table, const TextOutput& output)
{
    if (output.lists) {
        output.trail->NoteText();
        return;
    }
    for (ListPosition p = table.rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const BRow*>(table.rows.GetNextValue(p));
        std::string text;
        ListPosition c;
        bool first = true;
        for (const BCell* cell = row->FirstCell(c); cell; cell = row->NextCell(c)) {
            if (!first)
                text += '\t';
            first = false;
            if (!cell->mergedLeft && !cell->mergedAbove)
                text += Utf8(cell->GetPlainText(false));
        }
        if (text.find_first_not_of('\t') != std::string::npos)
            Emit(text);
    }
}

// The analysis hands out its segments for writing; preparing a list for output changes it.
void PrintSegment(BSegment& segment, const TextOutput& output)
{
    if (const auto* text = dynamic_cast<const BTextSegment*>(&segment)) {
        PrintLines(text->lines, output);
        return;
    }
    // The labels of a chart or drawing are part of the picture the region is written as.
    const auto* structured = dynamic_cast<const BStructSegment*>(&segment);
    if (segment.GetKind() == kSegmentGraphic || (structured && structured->graphicRegion))
        return;
    // A column of running line numbers is margin furniture, not text.
    if (structured && structured->lineNumberColumn)
        return;
    BStructure* structure = segment.GetStructure();
    if (const auto* table = dynamic_cast<const BTable*>(structure)) {
        PrintTable(*table, output);
    } else if (auto* list = dynamic_cast<BList*>(structure)) {
        PrintList(*list, output);
    } else if (output.lists) {
        output.trail->NoteText();
    } else {
        CEDOCObList phrases(10);
        segment.CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
        Emit(Utf8(PlainTextOf(phrases, false)));
    }
}

void PrintTree(const BSubpage& node, const TextOutput& output)
{
    for (ListPosition p = node.children.GetHeadPosition(); p;)
        PrintTree(*static_cast<const BSubpage*>(node.children.GetNextValue(p)), output);
    for (ListPosition p = node.orderedSegments.GetHeadPosition(); p;)
        PrintSegment(*static_cast<BSegment*>(node.orderedSegments.GetNextValue(p)), output);
}

void PrintAndDelete(CEDOCObList& segments, const TextOutput& output)
{
    while (!segments.IsEmpty()) {
        auto* segment = static_cast<BSegment*>(segments.RemoveHead());
        PrintSegment(*segment, output);
        delete segment;
    }
}

void PrintContent(CEDOCPage& page, const std::string& mode, const ConversionSettings& settings, bool mirrored,
                  const TextOutput& output)
{
    gMirroredPage = mirrored;
    const unsigned flags = settings.flags;
    if (mode == "csv") {
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Csv);
        zones.keywords = settings.keywords.get();
        CEDOCObList tables(10);
        zones.AnalyzePageForTables(page, tables);
        PrintAndDelete(tables, output);
        return;
    }
    if (mode == "html") {
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Html);
        zones.keywords = settings.keywords.get();
        BSubpage root;
        CEDOCObList boxes(10);
        zones.AnalyzePageForHtml(page, root, boxes);
        PrintTree(root, output);
        root.ReleaseSegments();
        PrintAndDelete(boxes, output);
        return;
    }
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage, flags, settings.zoneFactor);
    zones.keywords = settings.keywords.get();
    CEDOCObList boxes(10), skewed(10), lineNumbers(10);
    if (flags & 0x800000) {
        // The probe reads no zones from the document: an empty set shows the fallback.
        CEDOCObList rows(10);
        const int result = zones.AnalyzePageWithGivenZones(page, rows, boxes, &skewed);
        if (!output.lists)
            std::printf("given zones: %d\n", result);
    } else {
        std::list<CEDOCObGroupList*> groups;
        zones.AnalyzePage(page, groups, boxes, &skewed, (flags & BWSZones::kFlagNoGraphicRegions) ? 0 : 1,
                          &lineNumbers);
        for (CEDOCObGroupList* band : groups) {
            for (CEDOCObGroup* group : band->groups)
                for (ListPosition p = group->objects.GetHeadPosition(); p;)
                    PrintSegment(*static_cast<BSegment*>(group->objects.GetNextValue(p)), output);
            delete band;
        }
    }
    PrintAndDelete(boxes, output);
    while (!lineNumbers.IsEmpty())
        delete lineNumbers.RemoveHead();
    while (!skewed.IsEmpty()) {
        CEDOCObject* object = skewed.RemoveHead();
        if (const CEDOCPhrase* phrase = AsPhrase(object); phrase && !output.lists)
            Emit(Utf8(phrase->text));
        delete object;
    }
}

} // namespace

void PrintAnalysedText(CEDOCPage& page, const std::string& mode, const ConversionSettings& settings, bool mirrored)
{
    PrintContent(page, mode, settings, mirrored, TextOutput{false, mode == "html" ? 3 : 1, nullptr});
}

void PrintAnalysedLists(CEDOCPage& page, const std::string& mode, const ConversionSettings& settings, bool mirrored,
                        ListTrail& trail)
{
    trail.BeginPage();
    PrintContent(page, mode, settings, mirrored, TextOutput{true, mode == "html" ? 3 : 1, &trail});
}

void PrintAnalysedTables(CEDOCPage& page, const ConversionSettings& settings, int pageNumber, int& tableNumber)
{
    WritePageTablesCsv(page, settings.keywords.get(), pageNumber, tableNumber, false, stdout);
}

void FinishAnalysedLists()
{
    FlushListRow();
}
