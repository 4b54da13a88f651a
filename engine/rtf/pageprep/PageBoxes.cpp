// The boxes of the prepared page: segment, column and group boxes fitted to what their text
// takes up with its fonts' extents, and the assembly of the page's graphics with its segments.
#include "engine/rtf/pageprep/PagePreparation.h"

#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/segments/BSegment.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BStructure.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/BTableGrid.h"
#include "engine/layout/tables/TableRules.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/zones/PageZones.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

constexpr int kSuperscript = 2;
constexpr int kSubscript = 4;
constexpr int kListStatus = 3;

CEDOCRect UprightRect(const CEDOCRect& rect)
{
    CEDOCRect upright = rect;
    upright.Normalize();
    return upright;
}

int QuarterTurn(float angle)
{
    int degrees = static_cast<int>(std::lround(angle)) % 360;
    if (degrees < 0)
        degrees += 360;
    return degrees == 90 || degrees == 270 ? degrees : 0;
}

void Unite(CEDOCRect& box, const CEDOCRect& other, bool& any)
{
    if (!any)
        box = other;
    else
        box.UnionWith(other);
    any = true;
}

// Horizontal limits an object of a segment is kept within: the neighbouring columns' edges.
struct Sides {
    float left = -std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::max();
};

// The box a segment's objects take with their fonts' extents, kept within the band and the
// sides; false when the segment holds no object with a box.
bool FittedBox(const BSegment& segment, const CEDOCRect& band, const Sides& sides, bool turned, CEDOCRect& box)
{
    CEDOCObList objects;
    segment.CollectObjectsByType(&objects, &objects, &objects, &objects);
    bool any = false;
    for (auto position = objects.GetHeadPosition(); position;) {
        const auto* object = dynamic_cast<const CEDOCConstruct*>(objects.GetNextValue(position));
        if (!object)
            continue;
        CEDOCRect fitted = *object;
        if (const auto* phrase = dynamic_cast<const CEDOCPhrase*>(object); phrase && phrase->font) {
            const float height = fitted.Height();
            if (phrase->flags & kSubscript)
                fitted.top += 1.5f * height;
            if (phrase->flags & kSuperscript)
                fitted.bottom -= 1.5f * height;
            const float above = phrase->font->extentAbove, below = phrase->font->extentBelow;
            switch (turned ? QuarterTurn(phrase->angle) : 0) {
            case 90:
                fitted.left -= below;
                fitted.right += above;
                break;
            case 270:
                fitted.right += below;
                fitted.left -= above;
                break;
            default:
                fitted.bottom -= below;
                fitted.top += above;
            }
        }
        fitted.bottom = std::max(fitted.bottom, band.bottom);
        fitted.top = std::min(fitted.top, band.top);
        fitted.left = std::max(fitted.left, sides.left);
        fitted.right = std::min(fitted.right, sides.right);
        if (fitted.top < fitted.bottom || fitted.right < fitted.left)
            continue;
        Unite(box, fitted, any);
    }
    if (const auto* text = dynamic_cast<const BTextSegment*>(&segment)) {
        CEDOCRect lines;
        if (UnionLineBounds(text->lines, lines) && !lines.IsEmpty())
            Unite(box, lines, any);
    }
    return any;
}

} // namespace

void FitLayoutBoxes(std::list<CEDOCObGroupList*>& groups, const CEDOCObList& positioned, CEDOCObList* headerBand,
                    const CEDOCRect& pageRect)
{
    const std::vector<CEDOCRect> bands = SegmentBands(groups, pageRect);
    size_t index = 0;
    for (CEDOCObGroupList* group : groups) {
        bool groupAny = false;
        CEDOCRect groupBox;
        for (auto column = group->groups.begin(); column != group->groups.end(); ++column) {
            Sides sides;
            if (column != group->groups.begin())
                sides.left = (*std::prev(column))->bounds.right;
            if (std::next(column) != group->groups.end())
                sides.right = (*std::next(column))->bounds.left;
            bool columnAny = false;
            CEDOCRect columnBox;
            for (auto position = (*column)->objects.GetHeadPosition(); position; ++index) {
                auto* segment = dynamic_cast<BSegment*>((*column)->objects.GetNextValue(position));
                if (!segment || index >= bands.size())
                    continue;
                const BStructure* structure = segment->GetStructure();
                const bool skipped = segment->GetKind() == kSegmentNothing || segment->GetKind() == kSegmentGraphic;
                // A table keeps the box its grid gave it.
                if (!skipped && (!structure || structure->GetStatus() == kListStatus)) {
                    CEDOCRect band = bands[index];
                    KeepFittingBandOffBlocks(band, *segment, positioned);
                    CEDOCRect fitted;
                    if (FittedBox(*segment, band, sides, !structure, fitted))
                        segment->CEDOCRect::operator=(fitted);
                }
                Unite(columnBox, *segment, columnAny);
            }
            if (columnAny)
                (*column)->bounds = columnBox;
            Unite(groupBox, (*column)->bounds, groupAny);
        }
        if (groupAny)
            group->bounds = groupBox;
    }
    if (!headerBand)
        return;
    float above = pageRect.top;
    for (auto position = headerBand->GetHeadPosition(); position;) {
        auto* segment = dynamic_cast<BSegment*>(headerBand->GetNextValue(position));
        const auto* next = position ? dynamic_cast<const CEDOCRect*>(headerBand->GetAtValue(position)) : nullptr;
        if (!segment)
            continue;
        const CEDOCRect band(pageRect.left, above, pageRect.right, next ? next->top : pageRect.bottom);
        CEDOCRect fitted;
        if (FittedBox(*segment, band, Sides(), true, fitted))
            segment->CEDOCRect::operator=(fitted);
        above = segment->bottom;
    }
}

namespace {

// The table as a whole before its cells are written: the grid of texts with its spans,
// alignment decided, affixes split off the cells when asked for, sizes made one when asked for.
void PrepareTable(BTable& table, const ConversionSettings& settings)
{
    PrepareTableGrid(table, false);
    table.MoveObjectsToLeftPartners();
    table.AnalyzeAlignment();
    if (settings.flags & kConvColumnAffixes)
        table.SplitColumnAffixes(settings.affixPrefix1.c_str(), settings.affixPrefix2.c_str(),
                                 settings.affixSuffix.c_str(), (settings.flags & kConvAffixFlag) != 0);
    if (settings.flags & kConvUniformTables)
        UnifyTable(table);
}

template <class Visit>
void ForEachCell(BTable& table, Visit&& visit)
{
    for (auto row = table.rows.GetHeadPosition(); row;) {
        auto* line = dynamic_cast<BRow*>(table.rows.GetNextValue(row));
        if (!line)
            continue;
        ListPosition at;
        for (BCell* cell = line->FirstCell(at); cell; cell = line->NextCell(at))
            visit(*cell);
    }
}

} // namespace

void PrepareTableGrid(BTable& table, bool cellsKeepLineBreaks)
{
    // Written as rows, the table must be the grid of texts the CSV export gives: the spacer
    // rows and columns between a rule's edges, a currency sign's own column and the halves
    // of a wrapped row are no rows or columns of a word processor's table.
    const std::vector<CEDOCRect> spans = VerticalSpans(table);
    table.MergeSymbolCellsInRows();
    table.AssignPendingObjects();
    BWSZones::PrepareCsvTable(table, true, true, cellsKeepLineBreaks);
    // Those passes keep each span's text in its first cell but may cut the span's links.
    RestoreVerticalSpans(table, spans);
    SpanPartlyRuledColumns(table);
    JoinRowsContinuingMerges(table);
}

CEDOCRect FitTableRows(BTable& table, const CEDOCRect& band)
{
    const auto round = [](float v) { return std::floor(v + 0.5f); };
    BColumn* previous = nullptr;
    for (auto p = table.columns.GetHeadPosition(); p;) {
        auto* column = dynamic_cast<BColumn*>(table.columns.GetNextValue(p));
        if (!column)
            continue;
        column->left = round(column->left);
        column->right = round(column->right);
        if (previous) {
            const float middle = round((previous->right + column->left) / 2);
            previous->right = middle;
            column->left = middle;
        }
        previous = column;
    }
    const std::vector<BRow*> rows = RowsOf(table);
    if (rows.empty())
        return CEDOCRect(table.GetLeft(), band.top, table.GetRight(), band.top);
    const bool ruleAbove = HasRuleBetweenRows(nullptr, rows.front(), false, 0.0f);
    for (size_t i = 0; i < rows.size(); ++i) {
        BRow* row = rows[i];
        const BRow* next = i + 1 < rows.size() ? rows[i + 1] : nullptr;
        if (i > 0) {
            row->top = rows[i - 1]->bottom;
        } else if (ruleAbove) {
            row->top = std::min(row->top, band.top - 1);
        } else {
            const float contentTop = row->GetContentTop(true);
            if (contentTop > row->top && row->GetCellCount() > 0 && contentTop >= 0)
                row->top = std::min(contentTop, band.top);
        }
        const bool ruleBelow = HasRuleBetweenRows(row, next, false, 0.0f);
        if (ruleBelow) {
            row->bottom = std::min(row->bottom, row->top);
            continue;
        }
        // Without a rule the row reaches down to its content, no farther than the next row's.
        float lower = band.bottom;
        if (next) {
            lower = next->top;
            const float nextContent = next->GetContentTop(true);
            if (nextContent >= 0 && next->GetCellCount() > 0)
                lower = next->bottom > nextContent ? next->bottom : std::min(lower, nextContent);
        }
        float bottom = row->top;
        for (const BCell* cell : CellsOfRow(row)) {
            if (cell->mergedBelow)
                continue;
            const BCell* top = cell->GetTopPartner();
            if (top->objects.IsEmpty())
                continue;
            bottom = std::min(bottom, std::max(top->GetContentBottom(true), lower));
        }
        row->bottom = bottom;
    }
    return CEDOCRect(table.GetLeft(), rows.front()->top + (ruleAbove ? 1.0f : 0.0f), table.GetRight(),
                     rows.back()->bottom);
}

std::vector<CEDOCRect> VerticalSpans(const BTable& table)
{
    std::vector<CEDOCRect> spans;
    for (auto p = table.rows.GetHeadPosition(); p;) {
        const auto* row = dynamic_cast<const BRow*>(table.rows.GetNextValue(p));
        if (!row)
            continue;
        for (const BCell* cell : CellsOfRow(row)) {
            if (cell->mergedAbove || cell->mergedLeft || cell->mergedRight || !cell->mergedBelow || !cell->column)
                continue;
            const BCell* bottom = cell->GetBottomPartner();
            if (bottom && bottom->row)
                spans.emplace_back(cell->column->left, row->top, cell->column->right, bottom->row->bottom);
        }
    }
    return spans;
}

void RestoreVerticalSpans(BTable& table, const std::vector<CEDOCRect>& spans)
{
    if (spans.empty())
        return;
    constexpr float kSlack = 1;
    const std::vector<BRow*> rows = RowsOf(table);
    for (size_t r = 1; r < rows.size(); ++r) {
        const std::vector<BCell*> up = CellsOfRow(rows[r - 1]), down = CellsOfRow(rows[r]);
        if (up.size() != down.size())
            continue;
        for (size_t i = 0; i < down.size(); ++i) {
            BCell* u = up[i];
            BCell* d = down[i];
            if (!d->column || d->mergedAbove || u->mergedBelow || d->mergedLeft || d->mergedRight || u->mergedLeft ||
                u->mergedRight || d->GetObjectCount(false) > 0 || (u->borders & BCell::kBottomBorder) ||
                (d->borders & BCell::kTopBorder))
                continue;
            const float middle = (d->column->left + d->column->right) / 2;
            const auto inside = [&](const CEDOCRect& span) {
                return span.left < middle && middle < span.right && rows[r]->top <= span.top + kSlack &&
                       rows[r]->bottom >= span.bottom - kSlack && rows[r - 1]->bottom < span.top;
            };
            if (std::any_of(spans.begin(), spans.end(), inside))
                LinkVertical(u, d);
        }
    }
}

namespace {

// Whether the text of `root` stands centred between its column's left edge and the right edge
// of `last`'s column, as a heading set over both does.
bool CentredOver(const BCell& root, const BCell& last)
{
    constexpr float kSlack = 2;
    const CEDOCConstruct* rightmost = root.GetRightmostObject(false, false);
    if (!rightmost || !root.column || !last.column)
        return false;
    const float before = root.GetFirstObjectLeft(false, false) - root.column->left;
    const float after = last.column->right - rightmost->right;
    return before > 0 && after > 0 && std::fabs(before - after) < kSlack;
}

bool StartsVerticalSpan(const BRow& row)
{
    const std::vector<BCell*> cells = CellsOfRow(&row);
    return std::any_of(cells.begin(), cells.end(), [](const BCell* c) { return c->mergedBelow && !c->mergedAbove; });
}

} // namespace

void SpanPartlyRuledColumns(BTable& table)
{
    std::vector<BColumn*> columns;
    for (auto p = table.columns.GetHeadPosition(); p;)
        if (auto* column = dynamic_cast<BColumn*>(table.columns.GetNextValue(p)))
            columns.push_back(column);
    for (size_t k = 1; k < columns.size(); ++k) {
        const bool ruled = HasRuleBetweenColumns(columns[k - 1], columns[k], false);
        const std::vector<BCell*> lefts = CellsOfColumn(columns[k - 1]), rights = CellsOfColumn(columns[k]);
        if (lefts.size() != rights.size())
            continue;
        for (size_t i = 0; i < rights.size(); ++i) {
            BCell* l = lefts[i];
            BCell* c = rights[i];
            const BCell* root = l->GetLeftPartner();
            if (l->mergedRight || c->mergedLeft || c->mergedRight || l->mergedAbove || l->mergedBelow ||
                c->mergedAbove || c->mergedBelow || c->GetObjectCount(false) > 0 || !root ||
                root->GetObjectCount(false) == 0)
                continue;
            // A heading over sub-headings, in a row whose other headings span both rows; the
            // rules found beside such headings are those of the rows below.
            const bool grouping = i + 1 < rights.size() && lefts[i + 1]->GetObjectCount(false) > 0 &&
                                  rights[i + 1]->GetObjectCount(false) > 0 && StartsVerticalSpan(*l->row);
            const bool parted = (l->borders & BCell::kRightBorder) || (c->borders & BCell::kLeftBorder);
            if (grouping || (!parted && (ruled || CentredOver(*root, *c))))
                LinkHorizontal(l, c);
        }
    }
}

void JoinRowsContinuingMerges(BTable& table)
{
    std::vector<BRow*> rows = RowsOf(table);
    for (size_t r = 1; r < rows.size(); ++r) {
        BRow* upper = rows[r - 1];
        BRow* row = rows[r];
        const std::vector<BCell*> up = CellsOfRow(upper), down = CellsOfRow(row);
        if (up.size() != down.size() || HasRuleBetweenRows(upper, row, false, 0.0f))
            continue;
        int continuing = 0, wrapped = 0;
        bool joinable = true;
        for (size_t i = 0; joinable && i < down.size(); ++i) {
            const BCell* u = up[i];
            const BCell* d = down[i];
            if (d->mergedAbove) {
                continuing += d->mergedAbove == u;
                continue;
            }
            // Text on a band shaded apart from the row above is a drawn row of its own (a thin
            // filled bar, as under a fraction's numerator, holds none).
            if (u->GetMergedShading() != d->GetMergedShading() &&
                (IsDarkerShading(u->GetMergedShading(), d->GetMergedShading()) ? u : d)->GetObjectCount(false) > 0) {
                joinable = false;
                break;
            }
            if (d->GetObjectCount(false) == 0)
                continue;
            joinable = !u->mergedLeft && !u->mergedRight && !d->mergedLeft && !d->mergedRight && !u->mergedBelow &&
                       u->GetObjectCount(false) > 0 &&
                       std::fabs(d->GetFirstObjectLeft(false, false) - u->GetFirstObjectLeft(false, false)) <= 1.0f;
            ++wrapped;
        }
        if (!joinable || continuing == 0 || wrapped == 0)
            continue;
        for (size_t i = 0; i < down.size(); ++i) {
            if (!down[i]->mergedAbove && !up[i]->mergedBelow)
                LinkVertical(up[i], down[i]);
            // The rule under the joined row now lies under the cell above it.
            constexpr int kBottom = BCell::kBottomBorder | BCell::kDoubleBottomBorder;
            if (!down[i]->mergedBelow) {
                up[i]->borders = (up[i]->borders & ~kBottom) | (down[i]->borders & kBottom);
                up[i]->bottomBorderColour = down[i]->bottomBorderColour;
            }
        }
        const float bottom = row->GetBottom();
        BTableGrid(&table).DeleteRows({row});
        upper->SetBottom(bottom);
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(r));
        --r;
    }
}

bool DetectLabelColumn(const BSegment& segment, const CEDOCPhrase*& label, float& textLeft)
{
    label = nullptr;
    const auto* text = dynamic_cast<const BTextSegment*>(&segment);
    if (!text || (segment.GetKind() != kSegmentText && segment.GetKind() != kSegmentStandalone) ||
        text->lines.IsEmpty())
        return false;
    const auto* firstLine = dynamic_cast<const BHybridLine*>(text->lines.GetHead());
    if (!firstLine || firstLine->objects.GetCount() < 2)
        return false;
    auto at = firstLine->objects.GetHeadPosition();
    const auto* phrase = dynamic_cast<const CEDOCPhrase*>(firstLine->objects.GetNextValue(at));
    const auto* second = dynamic_cast<const CEDOCConstruct*>(firstLine->objects.GetNextValue(at));
    const auto* third = at ? dynamic_cast<const CEDOCConstruct*>(firstLine->objects.GetNextValue(at)) : nullptr;
    if (!phrase || !second || !phrase->font)
        return false;
    const float width = phrase->font->avgCharWidth * phrase->size;
    const float gap = second->left - phrase->right;
    if (gap < width || (text->lines.GetCount() == 1 && gap < 2 * width))
        return false;
    // A label stands farther from its text than the text's words from each other.
    if (third && !(third->left - second->right < gap))
        return false;
    for (auto position = text->lines.GetHeadPosition(); position;) {
        const auto* line = dynamic_cast<const BHybridLine*>(text->lines.GetNextValue(position));
        if (line == firstLine || !line || line->objects.IsEmpty())
            continue;
        const auto* start = dynamic_cast<const CEDOCConstruct*>(line->objects.GetHead());
        if (start && std::fabs(start->left - second->left) >= 0.1f)
            return false;
    }
    label = phrase;
    textLeft = second->left;
    return true;
}

void PullLeftToBlocks(CEDOCRect& segment, float columnLeft, const CEDOCObList& positioned, float& firstLineIndent)
{
    float left = segment.left;
    for (auto position = positioned.GetHeadPosition(); position;) {
        const auto* block = dynamic_cast<const CEDOCRect*>(positioned.GetNextValue(position));
        if (block && block->bottom < segment.top && block->top > segment.bottom && block->left < segment.left)
            left = std::min(left, std::max(block->left, columnLeft));
    }
    const float shift = segment.left - left;
    if (!(shift > 0))
        return;
    segment.left = left;
    if (firstLineIndent > 0)
        firstLineIndent = std::max(0.0f, firstLineIndent - shift);
}

void UnifyTable(BTable& table)
{
    int scale = 100;
    float size = std::numeric_limits<float>::max();
    ForEachCell(table, [&](BCell& cell) {
        for (int part : cell.charScale)
            scale = std::min(scale, part);
        for (const CEDOCObList* list :
             {&cell.objects, &cell.leadingAffixes, &cell.secondLeadingAffixes, &cell.trailingAffixes})
            for (auto position = list->GetHeadPosition(); position;)
                if (const auto* phrase = dynamic_cast<const CEDOCPhrase*>(list->GetNextValue(position));
                    phrase && phrase->font && phrase->size > 0)
                    size = std::min(size, phrase->size);
    });
    const bool sized = size < std::numeric_limits<float>::max();
    if (sized)
        size = std::floor(size * 2) / 2;
    ForEachCell(table, [&](BCell& cell) {
        for (int& part : cell.charScale)
            part = scale;
        if (!sized)
            return;
        for (CEDOCObList* list :
             {&cell.objects, &cell.leadingAffixes, &cell.secondLeadingAffixes, &cell.trailingAffixes})
            for (auto position = list->GetHeadPosition(); position;)
                if (auto* phrase = dynamic_cast<CEDOCPhrase*>(list->GetNextValue(position)))
                    phrase->size = size;
    });
}

void AssemblePage(CEDOCPage& page, PageZones& zones, const ConversionSettings& settings)
{
    page.pageRect.left = std::floor(page.pageRect.left + 0.5f);
    page.pageRect.right = std::floor(page.pageRect.right + 0.5f);
    const CEDOCRect pageRect = UprightRect(page.pageRect);

    CEDOCObList working;
    working.AddTailList(page.images);
    page.images.RemoveAll();
    working.AddTailList(page.paths);
    page.paths.RemoveAll();
    const auto limits = ComputeSegmentLimits(zones.groups, working);
    SortObjectsById(working);
    GroupGraphics(working, pageRect, zones.graphics);

    std::vector<CEDOCRect> bands = SegmentBands(zones.groups, pageRect);
    zones.layouts.clear();
    zones.layouts.reserve(bands.size());
    bool first = true;
    size_t index = 0;
    for (auto group = zones.groups.begin(); group != zones.groups.end(); ++group) {
        const float nextGroupTop = std::next(group) == zones.groups.end() ? pageRect.bottom
                                                                         : (*std::next(group))->bounds.top;
        for (auto column = (*group)->groups.begin(); column != (*group)->groups.end(); ++column) {
            const float boundary = std::next(column) == (*group)->groups.end()
                                       ? pageRect.right
                                       : ((*column)->bounds.right + (*std::next(column))->bounds.left) / 2;
            for (auto position = (*column)->objects.GetHeadPosition(); position; ++index) {
                auto* segment = dynamic_cast<BSegment*>((*column)->objects.GetNextValue(position));
                const auto* next = position ? dynamic_cast<const CEDOCRect*>((*column)->objects.GetAtValue(position))
                                            : nullptr;
                SegmentLayout layout;
                layout.segment = segment;
                if (index < bands.size()) {
                    layout.band = bands[index];
                    if (segment)
                        KeepBandOffBlocks(layout.band, *segment, zones.positioned);
                }
                if (index < limits.size()) {
                    layout.leftLimit = limits[index].first;
                    layout.rightLimit = limits[index].second;
                }
                if (segment && segment->GetStructure() && segment->GetStructure()->GetStatus() != kListStatus)
                    if (auto* table = dynamic_cast<BTable*>(segment->GetStructure())) {
                        PrepareTable(*table, settings);
                        // A chart's grid is drawn, not written as rows: its box stays.
                        const auto* structured = dynamic_cast<const BStructSegment*>(segment);
                        if (!structured || (!structured->graphicRegion && !structured->lineNumberColumn)) {
                            CEDOCRect box = FitTableRows(*table, layout.band);
                            box.UnionWith(*segment);
                            segment->CEDOCRect::operator=(box);
                        }
                    }
                if (segment)
                    DetectLabelColumn(*segment, layout.label, layout.labelTextLeft);
                if (segment) {
                    if (first) {
                        // What stands above the page's first text is drawn at page level.
                        CEDOCObList above;
                        AssignGraphicsToSegment(working, boundary, segment->top, pageRect, above);
                        while (!above.IsEmpty())
                            page.paths.AddTail(above.RemoveHead());
                        first = false;
                    }
                    CEDOCObList taken;
                    AssignGraphicsToSegment(working, boundary, next ? next->top : nextGroupTop, pageRect, taken);
                    for (auto at = taken.GetHeadPosition(); at;)
                        layout.graphics.push_back(taken.GetNextValue(at));
                    zones.graphics.AddTailList(taken);
                }
                zones.layouts.push_back(std::move(layout));
            }
        }
    }
    KeepRoomBelowLastGroup(zones.groups, page);
    ReturnGraphicsToPage(working, page);
}
