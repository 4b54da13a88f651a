#include "tools/probe/ProbeAnalysis.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/graphics/VectorGraphics.h"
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
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <string>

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

// The words of a line's phrases, spaced as the CSV writer spaces a cell's text.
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
    return Utf8(PlainTextOf(phrases, false));
}

// A word broken at a line end ("in-" over "ternational") is one word again, as the writers'
// dehyphenation makes it; a hyphen before a capital or a digit stays.
bool EndsInBrokenWord(const std::string& text, const std::string& next)
{
    const size_t n = text.size();
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return n >= 2 && text[n - 1] == '-' && letter(text[n - 2]) && !next.empty() && next[0] >= 'a' && next[0] <= 'z';
}

void PrintLines(const CEDOCObList& lines)
{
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

void PrintTable(const BTable& table)
{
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

void PrintSegment(const BSegment& segment)
{
    if (const auto* text = dynamic_cast<const BTextSegment*>(&segment)) {
        PrintLines(text->lines);
        return;
    }
    // The labels of a chart or drawing are part of the picture the region is written as.
    const auto* structured = dynamic_cast<const BStructSegment*>(&segment);
    if (segment.GetKind() == kSegmentGraphic || (structured && structured->graphicRegion))
        return;
    // A column of running line numbers is margin furniture, not text.
    if (structured && structured->lineNumberColumn)
        return;
    const BStructure* structure = segment.GetStructure();
    if (const auto* table = dynamic_cast<const BTable*>(structure)) {
        PrintTable(*table);
    } else if (const auto* list = dynamic_cast<const BList*>(structure)) {
        // Items were grouped from their lines: one line per item, its marker first.
        for (ListPosition p = list->lines.GetHeadPosition(); p;) {
            const auto* line = static_cast<const BHybridLine*>(list->lines.GetNextValue(p));
            std::string text = LineText(*line);
            if (const CEDOCPhrase* marker = line->markerPhrase)
                text = Utf8(marker->text) + (text.empty() ? "" : " " + text);
            Emit(text);
        }
    } else {
        CEDOCObList phrases(10);
        segment.CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
        Emit(Utf8(PlainTextOf(phrases, false)));
    }
}

void PrintTree(const BSubpage& node)
{
    for (ListPosition p = node.children.GetHeadPosition(); p;)
        PrintTree(*static_cast<const BSubpage*>(node.children.GetNextValue(p)));
    for (ListPosition p = node.orderedSegments.GetHeadPosition(); p;)
        PrintSegment(*static_cast<const BSegment*>(node.orderedSegments.GetNextValue(p)));
}

void PrintAndDelete(CEDOCObList& segments)
{
    while (!segments.IsEmpty()) {
        auto* segment = static_cast<BSegment*>(segments.RemoveHead());
        PrintSegment(*segment);
        delete segment;
    }
}

// What the writers' page loader does before the analysis.
void PreparePage(CEDOCPage& page)
{
    AnalyzeVectorGraphics(page);
    gMirroredPage = IsRightToLeftDominant(page.phrases);
    if (gMirroredPage)
        MirrorPageX(page);
}

} // namespace

void PrintAnalysedText(CEDOCPage& page, const std::string& mode, unsigned flags)
{
    PreparePage(page);
    if (mode == "csv") {
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Csv);
        CEDOCObList tables(10);
        zones.AnalyzePageForTables(page, tables);
        PrintAndDelete(tables);
        return;
    }
    if (mode == "html") {
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Html);
        BSubpage root;
        CEDOCObList boxes(10);
        zones.AnalyzePageForHtml(page, root, boxes);
        PrintTree(root);
        root.ReleaseSegments();
        PrintAndDelete(boxes);
        return;
    }
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage, flags);
    CEDOCObList boxes(10), skewed(10), lineNumbers(10);
    if (flags & 0x800000) {
        // The probe reads no zones from the document: an empty set shows the fallback.
        CEDOCObList rows(10);
        const int result = zones.AnalyzePageWithGivenZones(page, rows, boxes, &skewed);
        std::printf("given zones: %d\n", result);
    } else {
        std::list<CEDOCObGroupList*> groups;
        zones.AnalyzePage(page, groups, boxes, &skewed, (flags & BWSZones::kFlagNoGraphicRegions) ? 0 : 1,
                          &lineNumbers);
        for (CEDOCObGroupList* band : groups) {
            for (CEDOCObGroup* group : band->groups)
                for (ListPosition p = group->objects.GetHeadPosition(); p;)
                    PrintSegment(*static_cast<const BSegment*>(group->objects.GetNextValue(p)));
            delete band;
        }
    }
    PrintAndDelete(boxes);
    while (!lineNumbers.IsEmpty())
        delete lineNumbers.RemoveHead();
    while (!skewed.IsEmpty()) {
        CEDOCObject* object = skewed.RemoveHead();
        if (const CEDOCPhrase* phrase = AsPhrase(object))
            Emit(Utf8(phrase->text));
        delete object;
    }
}

void PrintAnalysedTables(CEDOCPage& page, int pageNumber, int& tableNumber)
{
    PreparePage(page);
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Csv);
    CEDOCObList tables(10);
    zones.AnalyzePageForTables(page, tables);
    while (!tables.IsEmpty()) {
        auto* segment = static_cast<BSegment*>(tables.RemoveHead());
        if (const auto* table = dynamic_cast<const BTable*>(segment->GetStructure())) {
            std::printf("***** Table %d (Page %d) *****\n\n", tableNumber++, pageNumber);
            std::fflush(stdout);
            table->WriteCSV(stdout);
        }
        delete segment;
    }
}
