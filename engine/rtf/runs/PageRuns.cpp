#include "engine/rtf/runs/PageRuns.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lists/BList.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/measure/MeasureContext.h"

#include <algorithm>
#include <list>
#include <memory>
#include <vector>

namespace {

// A run of dots among the words or the leaders: the line is a contents line.
bool HoldsDotRun(const CEDOCObList& objects)
{
    int dots = 0;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const auto* phrase = dynamic_cast<const CEDOCPhrase*>(objects.GetNextValue(p));
        const bool dotted = phrase && phrase->text.GetLength() > 0 && IsRepeatedChar(*phrase, u'.');
        dots = dotted ? dots + phrase->text.GetLength() : 0;
        if (dots > 3)
            return true;
    }
    return false;
}

bool IsContentsLine(const BHybridLine& line)
{
    return line.HasDotLeader() || HoldsDotRun(line.objects) || HoldsDotRun(line.leaders);
}

// The group's box, and whether it is a contents line.
void BoxOfLines(LineGroup& segment)
{
    BoxOfLineObjects(segment);
    for (const BHybridLine* line : segment.lines)
        segment.contents = segment.contents || IsContentsLine(*line);
}

// Lines of entries led by dots to their numbers each take a group of their own: joined into
// one paragraph, an entry's number and the next entry run on as one piece of text, and the
// tab and leader before every number after the first line are lost.
bool SplitContentsLines(LineGroup& group, std::vector<LineGroup>& out)
{
    if (!group.contents || group.lines.size() < 2 ||
        std::count_if(group.lines.begin(), group.lines.end(), [](const BHybridLine* line) { return IsContentsLine(*line); }) < 2)
        return false;
    const size_t first = out.size();
    for (const BHybridLine* line : group.lines) {
        LineGroup single;
        single.lines.push_back(line);
        if (!BoxOfLineObjects(single))
            continue;
        single.contents = true;
        out.push_back(std::move(single));
    }
    // Each line's box reaches down to the next line's top: the paragraphs keep the page's
    // line pitch.
    for (size_t i = first; i + 1 < out.size(); ++i)
        out[i].box.bottom = std::min(out[i].box.bottom, out[i + 1].box.top);
    return true;
}

} // namespace

namespace {

// Whether `script`, met first since it stands higher, is a script set smaller beside `base`, the
// text its line is placed by: a superscript stacked over a subscript (or a footnote mark) would
// else hold the band up, and the lowered script below would leave for a band of its own. A
// letter far larger (a drop cap, a display sign) is no base: its bottom would pull the next
// line in.
bool RaisedScriptOf(const CEDOCConstruct& script, const CEDOCConstruct& base)
{
    const auto* small = dynamic_cast<const CEDOCPhrase*>(&script);
    const auto* large = dynamic_cast<const CEDOCPhrase*>(&base);
    return small && large && large->size > 1.2f * small->size && large->size <= 1.6f * small->size;
}

} // namespace

void LinesOfObjects(const CEDOCObList& objects, LineGroup& segment)
{
    std::vector<CEDOCConstruct*> items;
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (auto* object = dynamic_cast<CEDOCConstruct*>(objects.GetNextValue(p)))
            items.push_back(object);
    std::stable_sort(items.begin(), items.end(), [](const CEDOCConstruct* a, const CEDOCConstruct* b) {
        return a->bottom > b->bottom;
    });
    // A band is placed by its first object of a text line's height: a sliver (a piece of a bar
    // or rule drawn from a font, its box a stroke's height) sits above the text's bottom, and a
    // lowered script would leave the line for a band of its own, written after the line.
    auto holdsText = [](const CEDOCConstruct* object) {
        const auto* phrase = dynamic_cast<const CEDOCPhrase*>(object);
        return phrase && !phrase->text.IsEmpty() && !IsBlankPhrase(*phrase) &&
               object->top - object->bottom >= 0.25f * phrase->size;
    };
    std::vector<std::vector<CEDOCConstruct*>> bands;
    const CEDOCConstruct* reference = nullptr;
    for (CEDOCConstruct* item : items) {
        if (bands.empty() || item->top < reference->bottom) {
            bands.emplace_back();
            reference = item;
        } else if (!holdsText(reference) && holdsText(item)) {
            reference = item;
        } else if (holdsText(item) && item->bottom < reference->bottom && RaisedScriptOf(*reference, *item)) {
            reference = item;
        }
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

bool BoxOfLineObjects(LineGroup& group)
{
    // A list item merged from several lines holds a null entry between them.
    bool any = false;
    for (const BHybridLine* line : group.lines)
        for (ListPosition p = line->objects.GetHeadPosition(); p;) {
            const auto* object = dynamic_cast<const CEDOCConstruct*>(line->objects.GetNextValue(p));
            if (!object)
                continue;
            if (!any)
                group.box = *object;
            group.box.left = std::min(group.box.left, object->left);
            group.box.right = std::max(group.box.right, object->right);
            group.box.top = std::max(group.box.top, object->top);
            group.box.bottom = std::min(group.box.bottom, object->bottom);
            any = true;
        }
    return any;
}

void CollectLineGroups(BSegment& segment, std::vector<LineGroup>& out)
{
    if (const auto* text = dynamic_cast<const BTextSegment*>(&segment)) {
        LineGroup group;
        for (ListPosition p = text->lines.GetHeadPosition(); p;) {
            const auto* line = static_cast<const BHybridLine*>(text->lines.GetNextValue(p));
            group.lines.push_back(line);
        }
        BoxOfLines(group);
        if (!group.lines.empty() && !SplitContentsLines(group, out))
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
                LineGroup group;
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
            LineGroup group;
            group.lines.push_back(line);
            group.lead = line->markerPhrase;
            BoxOfLines(group);
            out.push_back(std::move(group));
        }
    } else {
        CEDOCObList objects(10);
        segment.CollectObjectsByType(&objects, nullptr, nullptr, nullptr);
        LineGroup group;
        LinesOfObjects(objects, group);
        BoxOfLines(group);
        if (!group.lines.empty())
            out.push_back(std::move(group));
    }
}

void BuildPageRuns(CEDOCPage& page, const ConversionSettings& settings, const PageRunTables& tables,
                   const PageGroupSink& sink)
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
    std::vector<LineGroup> segments;
    for (CEDOCObGroupList* band : bands)
        for (CEDOCObGroup* group : band->groups)
            for (ListPosition p = group->objects.GetHeadPosition(); p;)
                CollectLineGroups(*static_cast<BSegment*>(group->objects.GetNextValue(p)), segments);
    for (ListPosition p = boxes.GetHeadPosition(); p;)
        CollectLineGroups(*static_cast<BSegment*>(boxes.GetNextValue(p)), segments);

    AdjustPhrase::MeasureContext context;
    context.Open(tables.fonts, &settings);
    for (size_t i = 0; i < segments.size(); ++i) {
        const LineGroup& segment = segments[i];
        // The band between the neighbours above and below.
        CEDOCRect room = segment.box;
        room.top = i > 0 ? std::max(segments[i - 1].box.bottom, segment.box.top) : page.pageRect.top;
        room.bottom = i + 1 < segments.size() ? std::min(segments[i + 1].box.top, segment.box.bottom) : page.pageRect.bottom;
        ParagraphRequest request;
        request.settings = &settings;
        request.page = &page;
        request.fonts = tables.fonts;
        request.colours = tables.colours;
        request.lines = segment.lines;
        request.groupBox = segment.box;
        request.leadPhrase = segment.lead;
        request.verticalRoom = &room;
        request.wantFirstLineIndent = true;
        request.wantLineSpacing = true;
        request.rightToLeft = rightToLeft;
        request.dictionary = tables.dictionary;
        request.tableOfContents = segment.contents;
        request.context = &context;
        ParagraphText text;
        BuildParagraphText(request, text);
        sink(text, segment.box, context);
    }
    context.Close();
    for (CEDOCObGroupList* band : bands)
        delete band;
    for (CEDOCObList* list : {&boxes, &lineNumbers, &skewed})
        while (!list->IsEmpty())
            delete list->RemoveHead();
}

