// The last passes over a leaf's segments: reading order, final kinds, tables finished against
// their rulings, objects taken out of the page lists, inline graphics grouped, given zones.
#include "engine/layout/subpages/BWSZones.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/TextTests.h"
#include "engine/layout/lists/BList.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/ParagraphSplitting.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/BTableGrid.h"
#include "engine/layout/tables/TableRules.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kWrappedImagePaint = 0x2000;
constexpr int kGroupStyle = 0x80000;

BSegment* AsSegment(CEDOCObject* object)
{
    return static_cast<BSegment*>(object);
}

bool IsTextKind(int kind)
{
    return kind == kSegmentText || kind == kSegmentStandalone || kind == kSegmentContents;
}

bool HaveCommonArea(const CEDOCRect& a, const CEDOCRect& b)
{
    CEDOCRect common;
    return common.SetIntersection(a, b) && common.Area() > 0;
}

int NextFreePathId(const CEDOCPage& page)
{
    int highest = 0;
    for (ListPosition p = page.paths.GetHeadPosition(); p;)
        highest = std::max(highest, AsConstruct(page.paths.GetNextValue(p))->id);
    return highest + 1;
}

CEDOCPath* NewMarkPath(const CEDOCRect& rect, int id, int paintFlags)
{
    auto* path = new CEDOCPath();
    path->CEDOCRect::operator=(rect);
    path->id = id;
    path->kind = CEDOCPath::kGeneralPath;
    path->paintFlags = paintFlags;
    return path;
}

int LineCountOf(const BSegment& segment)
{
    if (const auto* text = dynamic_cast<const BTextSegment*>(&segment))
        return text->lines.GetCount();
    const auto& structured = static_cast<const BStructSegment&>(segment);
    if (!structured.lines.IsEmpty() || !structured.structure)
        return structured.lines.GetCount();
    return structured.structure->GetRowCount();
}

// The union of the segments that carry the content of an area; the area itself when they
// hold fewer than five lines.
CEDOCRect ContentRect(const CEDOCObList& segments, const CEDOCRect& area)
{
    CEDOCRect content;
    bool any = false;
    int lines = 0;
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        const BSegment* segment = AsSegment(segments.GetNextValue(p));
        const int kind = segment->GetKind();
        const bool text = dynamic_cast<const BTextSegment*>(segment) && (kind == 1 || kind == 7);
        const bool structure = !text && (kind == 2 || ((kind == 3 || kind == 8) && segment->Area() > 0.25f * area.Area()));
        if (!text && !structure)
            continue;
        lines += LineCountOf(*segment);
        if (any)
            content.UnionWith(*segment);
        else
            content = *segment;
        any = true;
    }
    return any && lines >= 5 ? content : area;
}

// Rows follow each other without gaps: each row starts where the one above ends.
void MakeRowsContiguous(BTable& table)
{
    BRow* previous = nullptr;
    for (ListPosition p = table.rows.GetHeadPosition(); p;) {
        auto* row = static_cast<BRow*>(table.rows.GetNextValue(p));
        if (previous)
            row->top = previous->bottom;
        if (p) {
            const auto* next = static_cast<const BRow*>(table.rows.GetAtValue(p));
            if (row->bottom > next->top)
                row->bottom = std::max(next->top, row->GetContentBottom(false));
        }
        previous = row;
    }
}

bool EdgesMatch(const CEDOCRect& a, const CEDOCRect& b)
{
    return std::fabs(a.left - b.left) < 1 && std::fabs(a.right - b.right) < 1;
}

// Whether a straight piece of a ruling crosses one of the objects, the piece widened across
// its direction by an eighth of its stroke.
int CountStruck(const CEDOCPath& rule, const CEDOCObList& objects)
{
    CEDOCRect widened = rule;
    const float grow = rule.lineWidth > 0 ? rule.lineWidth / 8 : 0;
    if (rule.IsVerticalLine()) {
        widened.left -= grow;
        widened.right += grow;
    } else {
        widened.top += grow;
        widened.bottom -= grow;
    }
    int count = 0;
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (HaveCommonArea(widened, *AsConstruct(objects.GetNextValue(p))))
            ++count;
    return count;
}

} // namespace

bool BWSZones::OrderSegments(BSubpage& node, bool clear) const
{
    CEDOCObList work;
    work.AddTailList(node.structSegments);
    work.AddTailList(node.textSegments);
    if (clear) {
        node.structSegments.RemoveAll();
        node.textSegments.RemoveAll();
    }
    for (ListPosition p = work.GetHeadPosition(); p;)
        AsSegment(work.GetNextValue(p))->predecessors.RemoveAll();
    for (ListPosition p = work.GetHeadPosition(); p;) {
        BSegment* a = AsSegment(work.GetNextValue(p));
        for (ListPosition q = p; q;) {
            BSegment* b = AsSegment(work.GetNextValue(q));
            if (ProjectionsOverlap(*a, *b, false, -1)) {
                if (b->top < a->top && b->bottom < a->bottom) {
                    b->predecessors.AddTail(a);
                    continue;
                }
                if (a->top < b->top && a->bottom < b->bottom) {
                    a->predecessors.AddTail(b);
                    continue;
                }
            }
            if (b->right >= a->right && b->left >= a->left && b->top <= a->top)
                b->predecessors.AddTail(a);
            else if (b->right <= a->right && b->left <= a->left && b->top >= a->top)
                a->predecessors.AddTail(b);
        }
    }
    while (!work.IsEmpty()) {
        std::vector<BSegment*> ready;
        for (ListPosition p = work.GetHeadPosition(); p;) {
            const ListPosition at = p;
            BSegment* segment = AsSegment(work.GetNextValue(p));
            if (segment->predecessors.IsEmpty()) {
                ready.push_back(segment);
                work.RemoveAt(at);
            }
        }
        if (ready.empty()) {
            // A cycle: the rest is not ordered. The segments go back to the node's lists so
            // that they are released with the tree.
            if (clear)
                while (!work.IsEmpty()) {
                    BSegment* segment = AsSegment(work.RemoveHead());
                    segment->predecessors.RemoveAll();
                    (dynamic_cast<BTextSegment*>(segment) ? node.textSegments : node.structSegments).AddTail(segment);
                }
            return false;
        }
        BSegment* best = ready.front();
        for (size_t i = 1; i < ready.size(); ++i) {
            BSegment* c = ready[i];
            if (best->bottom >= c->top)
                continue;
            if (c->bottom >= best->top) {
                best = c;
                continue;
            }
            CEDOCRect both = *best;
            both.UnionWith(*c);
            bool besideOrdered = false;
            for (ListPosition p = node.orderedSegments.GetHeadPosition(); p && !besideOrdered;)
                besideOrdered = ProjectionsOverlap(both, *AsConstruct(node.orderedSegments.GetNextValue(p)), true, -1);
            if (best->right <= c->left && besideOrdered)
                continue;
            if (c->right <= best->left && besideOrdered)
                best = c;
            else if (best->left >= c->left)
                best = c;
        }
        node.orderedSegments.AddTail(best);
        for (BSegment* other : ready)
            if (other != best)
                work.AddTail(other);
        for (ListPosition p = work.GetHeadPosition(); p;) {
            BSegment* segment = AsSegment(work.GetNextValue(p));
            if (ListPosition at = segment->predecessors.Find(best))
                segment->predecessors.RemoveAt(at);
            while (ListPosition again = segment->predecessors.Find(best))
                segment->predecessors.RemoveAt(again);
        }
    }
    return true;
}

namespace {

struct FinishOptions {
    bool into = false;
    bool remove = true;
    int paragraphType = 3;
    const CEDOCObList* obstacles = nullptr;
    const CEDOCRect* band = nullptr;
};

} // namespace

// Whether a chart's labels stay a table: they make one, and it is not one that the finishing
// would turn into plain text.
static bool KeepsChartTable(const BStructSegment& chart, bool into)
{
    const auto* table = dynamic_cast<const BTable*>(chart.structure);
    if (!chart.structure)
        return false;
    return !(into && table && (table->IsNumericTable() || table->IsPlainGrid()));
}

// One body for both finishing passes; `options.into` selects the differences.
static void FinishLeaf(const BWSZones& zones, CEDOCObList& finished, BSubpage& node, CEDOCPage& page,
                       const FinishOptions& options)
{
    CEDOCObList segments;
    segments.AddTailList(node.orderedSegments);
    segments.AddTailList(node.textSegments);
    segments.AddTailList(node.structSegments);
    if (options.remove) {
        node.orderedSegments.RemoveAll();
        node.textSegments.RemoveAll();
        node.structSegments.RemoveAll();
    }
    const CEDOCRect content = ContentRect(segments, node);
    CEDOCObList done; // this leaf's finished segments, for the alignment of the next ones
    while (!segments.IsEmpty()) {
        BSegment* segment = AsSegment(segments.RemoveHead());
        const int kind = segment->GetKind();
        auto* structured = dynamic_cast<BStructSegment*>(segment);
        if (!structured) {
            auto* text = static_cast<BTextSegment*>(segment);
            if (kind == kSegmentText) {
                const CEDOCRect* band = options.band;
                if ((band && text->top <= band->top && text->bottom >= band->bottom) || text->IsStandaloneText(node))
                    text->kind = kSegmentStandalone;
            }
        } else if (kind == kSegmentList) {
            if (auto* list = dynamic_cast<BList*>(structured->structure)) {
                list->left = LeftmostLineStart(list->lines);
                list->right = RightmostLineEnd(list->lines);
            }
        } else if (kind == kSegmentGraphic && structured->graphicRegion &&
                   (!zones.analyseGraphicRegions ||
                    (zones.additions.drawChartsWithoutTable && !KeepsChartTable(*structured, options.into)))) {
            // A drawing: its phrases are drawn as marked paths, everything else goes back to
            // the page. A chart whose labels make no table is drawn too: loose paragraphs of
            // slice and axis labels would lose the picture they belong to.
            CEDOCObList phrases, paths, images, fields;
            structured->TakeObjectsByType(phrases, paths, images, fields);
            page.paths.AddTailList(paths);
            page.images.AddTailList(images);
            page.formFields.AddTailList(fields);
            if (!options.into) {
                const int id = NextFreePathId(page);
                CEDOCPath* parent = NewMarkPath(*structured, id, CEDOCPath::kCarriesText);
                parent->segmentStyle = kGroupStyle;
                parent->subPaths = new CEDOCObList(10);
                page.paths.AddTail(parent);
                for (ListPosition p = phrases.GetHeadPosition(); p;) {
                    auto* phrase = static_cast<CEDOCPhrase*>(phrases.GetNextValue(p));
                    CEDOCPath* child = NewMarkPath(*phrase, id, CEDOCPath::kCarriesText);
                    child->linkedText = phrase;
                    parent->subPaths->AddTail(child);
                }
            } else {
                for (ListPosition p = phrases.GetHeadPosition(); p;) {
                    auto* phrase = static_cast<CEDOCPhrase*>(phrases.GetNextValue(p));
                    CEDOCPath* mark = NewMarkPath(*phrase, NextFreePathId(page), CEDOCPath::kCarriesText);
                    mark->linkedText = phrase;
                    page.paths.AddTail(mark);
                }
            }
            delete structured;
            continue;
        } else {
            auto* table = dynamic_cast<BTable*>(structured->structure);
            CEDOCObList neighbours;
            neighbours.AddTailList(segments);
            neighbours.AddTailList(finished);
            int textKind = -1;
            if (!structured->structure)
                textKind = kSegmentStandalone;
            else if (options.into && table && table->IsNumericTable())
                textKind = kSegmentContents;
            else if (options.into && table && table->IsPlainGrid())
                textKind = kSegmentStandalone;
            if (textKind < 0) {
                if (table) {
                    table->AssignPendingObjects();
                    table->MoveObjectsToLeftPartners();
                }
            } else {
                BTextSegment* text = structured->ConvertToTextSegment(page, neighbours, node);
                delete structured;
                structured = nullptr;
                text->kind = textKind;
                if (!options.into && text->GetObjectCount() == 0) {
                    delete text;
                    continue;
                }
                segment = text;
            }
        }

        if (structured) {
            structured->ClearGraphics();
            structured->Finalise(page);
            finished.AddTail(structured);
            done.AddTail(structured);
            if (structured->structure) {
                BWSZones::RemoveStructureFromPageLists(*structured->structure, page);
                if (auto* list = dynamic_cast<BList*>(structured->structure))
                    BWSZones::GroupInlineGraphics(list->lines);
            }
            continue;
        }
        auto* text = static_cast<BTextSegment*>(segment);
        text->graphics.RemoveAll();
        if (options.into && zones.zoneExport) {
            text->ownsObjects = 1;
            BWSZones::RemoveTextFromPageLists(*text, page);
            BWSZones::GroupInlineGraphics(text->lines);
            finished.AddTail(text);
            done.AddTail(text);
            continue;
        }
        CEDOCObList paragraphs;
        SplitIntoParagraphs(text, paragraphs, options.paragraphType, page.paths, page, 0, true,
                            options.into ? options.obstacles : nullptr);
        while (!paragraphs.IsEmpty()) {
            auto* paragraph = static_cast<BTextSegment*>(paragraphs.RemoveHead());
            paragraph->ownsObjects = 1;
            BWSZones::RemoveTextFromPageLists(*paragraph, page);
            BWSZones::GroupInlineGraphics(paragraph->lines);
            zones.InheritAlignment(*paragraph, done, content);
            finished.AddTail(paragraph);
            done.AddTail(paragraph);
        }
    }
}

void BWSZones::FinishLeafSegments(BSubpage& node, CEDOCPage& page, int /*unused*/, const CEDOCRect* band) const
{
    FinishOptions options;
    options.band = band;
    CEDOCObList finished;
    FinishLeaf(*this, finished, node, page, options);
    // The finished segments stay with the node in reading order; the two owning lists keep
    // them for release.
    node.orderedSegments.AddTailList(finished);
    for (ListPosition p = finished.GetHeadPosition(); p;) {
        CEDOCObject* segment = finished.GetNextValue(p);
        (dynamic_cast<BTextSegment*>(segment) ? node.textSegments : node.structSegments).AddTail(segment);
    }
}

void BWSZones::FinishLeafSegmentsInto(CEDOCObList& output, BSubpage& node, CEDOCPage& page, bool remove,
                                      const CEDOCObList* obstacles, const CEDOCRect* band) const
{
    FinishOptions options;
    options.into = true;
    options.remove = remove;
    options.paragraphType = mode;
    options.obstacles = obstacles;
    options.band = band;
    FinishLeaf(*this, output, node, page, options);
}

void BWSZones::InheritAlignment(BTextSegment& segment, const CEDOCObList& finished, const CEDOCRect& content) const
{
    const int lines = segment.lines.GetCount();
    // A longer paragraph not flagged as justified has nothing to give or take.
    if ((lines > 2 && !(segment.alignFlags & 8)) || lines < 1 || segment.GetTextAngle() != 0)
        return;
    auto oneLineText = [](const BSegment* s) {
        const auto* text = dynamic_cast<const BTextSegment*>(s);
        return text && (text->GetKind() == 1 || text->GetKind() == 7) && text->lines.GetCount() == 1;
    };
    if (lines == 1 || lines == 2) {
        const BSegment* reference = nullptr;
        for (ListPosition p = finished.GetTailPosition(); p && !reference;) {
            const BSegment* s = AsSegment(finished.GetPrev(p));
            if (!oneLineText(s))
                reference = s;
        }
        if (!reference && !finished.IsEmpty())
            reference = AsSegment(finished.GetTail());
        bool settled = false;
        if (reference) {
            const int kind = reference->GetKind();
            const auto* text = dynamic_cast<const BTextSegment*>(reference);
            if (text && (kind == 1 || kind == 7)) {
                const float centre = (content.left + content.right) / 2;
                if (lines == 2 && (text->alignFlags & 8) && EdgesMatch(*text, segment)) {
                    segment.alignFlags = 8;
                    settled = true;
                } else if (lines == 2 && text->alignFlags == 2 && std::fabs(text->right - segment.right) < 1) {
                    segment.alignFlags = 8;
                    settled = true;
                } else if (text->left >= centre && segment.left >= centre && text->lines.GetCount() == 1 &&
                           lines == 1 && std::fabs(text->right - segment.right) < 1 &&
                           std::fabs(text->left - segment.left) > 1) {
                    segment.alignFlags = 2;
                    const_cast<BTextSegment*>(text)->alignFlags = 2;
                    settled = true;
                }
            } else if (kind == kSegmentTable && lines == 2) {
                const auto* table = dynamic_cast<const BTable*>(reference->GetStructure());
                if (table && table->GetColumnCount() > 0) {
                    const auto* last = static_cast<const BColumn*>(table->columns.GetTail());
                    const bool rightEdge = std::fabs(segment.right - table->GetContentRight(0, -1)) <= 1 ||
                                           std::fabs(segment.right - last->GetRight()) <= 1.5f;
                    if (rightEdge && segment.left <= table->GetContentLeft(0, -1)) {
                        segment.alignFlags = 8;
                        settled = true;
                    }
                }
            }
        }
        if (!settled && segment.right >= content.right && lines == 1 &&
            segment.left > content.left + 0.1f * content.Width())
            segment.alignFlags = 2;
        return;
    }
    if (lines > 2 && (segment.alignFlags & 8)) {
        for (ListPosition p = finished.GetTailPosition(); p;) {
            BSegment* s = AsSegment(finished.GetPrev(p));
            const int kind = s->GetKind();
            auto* text = dynamic_cast<BTextSegment*>(s);
            if (text && kind == 1) {
                const int count = text->lines.GetCount();
                if (count > 2)
                    break;
                if (count == 2 && EdgesMatch(*text, segment))
                    text->alignFlags = 8;
                continue;
            }
            if (kind == 3 || kind == 7)
                continue;
            break;
        }
    }
}

namespace {

// A picture wholly above or below a table's rows, across its columns, ends the room the table's
// rules are looked for in: a rule past it belongs to the drawing around the picture (an arrow
// of a diagram under a running head), and a rule the grid takes is gone from the page.
void BoundRoomByPictures(CEDOCRect& room, const BTable& table, const CEDOCObList& pictures)
{
    if (table.rows.IsEmpty() || table.columns.IsEmpty())
        return;
    const float top = static_cast<const BRow*>(table.rows.GetHead())->GetTop();
    const float bottom = static_cast<const BRow*>(table.rows.GetTail())->GetBottom();
    const float left = table.GetLeft(), right = table.GetRight();
    for (ListPosition p = pictures.GetHeadPosition(); p;) {
        const CEDOCConstruct* picture = AsConstruct(pictures.GetNextValue(p));
        if (!picture || picture->right <= left || picture->left >= right)
            continue;
        if (picture->top <= bottom)
            room.bottom = std::max(room.bottom, picture->top);
        else if (picture->bottom >= top)
            room.top = std::min(room.top, picture->bottom);
    }
}

} // namespace

void BWSZones::FinishTables(BSubpage& node, const CEDOCRect& limit, const CEDOCObList& objects,
                            CEDOCObList& rulePaths, int tableMode, CEDOCPage& page) const
{
    const bool stacked = node.GetCutDirection() == 1;
    float near = stacked ? limit.top : limit.left;
    for (ListPosition p = node.children.GetHeadPosition(); p;) {
        auto* child = static_cast<BSubpage*>(node.children.GetNextValue(p));
        const auto* next = p ? static_cast<const BSubpage*>(node.children.GetAtValue(p)) : nullptr;
        CEDOCRect childLimit = limit;
        if (stacked) {
            childLimit.top = near;
            childLimit.bottom = next ? next->top : limit.bottom;
            near = child->bottom;
        } else {
            childLimit.left = near;
            childLimit.right = next ? next->left : limit.right;
            near = child->right;
        }
        FinishTables(*child, childLimit, objects, rulePaths, tableMode, page);
    }
    for (ListPosition p = node.structSegments.GetHeadPosition(); p;) {
        auto* segment = static_cast<BStructSegment*>(node.structSegments.GetNextValue(p));
        auto* table = dynamic_cast<BTable*>(segment->structure);
        if (!table || segment->GetKind() == kSegmentList || table->IsNumericTable())
            continue;
        CEDOCRect room = limit;
        const float middle = (segment->top + segment->bottom) / 2;
        for (const CEDOCObList* list : {&node.structSegments, &node.textSegments})
            for (ListPosition q = list->GetHeadPosition(); q;) {
                const BSegment* other = AsSegment(list->GetNextValue(q));
                if (other == segment)
                    continue;
                if (middle < (other->top + other->bottom) / 2)
                    room.top = std::max(std::min(room.top, other->bottom), segment->top);
                else
                    room.bottom = std::min(std::max(room.bottom, other->top), segment->bottom);
            }

        BoundRoomByPictures(room, *table, page.images);

        CEDOCObList texts;
        segment->CollectObjectsByType(&texts, nullptr, nullptr, &texts);
        int struck = 0, boxes = 0;
        for (ListPosition q = page.paths.GetHeadPosition(); q;) {
            const auto* path = dynamic_cast<const CEDOCPath*>(AsConstruct(page.paths.GetNextValue(q)));
            if (!path || path->strokeColor == 0xFFFFFF)
                continue;
            if (path->kind == CEDOCPath::kStraightLine) {
                struck += CountStruck(*path, texts);
                continue;
            }
            const bool boxParent = path->paintFlags == CEDOCPath::kStroke && path->kind == CEDOCPath::kGeneralPath;
            if (path->subPaths) {
                for (ListPosition r = path->subPaths->GetHeadPosition(); r;) {
                    const auto* part = dynamic_cast<const CEDOCPath*>(AsConstruct(path->subPaths->GetNextValue(r)));
                    if (!part)
                        continue;
                    if (part->kind == CEDOCPath::kStraightLine)
                        struck += CountStruck(*part, texts);
                    else if (boxParent && HaveCommonArea(*part, *segment))
                        ++boxes;
                }
            } else if (boxParent && HaveCommonArea(*path, *segment)) {
                ++boxes;
            }
        }
        table->AdjustPhraseExtents(page.fonts, true);
        if (tableMode == kModeRtf)
            MakeRowsContiguous(*table);
        const int count = segment->GetObjectCount();
        if (!segment->graphicRegion && struck < count && boxes < count &&
            !table->IsMostlySingleCellRows(node.textSegments))
            BTableGrid(table).BuildFromRulings(rulePaths, room);
        if (mergeSymbolCells || financialTables)
            table->MergeSymbolCellsInRows();
        if (financialTables && !segment->graphicRegion)
            table->UnifyAmountMerges();
        table->AdjustPhraseExtents(page.fonts, false);
        table->RepairMerges();
        if (table->GetColumnCount() > 0 && table->GetRowCount() > 0) {
            const CEDOCRect extent(table->GetLeft(), static_cast<const BRow*>(table->rows.GetHead())->top,
                                   table->GetRight(), static_cast<const BRow*>(table->rows.GetTail())->bottom);
            segment->UnionWith(extent);
            node.UnionWith(extent);
        }
    }
}

namespace {

// The word processor's row test: a row under 1.0 point (less the rule under it) is a spacer.
bool IsSpacerRow(BRow* row, BRow* next, void* /*argument*/)
{
    float height = row->GetTop() - row->GetBottom();
    if (HasRuleBetweenRows(row, next, false, 0.0f))
        height -= 1.0f;
    return height < 1.0f;
}

// How far text may reach into a column and still count as standing beside it.
constexpr float kInkTolerance = 0.5f;

// The rule under a lower cell stays under the cell it is joined to; one inside a span that
// goes on below is no edge of it.
void CarryBottomRule(BCell& upper, const BCell& lower)
{
    constexpr int kBottom = BCell::kBottomBorder | BCell::kDoubleBottomBorder;
    if ((lower.borders & kBottom) && !lower.mergedBelow) {
        upper.borders = (upper.borders & ~kBottom) | (lower.borders & kBottom);
        upper.bottomBorderColour = lower.bottomBorderColour;
    }
}

// Joins `row` into `upper`, cell by cell (`up` and `down` their cells), and drops it; with
// `link` each cell of `row` becomes the lower part of the one above it.
void JoinRowInto(BTable& table, BRow* upper, BRow* row, const std::vector<BCell*>& up,
                 const std::vector<BCell*>& down, bool link)
{
    for (size_t i = 0; i < down.size(); ++i) {
        CarryBottomRule(*up[i], *down[i]);
        if (link)
            LinkVertical(up[i], down[i]);
    }
    const float bottom = row->GetBottom();
    BTableGrid(&table).DeleteRows({row});
    upper->SetBottom(bottom);
}

// The same for the rule right of a cell joined to the one left of it.
void CarryRightRule(BCell& left, const BCell& right)
{
    if (right.borders & BCell::kRightBorder) {
        left.borders |= BCell::kRightBorder;
        left.rightBorderColour = right.rightBorderColour;
    }
}

std::vector<BColumn*> ColumnsOf(BTable& table)
{
    std::vector<BColumn*> columns;
    for (ListPosition p = table.columns.GetHeadPosition(); p;)
        columns.push_back(static_cast<BColumn*>(table.columns.GetNextValue(p)));
    return columns;
}

bool HoldsText(const BCell* cell)
{
    return cell->GetObjectCount(false) > 0;
}

// Whether `cell` can take the content of its neighbour across the joined boundary.
bool CanReceive(const BCell* cell)
{
    return !cell->mergedLeft && !cell->mergedRight && !cell->mergedAbove && !cell->mergedBelow &&
           cell->IsEmpty(true, true);
}

bool HasRowRules(const std::vector<BRow*>& rows)
{
    for (size_t i = 1; i < rows.size(); ++i)
        if (HasRuleBetweenRows(rows[i - 1], rows[i], false, 0.0f))
            return true;
    return false;
}

bool HasColumnRules(const std::vector<BColumn*>& columns)
{
    for (size_t i = 1; i < columns.size(); ++i)
        if (HasRuleBetweenColumns(columns[i - 1], columns[i], false))
            return true;
    return false;
}

bool RowHoldsText(const BRow* row)
{
    const std::vector<BCell*> cells = CellsOfRow(row);
    return std::any_of(cells.begin(), cells.end(), HoldsText);
}

// Whether most boundaries between rows with text are drawn: then an undrawn boundary between
// two lines of text is a line break inside the cells of one drawn row.
bool RuledBetweenTextRows(const std::vector<BRow*>& rows)
{
    int ruled = 0, open = 0;
    bool rule = false;
    bool seenText = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && HasRuleBetweenRows(rows[i - 1], rows[i], false, 0.0f))
            rule = true;
        if (!RowHoldsText(rows[i]))
            continue;
        if (seenText)
            ++(rule ? ruled : open);
        seenText = true;
        rule = false;
    }
    return ruled > open;
}

// The vertical middle of a cell's own objects.
float MiddleOfContent(const BCell& cell)
{
    float top = -1e30f, bottom = 1e30f;
    for (ListPosition p = cell.objects.GetHeadPosition(); p;) {
        const CEDOCConstruct* object = AsConstruct(cell.objects.GetNextValue(p));
        top = std::max(top, object->top);
        bottom = std::min(bottom, object->bottom);
    }
    return (top + bottom) / 2;
}

bool HasSideRules(const BCell* cell)
{
    constexpr int kSides = BCell::kLeftBorder | BCell::kRightBorder;
    return (cell->borders & kSides) == kSides;
}

// A side rule of `a` that `b`, the cell over or under it, lacks or spans across.
bool SideRuleOnlyIn(const BCell* a, const BCell* b, int flag, BCell* BCell::*partner)
{
    return (a->borders & flag) && !(a->*partner) && ((b->*partner) || !(b->borders & flag));
}

// Whether the only thing parting two rows is that rules between columns begin in the lower
// one, in its empty cells: no rule runs between them, no shading changes, and every cell
// of the lower row walled where the cell above is not holds no text. A drawn cell taller
// than its text (a header row whose column rules start at its lower rule) ends there.
bool OnlyWallsBeginBelow(const BRow* upper, const BRow* lower)
{
    if (HasRuleBetweenRows(upper, lower, false, 0.0f))
        return false;
    const std::vector<BCell*> up = CellsOfRow(upper), down = CellsOfRow(lower);
    if (up.size() != down.size())
        return false;
    bool begins = false;
    for (size_t i = 0; i < up.size(); ++i) {
        if (up[i]->GetMergedShading() != down[i]->GetMergedShading())
            return false;
        const BCell* u = up[i]->GetTopPartner();
        const BCell* d = down[i]->GetTopPartner();
        for (const int flag : {BCell::kLeftBorder, BCell::kRightBorder}) {
            BCell* BCell::*partner = flag == BCell::kLeftBorder ? &BCell::mergedLeft : &BCell::mergedRight;
            if (SideRuleOnlyIn(u, d, flag, partner))
                return false;
            if (SideRuleOnlyIn(d, u, flag, partner)) {
                if (HoldsText(down[i]))
                    return false;
                begins = true;
            }
        }
    }
    return begins;
}

// In a table ruled between its rows, two neighbouring rows with no rule between them and
// their texts in different columns are one row of the drawn grid, cut by text alignment (a
// label centred beside a two-line header). When most rows are ruled apart, texts in the same
// column are the lines of one cell. The same for columns.
void JoinUnruledRows(BTable& table)
{
    const std::vector<BRow*> rows = RowsOf(table);
    const std::vector<BColumn*> columns = ColumnsOf(table);
    // Rules under some amounts alone do not make a grid.
    if (!HasRowRules(rows) || !HasColumnRules(columns))
        return;
    const bool cellLines = RuledBetweenTextRows(rows);
    BRow* upper = rows.empty() ? nullptr : rows[0];
    for (size_t r = 1; r < rows.size(); ++r) {
        BRow* row = rows[r];
        const std::vector<BCell*> up = CellsOfRow(upper), down = CellsOfRow(row);
        bool joinable = up.size() == down.size() &&
                        (!HasRuleBetweenRows(upper, row, true, 0.0f) || OnlyWallsBeginBelow(upper, row));
        // Further lines of some cells only: a row with text wherever the row above has it is
        // a row of its own.
        bool continuation = false;
        for (size_t i = 0; joinable && i < down.size(); ++i)
            continuation = continuation || (HoldsText(up[i]) && !HoldsText(down[i]));
        // First lines of some cells only, set above the row's other text (a cell of two lines
        // centred in a row of one-line cells): a row with text only where the row below has
        // it, and less of it, is part of the row below.
        int upText = 0, downText = 0;
        bool leading = true;
        for (size_t i = 0; joinable && i < down.size(); ++i) {
            upText += HoldsText(up[i]);
            downText += HoldsText(down[i]);
            leading = leading && (!HoldsText(up[i]) || HoldsText(down[i]));
        }
        leading = leading && upText > 0 && downText > upText;
        for (size_t i = 0; joinable && i < down.size(); ++i) {
            const BCell* u = up[i];
            const BCell* d = down[i];
            const bool lines = cellLines && (continuation || leading) && !u->mergedLeft && !u->mergedRight;
            // A label that opens a span down from here moves up with its span.
            const bool opensSpan = d->mergedBelow && HoldsText(d) && CanReceive(u);
            joinable = !d->mergedLeft && !d->mergedRight && !d->mergedAbove && (!d->mergedBelow || opensSpan) &&
                       !u->mergedBelow && (!HoldsText(d) || CanReceive(u) || lines) &&
                       (lines || !(HoldsText(u) && HoldsText(d)));
        }
        if (!joinable) {
            upper = row;
            continue;
        }
        JoinRowInto(table, upper, row, up, down, true);
    }
}

// Whether a rule runs under every cell of `upper` or over every cell of `lower`.
bool RuleAcrossRows(const BRow* upper, const BRow* lower)
{
    const std::vector<BCell*> up = upper ? CellsOfRow(upper) : std::vector<BCell*>{};
    const std::vector<BCell*> down = lower ? CellsOfRow(lower) : std::vector<BCell*>{};
    const auto all = [](const std::vector<BCell*>& cells, int border) {
        return !cells.empty() && std::all_of(cells.begin(), cells.end(), [border](const BCell* c) {
            return (c->borders & border) != 0;
        });
    };
    return all(up, BCell::kBottomBorder) || all(down, BCell::kTopBorder);
}

// Whether a table ruled between its rows holds enough rules to tell its drawn rows: three rules
// across its whole width, or, in a grid ruled between its columns, three rules between rows of
// which some run under a few cells only (a label's cell beside the cells of its settings).
bool RowRulesMakeRows(const std::vector<BRow*>& rows, const std::vector<BColumn*>& columns, bool partialRules)
{
    int across = 0, partial = 0;
    for (size_t r = 1; r < rows.size(); ++r) {
        if (RuleAcrossRows(rows[r - 1], rows[r]))
            ++across;
        else if (HasRuleBetweenRows(rows[r - 1], rows[r], false, 0.0f))
            ++partial;
    }
    return across >= 3 ||
           (partialRules && across >= 1 && partial >= 1 && across + partial >= 3 && HasColumnRules(columns));
}

// A table ruled between its rows across its whole width whose cells wrap: every line between
// the same two rules, with nothing drawn between the lines, is a line of the one row they
// bound. It takes three such rules, so that a header rule and the rules over a total do not
// make the rows between them one.
void JoinLinesBetweenRowRules(BTable& table, bool partialRules)
{
    const std::vector<BRow*> rows = RowsOf(table);
    if (rows.size() < 3 || !RowRulesMakeRows(rows, ColumnsOf(table), partialRules))
        return;
    std::vector<bool> ruled(rows.size(), false);
    size_t firstRule = rows.size(), lastRule = 0;
    for (size_t r = 1; r < rows.size(); ++r) {
        ruled[r] = RuleAcrossRows(rows[r - 1], rows[r]);
        if (ruled[r]) {
            firstRule = std::min(firstRule, r);
            lastRule = r;
        }
    }
    // A rule over the first row or under the last one closes the rows there too; else the
    // lines above the first rule and below the last are left as they are.
    if (RuleAcrossRows(nullptr, rows.front()))
        firstRule = 0;
    if (RuleAcrossRows(rows.back(), nullptr))
        lastRule = rows.size();
    BRow* upper = rows[firstRule];
    for (size_t r = firstRule + 1; r < rows.size(); ++r) {
        BRow* row = rows[r];
        // Any rule between the two, under one cell only or a change of shading, keeps them apart.
        if (ruled[r] || r >= lastRule || HasRuleBetweenRows(upper, row, true, 0.0f)) {
            upper = row;
            continue;
        }
        const std::vector<BCell*> up = CellsOfRow(upper), down = CellsOfRow(row);
        bool joinable = up.size() == down.size();
        // Lines of the same cells only: the row goes on in some cells and leaves others empty, or
        // holds the first lines of some cells over the rest of the row. Two full rows of text
        // between the same rules are rows of their own.
        int upText = 0, downText = 0;
        bool continuation = false, leading = true;
        for (size_t i = 0; joinable && i < down.size(); ++i) {
            // A span across columns in either line takes nothing of the other, and a span from
            // the rows above takes no text into a part of it: the text stays where it is.
            const bool spanned = down[i]->mergedLeft || down[i]->mergedRight || up[i]->mergedLeft ||
                                 up[i]->mergedRight || up[i]->mergedAbove;
            joinable = !down[i]->mergedAbove && !down[i]->mergedBelow && !up[i]->mergedBelow &&
                       (!spanned || !HoldsText(down[i]));
            upText += HoldsText(up[i]);
            downText += HoldsText(down[i]);
            continuation = continuation || (HoldsText(up[i]) && !HoldsText(down[i]));
            leading = leading && (!HoldsText(up[i]) || HoldsText(down[i]));
        }
        joinable = joinable && (continuation || (leading && upText > 0 && downText > upText) || upText == 0 ||
                                downText == 0);
        if (!joinable) {
            upper = row;
            continue;
        }
        JoinRowInto(table, upper, row, up, down, true);
    }
}

// Text set across several rows of a drawn cell (a label centred beside a two-line header)
// leaves rows in which every cell only goes on from the row above, or is empty: with no rule
// between them, such a row is part of the drawn row above.
void JoinMergedRowParts(BTable& table)
{
    const std::vector<BRow*> rows = RowsOf(table);
    BRow* upper = rows.empty() ? nullptr : rows[0];
    for (size_t r = 1; r < rows.size(); ++r) {
        BRow* row = rows[r];
        const std::vector<BCell*> up = CellsOfRow(upper), down = CellsOfRow(row);
        bool joinable = up.size() == down.size() && !HasRuleBetweenRows(upper, row, true, 0.0f);
        bool goesOn = false;
        for (size_t i = 0; joinable && i < down.size(); ++i) {
            const BCell* u = up[i];
            const BCell* d = down[i];
            if (d->mergedLeft || d->mergedRight) {
                joinable = false;
            } else if (d->mergedAbove) {
                joinable = d->mergedAbove == u;
                goesOn = true;
            } else {
                joinable = !u->mergedBelow && !d->mergedBelow && !HoldsText(d);
            }
        }
        if (!joinable || !goesOn) {
            upper = row;
            continue;
        }
        JoinRowInto(table, upper, row, up, down, false);
    }
}

// The narrowest gap between two words set on one line of a cell (1e30 when no line of the
// cell holds two words).
float WordSpaceOf(const BCell& cell)
{
    std::vector<const CEDOCConstruct*> words;
    for (ListPosition p = cell.objects.GetHeadPosition(); p;)
        words.push_back(AsConstruct(cell.objects.GetNextValue(p)));
    float space = 1e30f;
    for (const CEDOCConstruct* a : words) {
        float next = 1e30f;
        for (const CEDOCConstruct* b : words) {
            const bool level = std::min(a->top, b->top) - std::max(a->bottom, b->bottom) > 0.5f * (a->top - a->bottom);
            if (b != a && level && b->left >= a->right - 0.5f)
                next = std::min(next, b->left - a->right);
        }
        space = std::min(space, std::max(0.0f, next));
    }
    return space;
}

// The space a word wrapped to the next line would have needed before it on the line above:
// the column's own word space, else a fifth of the word's height (narrower than the word space
// of common text faces).
float WordSpace(float columnSpace, const CEDOCConstruct& word)
{
    return columnSpace < 1e29f ? columnSpace : 0.2f * (word.top - word.bottom);
}

// A borderless table whose cell text wraps: a row holding text only in cells that the row
// above fills too, each starting at that cell's text edge, set closer to the row above than
// to the row below, is the next line of those cells when its first word and a word space
// could not have ended their last line within the column's text.
void JoinWrappedCellLines(BTable& table)
{
    std::vector<BRow*> rows = RowsOf(table);
    std::vector<float> columnRight, columnSpace;
    for (BRow* row : rows) {
        const std::vector<BCell*> cells = CellsOfRow(row);
        if (columnRight.size() < cells.size()) {
            columnRight.resize(cells.size(), -1e30f);
            columnSpace.resize(cells.size(), 1e30f);
        }
        for (size_t i = 0; i < cells.size(); ++i) {
            if (const CEDOCConstruct* last = cells[i]->GetRightmostObject(false, false))
                columnRight[i] = std::max(columnRight[i], last->right);
            columnSpace[i] = std::min(columnSpace[i], WordSpaceOf(*cells[i]));
        }
    }
    // Whether `row` can go on the cells of `upper`: text only in cells `upper` fills, each at
    // that cell's text edge; `fits` tells whether some first word (with a word space) could
    // have ended the line above (`previous`, the last line of the run so far) within the
    // column's text.
    auto goesOn = [&](BRow* upper, BRow* previous, BRow* row, bool& fits, bool& few) {
        const std::vector<BCell*> up = CellsOfRow(upper), down = CellsOfRow(row);
        const std::vector<BCell*> before = CellsOfRow(previous);
        if (up.size() != down.size() || before.size() != down.size() || HasRuleBetweenRows(upper, row, false, 0.0f))
            return false;
        int filledUp = 0, filledDown = 0;
        fits = false;
        for (size_t i = 0; i < down.size(); ++i) {
            const BCell* u = up[i];
            const BCell* d = down[i];
            if (u->mergedLeft || u->mergedRight || u->mergedBelow || d->mergedLeft || d->mergedRight ||
                d->mergedAbove || d->mergedBelow)
                return false;
            filledUp += HoldsText(u);
            if (!HoldsText(d))
                continue;
            ++filledDown;
            const CEDOCConstruct* first = d->FindFirstObject(false, false);
            const CEDOCConstruct* end = (HoldsText(before[i]) ? before[i] : u)->GetRightmostObject(false, false);
            if (!HoldsText(u) || !first || !end ||
                std::fabs(d->GetFirstObjectLeft(false, false) - u->GetFirstObjectLeft(false, false)) > 1.0f)
                return false;
            fits = fits || !(end->right + WordSpace(columnSpace[i], *first) + (first->right - first->left) > columnRight[i]);
        }
        few = 2 * filledDown <= filledUp;
        return filledDown > 0 && filledDown < filledUp;
    };
    // The gap under a row reaches the next row that holds text: an empty row left by a rule
    // under the table (its spacer) has no content to measure from.
    auto gap = [&](size_t a) {
        for (size_t b = a + 1; b < rows.size(); ++b)
            if (RowHoldsText(rows[b]))
                return rows[a]->GetContentBottom(false) - rows[b]->GetContentTop(false);
        return 1e30f;
    };
    for (size_t r = 1; r < rows.size(); ++r) {
        bool fits = false, few = false;
        if (!goesOn(rows[r - 1], rows[r - 1], rows[r], fits, few))
            continue;
        // The lines of one cell are set at one distance: a run of them ends where the gap grows.
        const float gapAbove = gap(r - 1);
        size_t last = r;
        bool anyFits = fits, allFew = few;
        while (last + 1 < rows.size() && std::fabs(gap(last) - gapAbove) <= 1.0f &&
               goesOn(rows[r - 1], rows[last], rows[last + 1], fits, few)) {
            ++last;
            anyFits = anyFits || fits;
            allFew = allFew && few;
        }
        const float gapBelow = gap(last);
        // Lines set much closer than the rows (the gap under them is one the table's rows keep
        // elsewhere too), going on at most half the cells of the row above, need no evidence
        // from their widths: rows under a label of several rows fill most cells, and rows set
        // at one pitch are no lines of one cell.
        const float apart = anyFits ? 2 * gapAbove + 1.0f : gapAbove + 1.0f;
        bool rowsApart = false, atPitch = false;
        for (size_t k = 0; k + 1 < rows.size(); ++k) {
            // Gaps next to a row without text (a header's rule leaves one) tell nothing.
            if (!(k + 1 < r || k > last) || rows[k]->IsBlank() || rows[k + 1]->IsBlank())
                continue;
            rowsApart = rowsApart ||
                        (gap(k) > apart && (gapBelow > 1e29f || std::fabs(gap(k) - gapBelow) <= 1.0f));
            atPitch = atPitch || std::fabs(gap(k) - gapAbove) <= 1.0f;
        }
        // Under the last row nothing shows the gap under a cell's lines: set at the gap the
        // other rows keep, and with no wider one among them, it is one more row.
        const bool lastAtPitch = gapBelow > 1e29f && atPitch && !rowsApart;
        if (!(gapAbove + 1.0f < gapBelow) || (last > r && !rowsApart) || lastAtPitch ||
            (anyFits && !(allFew && rowsApart && 2 * gapAbove + 1.0f < gapBelow)))
            continue;
        BRow* upper = rows[r - 1];
        const std::vector<BCell*> up = CellsOfRow(upper);
        for (size_t k = r; k <= last; ++k) {
            BRow* row = rows[r];
            const std::vector<BCell*> down = CellsOfRow(row);
            for (size_t i = 0; i < down.size(); ++i) {
                up[i]->mergedBelow = down[i];
                down[i]->mergedAbove = up[i];
            }
            const float bottom = row->GetBottom();
            BTableGrid(&table).DeleteRows({row});
            upper->SetBottom(bottom);
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(r));
        }
        --r;
    }
}

// Whether the line in `cell` ends in a hyphen joined to the word before it: a word broken at
// the cell's edge, whose rest opens the cell's next line.
bool EndsInWordHyphen(const BCell& cell)
{
    const CEDOCConstruct* last = cell.GetRightmostObject(false, false);
    const CEDOCPhrase* hyphen = last ? AsPhrase(last) : nullptr;
    if (!hyphen || hyphen->text.GetLength() == 0)
        return false;
    const char16_t end = hyphen->text[hyphen->text.GetLength() - 1];
    if (end != u'-' && end != u'\u2010')
        return false;
    if (hyphen->text.GetLength() > 1)
        return true;
    for (ListPosition p = cell.objects.GetHeadPosition(); p;) {
        const CEDOCConstruct* word = AsConstruct(cell.objects.GetNextValue(p));
        if (word != last && std::fabs(word->right - hyphen->left) <= 0.5f &&
            ProjectionsOverlap(*word, *hyphen, true, 0.5f))
            return true;
    }
    return false;
}

// A table whose rows are bands of several lines with no rule between them, each cell set in the
// middle of its band (a name wrapped over two or three lines beside a version of one line
// centred on them): the lines of a band are one row. A band is a run of lines, each set within
// a line's height of the one above, the gaps over and under it wider by half a line than any
// inside it and as wide as the table's rows keep, in a table of three runs or more of which two
// bands or more pass: a cell inset in the band's middle, most columns centred in it, no listing
// going on past it, and lines that read as wrapped cells, not as rows beside a centred label.
void JoinCentredBands(BTable& table)
{
    const std::vector<BRow*> all = RowsOf(table);
    const size_t columns = table.GetColumnCount();
    // The rows with text, and whether the rows from each to the next (an empty spacer row
    // between them too) have every cell of the grid and no rule between them.
    std::vector<BRow*> rows;
    std::vector<bool> open;
    std::vector<float> tops, bottoms, heights;
    auto plain = [&](const BRow* row) { return CellsOfRow(row).size() == columns; };
    // Whether a cell of the row spans a row with text above (`up`) or below it.
    auto spans = [](const BRow* row, bool up) {
        const std::vector<BCell*> cells = CellsOfRow(row);
        return std::any_of(cells.begin(), cells.end(), [&](const BCell* c) {
            const BCell* other = up ? c->mergedAbove : c->mergedBelow;
            return other && (!other->row || RowHoldsText(other->row));
        });
    };
    bool clear = true;
    for (size_t r = 0; r < all.size(); ++r) {
        if (!RowHoldsText(all[r])) {
            clear = clear && plain(all[r]) && (r == 0 || !HasRuleBetweenRows(all[r - 1], all[r], true, 0.0f));
            continue;
        }
        if (!rows.empty())
            open.push_back(clear && plain(rows.back()) && plain(all[r]) &&
                           !HasRuleBetweenRows(all[r - 1], all[r], true, 0.0f));
        // The text's own extent: the row's reaches the top of a mark drawn without height.
        float top = -1e30f, bottom = 1e30f;
        for (const BCell* cell : CellsOfRow(all[r])) {
            if (HoldsText(cell)) {
                top = std::max(top, cell->GetContentTop(false));
                bottom = std::min(bottom, cell->GetContentBottom(false));
            }
        }
        rows.push_back(all[r]);
        tops.push_back(top);
        bottoms.push_back(bottom);
        heights.push_back(top - bottom);
        clear = true;
    }
    if (rows.size() < 3)
        return;
    std::nth_element(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2), heights.end());
    const float h = heights[heights.size() / 2];
    if (!(h > 0))
        return;
    auto gap = [&](size_t a) { return bottoms[a] - tops[a + 1]; };
    std::vector<std::pair<size_t, size_t>> bands;
    std::vector<float> between;
    size_t runs = 0;
    for (size_t first = 0; first < rows.size(); ++runs) {
        size_t last = first;
        float inner = -1e30f;
        while (last + 1 < rows.size() && open[last] && gap(last) <= h) {
            inner = std::max(inner, gap(last));
            ++last;
        }
        const float apart = inner + 0.5f * h;
        if (last > first && last - first < 10 && (first == 0 || gap(first - 1) >= apart) &&
            (last + 1 == rows.size() || gap(last) >= apart) && !spans(rows[first], true) && !spans(rows[last], false))
            bands.emplace_back(first, last);
        if (last + 1 < rows.size())
            between.push_back(gap(last));
        first = last + 1;
    }
    // A heading over one block of lines is no table of bands.
    if (runs < 3)
        return;
    // The rows of such a table are set at one distance: a band keeps it under it, and no less
    // over it (a header may stand further off).
    std::nth_element(between.begin(), between.begin() + static_cast<std::ptrdiff_t>(between.size() / 2), between.end());
    const float pitch = between[between.size() / 2];
    const float slack = std::max(1.0f, 0.15f * h);
    bands.erase(std::remove_if(bands.begin(), bands.end(),
                               [&](const std::pair<size_t, size_t>& band) {
                                   return (band.second + 1 < rows.size() && std::fabs(gap(band.second) - pitch) > slack) ||
                                          (band.first > 0 && gap(band.first - 1) < pitch - slack);
                               }),
                bands.end());
    std::vector<std::pair<size_t, size_t>> joined;
    for (const auto& [first, last] : bands) {
        const float bandTop = *std::max_element(tops.begin() + first, tops.begin() + last + 1);
        const float bandBottom = *std::min_element(bottoms.begin() + first, bottoms.begin() + last + 1);
        const float middle = 0.5f * (bandTop + bandBottom);
        bool hyphen = false;
        std::vector<std::vector<size_t>> lines(columns);
        for (size_t r = first; r <= last; ++r) {
            const std::vector<BCell*> cells = CellsOfRow(rows[r]);
            for (size_t c = 0; c < columns; ++c) {
                if (!HoldsText(cells[c]))
                    continue;
                lines[c].push_back(r);
                hyphen = hyphen || (r < last && EndsInWordHyphen(*cells[c]));
            }
        }
        // Lines that each open in the band's first column are lines of text (a block of code
        // whose middle line runs longest), not a row's cells set about a centred one.
        const auto opening = std::find_if(lines.begin(), lines.end(), [](const std::vector<size_t>& l) { return !l.empty(); });
        if (opening == lines.end() || opening->size() == last - first + 1)
            continue;
        // Each column's text is set in the band's middle, most of them at least (one that took
        // a neighbour's cell in may not be), and some column's lines start at one edge: wrapped
        // text, not a fraction's numerator over its denominator (a band of four columns or more
        // may centre its lines: codepoints).
        int several = 0, centred = 0, offCentre = 0;
        bool offset = false, aligned = false, listing = false, inset = false;
        const std::vector<size_t>* model = nullptr;
        for (size_t c = 0; c < columns; ++c) {
            if (lines[c].empty())
                continue;
            float top = -1e30f, bottom = 1e30f, lo = 1e30f, hi = -1e30f;
            for (size_t r : lines[c]) {
                const BCell* cell = CellsOfRow(rows[r])[c];
                top = std::max(top, cell->GetContentTop(false));
                bottom = std::min(bottom, cell->GetContentBottom(false));
                lo = std::min(lo, cell->GetFirstObjectLeft(false, false));
                hi = std::max(hi, cell->GetFirstObjectLeft(false, false));
            }
            const bool inMiddle = std::fabs(0.5f * (top + bottom) - middle) <= 0.25f * h;
            ++(inMiddle ? centred : offCentre);
            // A column filling the band is in its middle whatever the band; one that leaves its
            // first and last lines empty shows that the cells are centred.
            inset = inset || (inMiddle && top < bandTop - 0.25f * h && bottom > bandBottom + 0.25f * h);
            if (lines[c].size() > 1) {
                // A column whose lines go on at one pitch past the band, above or below it, is a
                // listing's column (numbered code), not the lines of one cell.
                auto topIn = [&](size_t r) { return CellsOfRow(rows[r])[c]->GetContentTop(false); };
                const float step = (topIn(lines[c].front()) - topIn(lines[c].back())) /
                                   static_cast<float>(lines[c].size() - 1);
                for (size_t r = last + 1; r < rows.size() && !listing; ++r) {
                    if (HoldsText(CellsOfRow(rows[r])[c])) {
                        listing = std::fabs(topIn(lines[c].back()) - topIn(r) - step) <= slack;
                        break;
                    }
                }
                for (size_t r = first; r-- > 0 && !listing;) {
                    if (HoldsText(CellsOfRow(rows[r])[c])) {
                        listing = std::fabs(topIn(r) - topIn(lines[c].front()) - step) <= slack;
                        break;
                    }
                }
                ++several;
                offset = offset || (model && *model != lines[c]);
                model = &lines[c];
                aligned = aligned || hi - lo <= 1.0f;
            }
        }
        // The lines read as wrapped cells, not as rows beside a centred label: one column holds
        // several lines, or columns hold them at different heights, or a word breaks.
        if (inset && centred >= 2 && centred > offCentre && (aligned || centred + offCentre >= 4) && !listing &&
            (several == 1 || offset || hyphen))
            joined.emplace_back(first, last);
    }
    // One band alone is no pattern of the table.
    if (joined.size() < 2)
        return;
    for (auto band = joined.rbegin(); band != joined.rend(); ++band) {
        // A line's word set across two columns (a codepoint centred under two) goes to the
        // column its middle lies in: a span would take the other lines' cells with it.
        for (size_t r = band->first; r <= band->second; ++r)
            for (BCell* cell : CellsOfRow(rows[r]))
                if (cell->mergedRight)
                    cell->SplitMerge(1);
        BRow* upper = rows[band->first];
        size_t r = static_cast<size_t>(std::find(all.begin(), all.end(), upper) - all.begin());
        for (++r; r < all.size(); ++r) {
            BRow* row = all[r];
            JoinRowInto(table, upper, row, CellsOfRow(upper), CellsOfRow(row), true);
            if (row == rows[band->second])
                break;
        }
    }
}

// Whether a rule one can see parts two neighbouring cells of a row: a border drawn in the
// cell's own shading (a header's fill running through the gap of a rule that stops short of
// it) parts nothing.
bool VisibleWallBetween(const BCell* left, const BCell* right)
{
    if (left->mergedRight == right)
        return false;
    const BCell* l = left->GetTopPartner();
    const BCell* r = right->GetTopPartner();
    return ((l->borders & BCell::kRightBorder) && l->rightBorderColour != l->GetMergedShading()) ||
           ((r->borders & BCell::kLeftBorder) && r->leftBorderColour != r->GetMergedShading());
}

// A heading over a group of columns whose rules stop under its row, in a grid ruled between
// its columns elsewhere: the cells between two walls of that row are one drawn cell, and its
// text, centred over the column edges it crosses, opens the span in the group's first cell.
void OpenSpansAtTheirWalls(BTable& table)
{
    const std::vector<BRow*> rows = RowsOf(table);
    const std::vector<BColumn*> columns = ColumnsOf(table);
    if (!HasColumnRules(columns))
        return;
    std::vector<std::vector<BCell*>> grid;
    for (BRow* row : rows)
        grid.push_back(CellsOfRow(row));
    // Whether some other row shows the boundary after column k as a wall.
    auto walledElsewhere = [&](size_t r, size_t k) {
        for (size_t o = 0; o < grid.size(); ++o)
            if (o != r && k + 1 < grid[o].size() && VisibleWallBetween(grid[o][k], grid[o][k + 1]))
                return true;
        return false;
    };
    for (size_t r = 0; r < grid.size(); ++r) {
        const std::vector<BCell*>& cells = grid[r];
        if (cells.size() != columns.size() || cells.size() < 3)
            continue;
        std::vector<bool> wall(cells.size() - 1);
        bool anyWall = false;
        for (size_t k = 0; k + 1 < cells.size(); ++k)
            anyWall = (wall[k] = VisibleWallBetween(cells[k], cells[k + 1])) || anyWall;
        if (!anyWall)
            continue;
        for (size_t a = 0; a < cells.size();) {
            size_t b = a;
            while (b + 1 < cells.size() && !wall[b])
                ++b;
            const size_t first = a;
            a = b + 1;
            if (b == first)
                continue;
            bool fits = !cells[first]->mergedLeft && !cells[b]->mergedRight, walled = false;
            const BCell* holder = nullptr;
            for (size_t k = first; fits && k <= b; ++k) {
                const BCell* c = cells[k];
                fits = !c->mergedAbove && !c->mergedBelow;
                walled = walled || (k < b && walledElsewhere(r, k));
                if (fits && HoldsText(c)) {
                    fits = !holder;
                    holder = c;
                }
            }
            if (!fits || !walled || !holder || holder == cells[first])
                continue;
            for (size_t k = first + 1; k <= b; ++k) {
                CEDOCObList content;
                cells[k]->TakeObjects(content, false);
                cells[first]->AddObjects(content);
            }
            for (size_t k = first; k < b; ++k)
                LinkHorizontal(cells[k], cells[k + 1]);
        }
    }
}

// A label set in a drawn cell that spans two ruled rows, next to cells ruled apart: where the
// rule between two rows stops short of a column walled on both sides, the two cells of that
// column are one, and its text belongs to the upper row.
void SpanUnruledCells(BTable& table, bool joinCellLines)
{
    const std::vector<BRow*> rows = RowsOf(table);
    const std::vector<BColumn*> columns = ColumnsOf(table);
    if (!HasColumnRules(columns) || !RuledBetweenTextRows(rows))
        return;
    // Where the lines between two rules are one row, a cell walled on both sides holds every
    // line down to the next rule under it, beside cells ruled apart (a feature's name and notes
    // beside its settings).
    const bool cellLines = joinCellLines && RowRulesMakeRows(rows, columns, true);
    for (size_t r = 1; r < rows.size(); ++r) {
        if (!HasRuleBetweenRows(rows[r - 1], rows[r], false, 0.0f))
            continue;
        const std::vector<BCell*> up = CellsOfRow(rows[r - 1]), down = CellsOfRow(rows[r]);
        if (up.size() != down.size())
            continue;
        for (size_t i = 0; i < down.size(); ++i) {
            BCell* u = up[i];
            BCell* d = down[i];
            BCell* top = u->GetTopPartner();
            if ((u->borders & BCell::kBottomBorder) || (d->borders & BCell::kTopBorder) || u->shading != d->shading ||
                u->mergedBelow || d->mergedAbove || u->mergedLeft || u->mergedRight || d->mergedLeft ||
                d->mergedRight || d->mergedBelow || !HasSideRules(u) || !HasSideRules(d) || !HoldsText(d))
                continue;
            if (!cellLines || !HoldsText(top)) {
                if (!top->IsEmpty(true, true))
                    continue;
                // The label is set in the middle of the span, not of its own row.
                const float spanMiddle = (top->GetRow()->GetTop() + rows[r]->GetBottom()) / 2;
                const float rowMiddle = (rows[r]->GetTop() + rows[r]->GetBottom()) / 2;
                const float textMiddle = MiddleOfContent(*d);
                if (std::fabs(textMiddle - spanMiddle) >= std::fabs(textMiddle - rowMiddle))
                    continue;
            }
            CEDOCObList content;
            d->TakeObjects(content, false);
            top->AddObjects(content);
            u->mergedBelow = d;
            d->mergedAbove = u;
        }
    }
}

// Rows and columns where no cell holds text of its own are the remains of drawn spacing or of
// spans: the CSV writer would give them only empty fields.
void DropEmptyRowsAndColumns(BTable& table)
{
    std::vector<BRow*> rows;
    std::vector<std::pair<BRow*, BRow*>> joins;   // a dropped row and the kept row above it
    BRow* kept = nullptr;
    for (ListPosition p = table.rows.GetHeadPosition(); p;) {
        auto* row = static_cast<BRow*>(table.rows.GetNextValue(p));
        const std::vector<BCell*> cells = CellsOfRow(row);
        if (std::none_of(cells.begin(), cells.end(), HoldsText)) {
            rows.push_back(row);
            joins.emplace_back(row, kept);
        } else {
            kept = row;
        }
    }
    if (rows.size() < static_cast<size_t>(table.rows.GetCount())) {
        // A rule under a dropped row is the rule under the row it ends.
        for (const auto& [row, above] : joins) {
            if (!above)
                continue;
            const std::vector<BCell*> up = CellsOfRow(above), down = CellsOfRow(row);
            if (up.size() != down.size())
                continue;
            for (size_t i = 0; i < down.size(); ++i)
                CarryBottomRule(*up[i], *down[i]);
            above->SetBottom(row->GetBottom());
        }
        BTableGrid(&table).DeleteRows(rows);
    }
    std::vector<BColumn*> columns;
    for (ListPosition p = table.columns.GetHeadPosition(); p;) {
        auto* column = static_cast<BColumn*>(table.columns.GetNextValue(p));
        const std::vector<BCell*> cells = CellsOfColumn(column);
        if (std::none_of(cells.begin(), cells.end(), HoldsText))
            columns.push_back(column);
    }
    if (columns.size() >= static_cast<size_t>(table.columns.GetCount()))
        return;
    // An empty column that a span of a row reaches into is room of that span: the kept column
    // before it takes its width, so the span keeps its right edge.
    BColumn* before = nullptr;
    for (ListPosition p = table.columns.GetHeadPosition(); p;) {
        auto* column = static_cast<BColumn*>(table.columns.GetNextValue(p));
        if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
            before = column;
            continue;
        }
        const std::vector<BCell*> cells = CellsOfColumn(column);
        if (before && std::any_of(cells.begin(), cells.end(), [](const BCell* c) { return c->mergedLeft != nullptr; }))
            before->SetRight(std::max(before->GetRight(), column->GetRight()));
    }
    BTableGrid(&table).DeleteColumns(columns);
}

// A cell opening a span of a row beside an empty cell of its own: the span can open there as
// well (a heading centred over two drawn columns, its left edge cutting a column of its own).
bool OpensSpanBesideEmptyCell(const BCell& left, const BCell& cell)
{
    return cell.mergedRight && !cell.mergedLeft && !cell.mergedAbove && !cell.mergedBelow && !HoldsText(&left) &&
           CanReceive(&left) && !left.mergedLeft && !left.mergedRight && !left.mergedAbove && !left.mergedBelow;
}

// Whether the text of `end` is one line, level with the first line of `cell`, which goes on
// over further lines: the end of that first line, set apart by a wide word gap.
bool EndsTheFirstLineOf(const BCell& cell, const BCell& end)
{
    const CEDOCConstruct* top = nullptr;
    for (ListPosition p = cell.objects.GetHeadPosition(); p;) {
        const CEDOCConstruct* o = AsConstruct(cell.objects.GetNextValue(p));
        if (!top || o->top > top->top)
            top = o;
    }
    const auto level = [](const CEDOCConstruct& a, const CEDOCConstruct& b) {
        return std::min(a.top, b.top) - std::max(a.bottom, b.bottom) > 0.5f * (a.top - a.bottom);
    };
    bool below = false;
    for (ListPosition p = cell.objects.GetHeadPosition(); p;)
        below = below || !level(*AsConstruct(cell.objects.GetNextValue(p)), *top);
    bool onTheLine = !end.objects.IsEmpty();
    for (ListPosition p = end.objects.GetHeadPosition(); p && onTheLine;)
        onTheLine = level(*AsConstruct(end.objects.GetNextValue(p)), *top);
    return top && below && onTheLine;
}

// Moves the objects of `from` into `to`, each where it reads: on its line, by its left edge.
void MoveInReadingOrder(BCell& from, BCell& to)
{
    while (!from.objects.IsEmpty()) {
        CEDOCObject* object = from.objects.RemoveHead();
        const CEDOCConstruct* o = AsConstruct(object);
        ListPosition p = to.objects.GetHeadPosition();
        for (; p; to.objects.GetNext(p)) {
            const CEDOCConstruct* q = AsConstruct(to.objects.GetAtValue(p));
            const bool level = std::min(o->top, q->top) - std::max(o->bottom, q->bottom) > 0.5f * (o->top - o->bottom);
            if ((level && q->left > o->left) || (!level && q->top < o->bottom))
                break;
        }
        if (p)
            to.objects.InsertBefore(p, object);
        else
            to.objects.AddTail(object);
    }
}

void JoinUnruledColumns(BTable& table)
{
    const std::vector<BColumn*> columns = ColumnsOf(table);
    if (!HasColumnRules(columns))
        return;
    BColumn* left = columns.empty() ? nullptr : columns[0];
    for (size_t k = 1; k < columns.size(); ++k) {
        BColumn* column = columns[k];
        const std::vector<BCell*> lefts = CellsOfColumn(left), rights = CellsOfColumn(column);
        bool joinable = lefts.size() == rights.size() && !HasRuleBetweenColumns(left, column, true);
        // A column holding text in one row only, beside text of the cell left of it with no rule
        // between them, is the end of a line of that drawn cell set apart by its word gap.
        // The cells it spans into from the left are already the cells left of it.
        const bool spill = std::count_if(rights.begin(), rights.end(), [](const BCell* c) {
                               return HoldsText(c) && !c->mergedLeft;
                           }) == 1;
        for (size_t i = 0; joinable && i < rights.size(); ++i) {
            const BCell* l = lefts[i];
            const BCell* c = rights[i];
            const bool plain = !c->mergedLeft && !c->mergedRight && !c->mergedAbove && !c->mergedBelow &&
                               !l->mergedRight && !l->mergedLeft && !l->mergedAbove && !l->mergedBelow;
            const bool spanned = spill && c->mergedLeft == l && l->mergedRight == c && !c->mergedRight &&
                                 !c->mergedAbove && !c->mergedBelow;
            joinable = (!c->mergedLeft && !c->mergedRight && !c->mergedAbove && !c->mergedBelow && !l->mergedRight &&
                        (!HoldsText(c) || CanReceive(l)) && !(HoldsText(l) && HoldsText(c))) ||
                       OpensSpanBesideEmptyCell(*l, *c) || spanned ||
                       (spill && plain && HoldsText(l) && HoldsText(c) && EndsTheFirstLineOf(*l, *c));
        }
        if (!joinable) {
            left = column;
            continue;
        }
        for (size_t i = 0; i < rights.size(); ++i) {
            BCell* l = lefts[i];
            BCell* c = rights[i];
            CarryRightRule(*l, *c);
            if (spill && !c->mergedLeft && HoldsText(l) && HoldsText(c))
                MoveInReadingOrder(*c, *l);
            if (c->mergedRight) {
                // A span opened in the column that goes opens in the one kept.
                CEDOCObList taken;
                c->TakeObjects(taken, false);
                l->AddObjects(taken);
                l->mergedRight = c->mergedRight;
                c->mergedRight->mergedLeft = l;
                c->mergedRight = nullptr;
                continue;
            }
            l->mergedRight = c;
            c->mergedLeft = l;
        }
        const float right = column->GetRight();
        BTableGrid(&table).DeleteColumns({column});
        left->SetRight(right);
    }
}

// Whether a rule runs under `upper` or over `lower`, its neighbour below.
bool RuledBetween(const BCell* upper, const BCell* lower)
{
    return (upper->borders & BCell::kBottomBorder) || (lower->borders & BCell::kTopBorder);
}

// The cells of the two lines of a header ruled off from the rows under it and not across its
// width between its lines; false without such a header.
bool TwoLineHeader(BTable& table, std::vector<BCell*>& up, std::vector<BCell*>& down)
{
    const std::vector<BRow*> rows = RowsOf(table);
    if (rows.size() < 3 || !RuleAcrossRows(rows[1], rows[2]) || RuleAcrossRows(rows[0], rows[1]))
        return false;
    up = CellsOfRow(rows[0]);
    down = CellsOfRow(rows[1]);
    return up.size() == down.size();
}

// A header of two lines, ruled off from the rows under it, whose upper line heads groups of
// columns, each heading over a rule under its own group alone: a label of the lower line
// beside the groups, with no rule over it and nothing above it, heads both lines (a label set
// down a header of two rows), so its span opens in the upper one.
void SpanLabelsBesideGroupHeadings(BTable& table)
{
    std::vector<BCell*> up, down;
    if (!TwoLineHeader(table, up, down))
        return;
    // Whether each cell of the upper line is part of a heading: a span of it holds text. One
    // heading at least spans a group of columns; headings over one column each are a row of
    // their own over the rows' labels.
    std::vector<bool> heading(up.size(), false);
    bool groups = false;
    for (size_t i = 0; i < up.size();) {
        size_t end = i + 1;
        while (end < up.size() && up[end - 1]->mergedRight == up[end])
            ++end;
        bool text = false;
        for (size_t j = i; j < end; ++j)
            text = text || HoldsText(up[j]);
        for (size_t j = i; j < end; ++j)
            heading[j] = text;
        groups = groups || (text && end - i >= 2);
        i = end;
    }
    if (!groups)
        return;
    std::vector<size_t> labels;
    for (size_t i = 0; i < up.size(); ++i) {
        if (heading[i]) {
            if (!RuledBetween(up[i], down[i]) || up[i]->mergedAbove || up[i]->mergedBelow)
                return;
        } else if (!RuledBetween(up[i], down[i]) && CanReceive(up[i]) && HoldsText(down[i]) &&
                   !down[i]->mergedLeft && !down[i]->mergedRight && !down[i]->mergedAbove && !down[i]->mergedBelow) {
            labels.push_back(i);
        }
    }
    for (const size_t i : labels) {
        MoveInReadingOrder(*down[i], *up[i]);
        CarryBottomRule(*up[i], *down[i]);
        LinkVertical(up[i], down[i]);
    }
}

// The upper line of a two-line header heads groups of equally many columns, each heading
// over a rule under the groups and centred over its group's content: the heading opens the
// group's span in its first column (a heading over three columns had stood in the middle one).
void OpenGroupHeadingsInTheirFirstColumn(BTable& table)
{
    std::vector<BCell*> up, down;
    if (!TwoLineHeader(table, up, down))
        return;
    const std::vector<BColumn*> columns = ColumnsOf(table);
    if (columns.size() != up.size())
        return;
    size_t first = up.size(), last = 0;
    for (size_t i = 0; i < up.size(); ++i)
        if (RuledBetween(up[i], down[i])) {
            first = std::min(first, i);
            last = i;
        }
    if (first > last)
        return;
    std::vector<size_t> headings;
    for (size_t i = 0; i < up.size(); ++i) {
        if (!HoldsText(up[i]))
            continue;
        if (i < first || i > last || up[i]->mergedLeft || up[i]->mergedRight || up[i]->mergedAbove ||
            up[i]->mergedBelow)
            return;
        headings.push_back(i);
    }
    const size_t runs = headings.size(), width = last - first + 1;
    if (runs == 0 || width % runs != 0 || width / runs < 2)
        return;
    const size_t size = width / runs;
    constexpr int kAllCells = 1 << 20;
    for (size_t j = 0; j < runs; ++j) {
        const size_t a = first + j * size, b = a + size - 1, h = headings[j];
        if (h < a || h > b)
            return;
        for (size_t c = a; c <= b; ++c)
            if (!RuledBetween(up[c], down[c]) || (c != h && !CanReceive(up[c])))
                return;
        const float lo = columns[a]->GetContentLeft(1, kAllCells), hi = columns[b]->GetContentRight(1, kAllCells);
        const float left = up[h]->GetFirstObjectLeft(false, false), right = up[h]->GetContentRight();
        if (lo < 0 || hi <= lo || left < 0 || right < left ||
            std::fabs((left + right) / 2 - (lo + hi) / 2) > (hi - lo) / 4)
            return;
    }
    for (size_t j = 0; j < runs; ++j) {
        const size_t a = first + j * size, b = a + size - 1;
        if (headings[j] != a)
            MoveInReadingOrder(*up[headings[j]], *up[a]);
        for (size_t c = a; c < b; ++c)
            LinkHorizontal(up[c], up[c + 1]);
    }
}

// A column in which no text stands and whose cells only open spans that run on into the next
// column is the gap between two drawn rules (a currency sign set flush with the rule under its
// amount): its spans start in the next column.
void FoldSpanOnlyColumns(BTable& table)
{
    const std::vector<BColumn*> columns = ColumnsOf(table);
    for (size_t k = 0; k + 1 < columns.size(); ++k) {
        BColumn* column = columns[k];
        const float right = column->GetRight();
        bool opensSpan = false, foldable = true;
        for (const BCell* c : CellsOfColumn(column)) {
            if (c->mergedAbove || c->mergedBelow) {
                foldable = false;
                break;
            }
            if (!HoldsText(c))
                continue;
            float left = right;
            for (ListPosition q = c->objects.GetHeadPosition(); q;)
                left = std::min(left, AsConstruct(c->objects.GetNextValue(q))->left);
            if (!c->mergedRight || c->mergedLeft || left < right - kInkTolerance) {
                foldable = false;
                break;
            }
            opensSpan = true;
        }
        if (!foldable || !opensSpan)
            continue;
        const float left = column->GetLeft();
        BTableGrid(&table).DeleteColumns({column});
        columns[k + 1]->SetLeft(left);
    }
}

// The right edge of a cell's own objects and their height (0 when it holds none).
float OwnRight(const BCell& cell, float& height)
{
    float right = -1e30f;
    height = 0;
    for (ListPosition p = cell.objects.GetHeadPosition(); p;) {
        const CEDOCConstruct* object = AsConstruct(cell.objects.GetNextValue(p));
        right = std::max(right, object->right);
        height = std::max(height, object->top - object->bottom);
    }
    return right;
}

// Headings of neighbouring amount columns set close together (a wide heading flush right over
// its amounts, beside the year over the column before) can read as one cell spanning columns, or
// as one cell of the first column beside an empty one.
// In a table without column rules, where every word of such a cell stands over a column of its
// own, flush with that column's unmerged text on the right or on the left, the words are the
// headings of those columns; a word flush with the text of a cell spanning columns below goes to
// that cell's first column. Returns whether a cell moved.
bool SplitSpannedHeadings(BTable& table)
{
    bool moved = false;
    const std::vector<BColumn*> columns = ColumnsOf(table);
    // In a drawn grid the rules tell the cells: words of one drawn cell can stand flush with
    // the text of grid columns inside it.
    if (HasColumnRules(columns))
        return false;
    const size_t n = columns.size();
    std::vector<float> textLeft(n, 1e30f), textRight(n, -1e30f);
    for (size_t k = 0; k < n; ++k) {
        for (const BCell* c : CellsOfColumn(columns[k])) {
            if (c->mergedLeft || c->mergedRight)
                continue;
            for (ListPosition p = c->objects.GetHeadPosition(); p;) {
                const CEDOCConstruct* o = AsConstruct(c->objects.GetNextValue(p));
                textLeft[k] = std::min(textLeft[k], o->left);
                textRight[k] = std::max(textRight[k], o->right);
            }
        }
    }
    // The text of amounts spanning columns in a row, from their first column to their last: a
    // heading flush with amounts that a wider heading beside it made span two columns.
    const std::vector<BRow*> rows = RowsOf(table);
    auto spanText = [&](const BRow* skipped, std::vector<float>& left, std::vector<float>& right) {
        left.assign(n, 1e30f);
        right.assign(n, -1e30f);
        for (const BRow* other : rows) {
            const std::vector<BCell*> cells = CellsOfRow(const_cast<BRow*>(other));
            if (other == skipped || cells.size() != n)
                continue;
            for (size_t k = 0; k < n; ++k) {
                const BCell* c = cells[k];
                if (c->mergedLeft || !c->mergedRight || c->mergedAbove || c->mergedBelow || !c->IsAmount())
                    continue;
                // Two amounts side by side in one span (a total whose signs were drawn over
                // them) are no amount spanning columns.
                int amounts = 0;
                for (ListPosition p = c->objects.GetHeadPosition(); p;) {
                    const CEDOCPhrase* phrase = AsPhrase(c->objects.GetNextValue(p));
                    amounts += phrase && !IsCurrencyPhrase(phrase) && IsNumericText(phrase->text);
                }
                if (amounts > 1)
                    continue;
                for (ListPosition p = c->objects.GetHeadPosition(); p;) {
                    const CEDOCConstruct* o = AsConstruct(c->objects.GetNextValue(p));
                    left[k] = std::min(left[k], o->left);
                    right[k] = std::max(right[k], o->right);
                }
            }
        }
    };
    std::vector<float> spanLeft, spanRight;
    for (BRow* row : rows) {
        const std::vector<BCell*> cells = CellsOfRow(row);
        if (cells.size() != n)
            continue;
        spanText(row, spanLeft, spanRight);
        for (size_t i = 0; i < n; ++i) {
            if (cells[i]->mergedLeft || cells[i]->mergedAbove || cells[i]->mergedBelow)
                continue;
            size_t j = i;
            while (j + 1 < n && cells[j]->mergedRight == cells[j + 1])
                ++j;
            std::vector<CEDOCObject*> objects;
            for (size_t k = i; k <= j; ++k)
                for (ListPosition p = cells[k]->objects.GetHeadPosition(); p;)
                    objects.push_back(cells[k]->objects.GetNextValue(p));
            if (objects.size() < 2)
                continue;
            std::sort(objects.begin(), objects.end(),
                      [](const CEDOCObject* a, const CEDOCObject* b) { return AsConstruct(a)->left < AsConstruct(b)->left; });
            std::vector<size_t> target;
            for (const CEDOCObject* object : objects) {
                const CEDOCConstruct* o = AsConstruct(object);
                const float centre = (o->left + o->right) / 2, tolerance = 0.6f * (o->top - o->bottom);
                size_t found = n;
                // A word whose middle stands in no column (over the gap a wide heading fills) is
                // over the column it is flush with.
                bool inGap = true;
                for (size_t k = 0; k < n && inGap; ++k)
                    inGap = !(columns[k]->GetLeft() <= centre && centre <= columns[k]->GetRight());
                for (size_t k = 0; k < n && found == n; ++k) {
                    const bool over = inGap || (columns[k]->GetLeft() <= centre && centre <= columns[k]->GetRight());
                    const bool flush = std::fabs(o->right - textRight[k]) <= tolerance ||
                                       std::fabs(o->left - textLeft[k]) <= tolerance;
                    const bool overSpan = spanLeft[k] <= centre && centre <= spanRight[k] &&
                                          (std::fabs(o->right - spanRight[k]) <= tolerance ||
                                           std::fabs(o->left - spanLeft[k]) <= tolerance);
                    const bool free = (k >= i && k <= j) ||
                                      (!HoldsText(cells[k]) && !cells[k]->mergedLeft && !cells[k]->mergedRight &&
                                       !cells[k]->mergedAbove && !cells[k]->mergedBelow);
                    if (((over && flush) || overSpan) && free)
                        found = k;
                }
                if (found == n || (!target.empty() && found < target.back()))
                    break;
                target.push_back(found);
            }
            if (target.size() != objects.size() || target.front() == target.back())
                continue;
            for (size_t k = i; k < j; ++k)
                UnlinkRight(cells[k]);
            for (size_t k = i; k <= j; ++k) {
                CEDOCObList dropped;
                cells[k]->TakeObjects(dropped, false);
            }
            for (size_t m = 0; m < objects.size(); ++m) {
                CEDOCObList one;
                one.AddTail(objects[m]);
                cells[target[m]]->AddObjects(one);
            }
            moved = true;
            i = j;
        }
    }
    return moved;
}

// Amounts set flush right, a currency sign set apart at the left of some of them, and a
// heading wider than the amounts can leave two columns where the page shows one: no row holds
// text in both, and all their texts end at the amounts' right edge (give or take a closing
// parenthesis). The two are one column.
void FoldRightAlignedColumns(BTable& table)
{
    std::vector<BColumn*> columns = ColumnsOf(table);
    for (size_t k = 0; k + 1 < columns.size(); ++k) {
        const std::vector<BCell*> lefts = CellsOfColumn(columns[k]), rights = CellsOfColumn(columns[k + 1]);
        if (lefts.size() != rights.size())
            continue;
        bool foldable = true;
        int inLeft = 0, inRight = 0;
        float lo = 1e30f, hi = -1e30f, tolerance = 1e30f;
        for (size_t i = 0; foldable && i < lefts.size(); ++i) {
            const BCell* l = lefts[i];
            const BCell* r = rights[i];
            if (l->mergedLeft || l->mergedAbove || l->mergedBelow || r->mergedAbove || r->mergedBelow ||
                r->mergedRight || (l->mergedRight && l->mergedRight != r) || (r->mergedLeft && r->mergedLeft != l)) {
                foldable = false;
                break;
            }
            if (HoldsText(l) && HoldsText(r)) {
                foldable = false;
                break;
            }
            const BCell* holder = HoldsText(l) ? l : HoldsText(r) ? r : nullptr;
            if (!holder)
                continue;
            ++(holder == l ? inLeft : inRight);
            float height = 0;
            const float right = OwnRight(*holder, height);
            lo = std::min(lo, right);
            hi = std::max(hi, right);
            tolerance = std::min(tolerance, 0.6f * height);
        }
        if (!foldable || inLeft == 0 || inRight < 2 || !(hi - lo <= tolerance))
            continue;
        for (size_t i = 0; i < lefts.size(); ++i) {
            if (HoldsText(lefts[i]) && !lefts[i]->mergedRight) {
                CEDOCObList content;
                lefts[i]->TakeObjects(content, false);
                rights[i]->AddObjects(content);
            }
        }
        const float left = columns[k]->GetLeft();
        BTableGrid(&table).DeleteColumns({columns[k]});
        columns[k + 1]->SetLeft(left);
        columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(k));
        --k;
    }
}

// A currency sign drawn over the start of its amount (a sign set at the column's left over an
// amount wider than the others) lies right of the amount's left edge: it reads before it.
void SetSignsBeforeTheirAmounts(BTable& table)
{
    for (ListPosition r = table.rows.GetHeadPosition(); r;) {
        const auto* row = static_cast<const BRow*>(table.rows.GetNextValue(r));
        ListPosition c;
        for (BCell* cell = row->FirstCell(c); cell; cell = row->NextCell(c)) {
            CEDOCObList& objects = cell->objects;
            ListPosition before = nullptr;
            for (ListPosition p = objects.GetHeadPosition(); p;) {
                const ListPosition at = p;
                CEDOCObject* object = objects.GetNextValue(p);
                const CEDOCPhrase* sign = AsPhrase(object);
                const CEDOCPhrase* amount = before ? AsPhrase(objects.GetAtValue(before)) : nullptr;
                if (sign && amount && IsCurrencyPhrase(sign) && IsNumericText(amount->text) &&
                    sign->left < amount->right && sign->right > amount->left &&
                    ProjectionsOverlap(*sign, *amount, true, 0.5f)) {
                    objects.RemoveAt(at);
                    before = objects.InsertBefore(before, object);
                    continue;
                }
                before = at;
            }
        }
    }
}

} // namespace




// A CSV table is a grid of texts: the spacer rows and columns between the edges of a drawn
// rule, and the bars drawn as thin filled rows or columns, are not cells of it. The passes
// the writers run before writing a table turn them into borders, in the writers' order; then
// the empty rows and columns left between the borders go.
void BWSZones::PrepareCsvTable(BTable& table, bool joinWrappedCellLines, bool repairGrid, bool cellsKeepLineBreaks)
{
    if (!repairGrid) {
        table.MergeColumns();
        if (joinWrappedCellLines)
            JoinWrappedCellLines(table);
        return;
    }
    table.MergeContinuationRows(&IsSpacerRow, nullptr, false);
    table.MergeColumns();
    BTableGrid(&table).MatchCells(true);
    table.MergeColumns();
    RepairDrawnGrid(table, joinWrappedCellLines, cellsKeepLineBreaks);
    DropEmptyRowsAndColumns(table);
    if (SplitSpannedHeadings(table))
        DropEmptyRowsAndColumns(table);
    FoldRightAlignedColumns(table);
    OpenGroupHeadingsInTheirFirstColumn(table);
    SpanLabelsBesideGroupHeadings(table);
}

void BWSZones::MakeCsvGrid(BTable& table, bool mergeSymbolCells, bool joinWrappedCellLines, bool repairGrid)
{
    // A currency sign set apart from its amount belongs to the amount's field.
    if (mergeSymbolCells)
        table.MergeSymbolCellsInRows();
    table.AssignPendingObjects();
    PrepareCsvTable(table, joinWrappedCellLines, repairGrid);
    table.MoveObjectsToLeftPartners();
    if (mergeSymbolCells)
        SetSignsBeforeTheirAmounts(table);
}

void BWSZones::RepairDrawnGrid(BTable& table, bool joinWrappedCellLines, bool cellsKeepLineBreaks)
{
    JoinMergedRowParts(table);
    JoinUnruledRows(table);
    if (joinWrappedCellLines)
        JoinLinesBetweenRowRules(table, cellsKeepLineBreaks);
    if (joinWrappedCellLines) {
        JoinWrappedCellLines(table);
        // A writer that sets a cell's lines as one paragraph keeps the lines of a band apart:
        // set again in the cell's width, a band's codepoints and names grow its row over the
        // page's.
        if (cellsKeepLineBreaks)
            JoinCentredBands(table);
    }
    SpanUnruledCells(table, joinWrappedCellLines && cellsKeepLineBreaks);
    JoinUnruledColumns(table);
    OpenSpansAtTheirWalls(table);
    FoldSpanOnlyColumns(table);
}

namespace {

// The page's running header beside its page number: one row at the top of the analysed area
// with no rule between its columns, which reads as a table only through the number.
bool IsRunningHeaderRow(const BTable& table, const BSegment& segment, const BSubpage& node)
{
    if (table.GetRowCount() != 1)
        return false;
    const BSubpage* root = &node;
    while (root->parent)
        root = root->parent;
    if (!(segment.top >= root->top - 0.5f * SpanY(segment)))
        return false;
    for (ListPosition p = table.columns.GetHeadPosition(); p;) {
        const auto* column = static_cast<const BColumn*>(table.columns.GetNextValue(p));
        if (p && HasRuleBetweenColumns(column, static_cast<const BColumn*>(table.columns.GetAtValue(p)), false))
            return false;
    }
    return true;
}

} // namespace

void BWSZones::CollectCsvTables(BSubpage& node, CEDOCObList& output, CEDOCPage& page, CEDOCObList& extraRules) const
{
    for (ListPosition p = node.children.GetHeadPosition(); p;)
        CollectCsvTables(*static_cast<BSubpage*>(node.children.GetNextValue(p)), output, page, extraRules);
    if (!node.children.IsEmpty())
        return;
    OrderSegments(node, true);
    CEDOCRect pageRect = page.pageRect;
    pageRect.Normalize();
    for (ListPosition p = node.orderedSegments.GetHeadPosition(); p;) {
        const ListPosition at = p;
        BSegment* segment = AsSegment(node.orderedSegments.GetNextValue(p));
        segment->graphics.RemoveAll();
        const int kind = segment->GetKind();
        auto* table = dynamic_cast<BTable*>(segment->GetStructure());
        if (!table || !(kind == 3 || kind == 4 || kind == 5 || kind < 1 || kind > 7))
            continue;
        BTableGrid grid(table);
        grid.BuildFromRulings(page.paths, pageRect);
        grid.BuildFromRulings(extraRules, pageRect);
        if (table->IsNumericTable() || table->IsPlainGrid() || !table->HasRuleOrNumericColumn())
            continue;
        MakeCsvGrid(*table, mergeSymbolCells, csvJoinsWrappedCellLines, additions.csvRepairsGrid);
        // Asked after the grid passes, which may leave a header that took rows below it alone.
        if (!csvMergesOverlappingSegments && IsRunningHeaderRow(*table, *segment, node))
            continue;
        node.orderedSegments.RemoveAt(at);
        auto* structured = static_cast<BStructSegment*>(segment);
        structured->Finalise(page);
        output.AddTail(structured);
        RemoveStructureFromPageLists(*table, page);
    }
    // What was not taken goes back to the node's lists, to be released with the tree.
    while (!node.orderedSegments.IsEmpty()) {
        CEDOCObject* segment = node.orderedSegments.RemoveHead();
        (dynamic_cast<BTextSegment*>(segment) ? node.textSegments : node.structSegments).AddTail(segment);
    }
}

void BWSZones::RemoveFromPageLists(CEDOCObject* object, CEDOCPage& page)
{
    const int type = ObjectType(object);
    CEDOCObList* list = type == kTypePath ? &page.paths : type == kTypeImage ? &page.images : nullptr;
    if (!list)
        return;
    if (ListPosition at = list->Find(object))
        list->RemoveAt(at);
}

void BWSZones::RemoveTextFromPageLists(const BTextSegment& segment, CEDOCPage& page)
{
    for (ListPosition p = segment.lines.GetHeadPosition(); p;) {
        const auto* line = static_cast<const BHybridLine*>(segment.lines.GetNextValue(p));
        for (ListPosition q = line->objects.GetHeadPosition(); q;)
            RemoveFromPageLists(line->objects.GetNextValue(q), page);
    }
}

void BWSZones::RemoveStructureFromPageLists(const BStructure& structure, CEDOCPage& page)
{
    CEDOCObList objects;
    if (const auto* list = dynamic_cast<const BList*>(&structure)) {
        for (ListPosition p = list->lines.GetHeadPosition(); p;)
            static_cast<const BHybridLine*>(list->lines.GetNextValue(p))->ListObjects(objects);
    } else if (const auto* table = dynamic_cast<const BTable*>(&structure)) {
        for (ListPosition p = table->rows.GetHeadPosition(); p;)
            static_cast<const BRow*>(table->rows.GetNextValue(p))->ListObjects(objects);
    }
    for (ListPosition p = objects.GetHeadPosition(); p;)
        RemoveFromPageLists(objects.GetNextValue(p), page);
}

namespace {

CEDOCPath* AsGroupMember(CEDOCObject* object)
{
    if (ObjectType(object) == kTypePath)
        return static_cast<CEDOCPath*>(object);
    auto* image = static_cast<CEDOCImage*>(object);
    CEDOCPath* wrapper = NewMarkPath(*image, image->id, kWrappedImagePaint);
    wrapper->linkedImage = image;
    return wrapper;
}

bool IsGraphic(const CEDOCObject* object)
{
    const int type = ObjectType(object);
    return type == kTypePath || type == kTypeImage;
}

} // namespace

void BWSZones::GroupInlineGraphics(CEDOCObList& lines)
{
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        auto* line = static_cast<BHybridLine*>(lines.GetNextValue(p));
        bool anyGraphic = false;
        for (ListPosition q = line->objects.GetHeadPosition(); q && !anyGraphic;)
            anyGraphic = IsGraphic(line->objects.GetNextValue(q));
        if (!anyGraphic)
            continue;
        std::vector<CEDOCObject*> objects;
        while (!line->objects.IsEmpty())
            objects.push_back(line->objects.RemoveHead());
        for (size_t i = 0; i < objects.size();) {
            if (!IsGraphic(objects[i])) {
                line->objects.AddTail(objects[i++]);
                continue;
            }
            CEDOCPath* first = AsGroupMember(objects[i++]);
            CEDOCPath* group = NewMarkPath(*first, first->id, 0);
            group->paintFlags = 0;
            group->segmentStyle = kGroupStyle;
            group->subPaths = new CEDOCObList(10);
            group->subPaths->AddTail(first);
            while (i < objects.size() && IsGraphic(objects[i]) && AsConstruct(objects[i])->left <= first->right) {
                CEDOCPath* member = AsGroupMember(objects[i++]);
                ListPosition q = group->subPaths->GetHeadPosition();
                while (q && AsConstruct(group->subPaths->GetAtValue(q))->id <= member->id)
                    group->subPaths->GetNext(q);
                if (q)
                    group->subPaths->InsertBefore(q, member);
                else
                    group->subPaths->AddTail(member);
                group->UnionWith(*member);
            }
            line->objects.AddTail(group);
        }
    }
}

int BWSZones::BuildGivenZoneSegments(GivenZone& zone, CEDOCObList& objects, CEDOCPage& page) const
{
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const ListPosition at = p;
        CEDOCObject* object = objects.GetNextValue(p);
        for (ListPosition q = zone.segments.GetHeadPosition(); q;) {
            BSegment* segment = AsSegment(zone.segments.GetNextValue(q));
            if (!segment->OverlapsMoreThan(*AsConstruct(object), 0.5f))
                continue;
            if (auto* text = dynamic_cast<BTextSegment*>(segment))
                text->AddPhrase(object);
            else
                static_cast<BStructSegment*>(segment)->AddObjectToLines(object);
            objects.RemoveAt(at);
            break;
        }
    }

    CEDOCObList built;
    while (!zone.segments.IsEmpty()) {
        BSegment* segment = AsSegment(zone.segments.RemoveHead());
        const CEDOCRect clip(segment->left - 1, segment->top + 1, segment->right + 1, segment->bottom - 1);
        auto* text = dynamic_cast<BTextSegment*>(segment);
        auto* structured = dynamic_cast<BStructSegment*>(segment);
        if (text && IsTextKind(text->kind)) {
            text->BuildLines(page, clip);
            CEDOCObList pieces;
            SplitIntoParagraphs(text, pieces, mode, page.paths, page, 0, true, nullptr);
            built.AddTailList(pieces);
        } else if (structured && structured->kind == kSegmentList) {
            structured->BuildLinesFromObjects(false, false, false, page, clip);
            structured->BuildList(page.scanned, true);
            if (!dynamic_cast<BList*>(structured->structure)) {
                // The zone cannot be used: none of its segments survive, and what they took
                // goes back where it came from.
                structured->TakeObjectsBack(objects, page);
                delete structured;
                for (CEDOCObList* rest : {&built, &zone.segments})
                    while (!rest->IsEmpty()) {
                        BSegment* other = AsSegment(rest->RemoveHead());
                        other->TakeObjectsBack(objects, page);
                        delete other;
                    }
                return 34;
            }
            built.AddTail(structured);
        } else if (structured && structured->kind == kSegmentTable) {
            structured->BuildLinesFromObjects(true, false, true, page, clip);
            structured->BuildTable(false, &page.paths, page, false, mode);
            built.AddTail(structured);
        } else {
            segment->TakeObjectsBack(objects, page);
            delete segment;
        }
    }
    zone.segments.AddTailList(built);

    for (ListPosition p = zone.segments.GetHeadPosition(); p;) {
        BSegment* segment = AsSegment(zone.segments.GetNextValue(p));
        CEDOCRect clamped = zone.rect;
        segment->ClampToNeighbours(zone.segments, clamped);
        if (auto* text = dynamic_cast<BTextSegment*>(segment)) {
            text->ownsObjects = 1;
            RemoveTextFromPageLists(*text, page);
            GroupInlineGraphics(text->lines);
            continue;
        }
        auto* structured = static_cast<BStructSegment*>(segment);
        if (auto* list = dynamic_cast<BList*>(structured->structure)) {
            structured->Finalise(page);
            // A final list deletes its lines' objects: they must not stay in the page lists.
            RemoveStructureFromPageLists(*list, page);
            GroupInlineGraphics(list->lines);
            continue;
        }
        if (auto* table = dynamic_cast<BTable*>(structured->structure)) {
            if (mergeSymbolCells)
                table->MergeSymbolCellsInRows();
            table->AdjustPhraseExtents(page.fonts, true);
            if (mode == kModeRtf)
                MakeRowsContiguous(*table);
            if (structured->findBorder & 1)
                BTableGrid(table).BuildFromRulings(page.paths, clamped);
            table->AdjustPhraseExtents(page.fonts, false);
            table->RepairMerges();
            table->AssignPendingObjects();
            table->MoveObjectsToLeftPartners();
        }
        structured->Finalise(page);
        if (structured->structure)
            RemoveStructureFromPageLists(*structured->structure, page);
    }

    bool first = true;
    for (ListPosition p = zone.segments.GetHeadPosition(); p;) {
        BSegment* segment = AsSegment(zone.segments.GetNextValue(p));
        CEDOCRect extent = *segment;
        if (auto* list = dynamic_cast<BList*>(segment->GetStructure())) {
            UnionLineBounds(list->lines, extent);
        } else if (auto* table = dynamic_cast<BTable*>(segment->GetStructure())) {
            if (table->GetColumnCount() > 0 && table->GetRowCount() > 0)
                extent = CEDOCRect(table->GetLeft(), static_cast<const BRow*>(table->rows.GetHead())->top,
                                   table->GetRight(), static_cast<const BRow*>(table->rows.GetTail())->bottom);
        }
        if (first)
            zone.rect = extent;
        else
            zone.rect.UnionWith(extent);
        first = false;
    }
    return 1;
}

