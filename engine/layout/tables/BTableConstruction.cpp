// Table construction: rows from lines, cells handed to rows, pending leaders handed to cells,
// merges into the row above and across columns, and the numeric and plain-grid tests.
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/markers/ListMarkers.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/TableRules.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <vector>

namespace {

// `position` has to be a live position of a table's row list: it is not tested for null, and its
// element is cast to a row without a check.
BRow* RowAt(ListPosition position)
{
    return static_cast<BRow*>(position->element);
}

// The first cell of `row` in `column`, with the position after it.
BCell* CellOfColumn(const BRow& row, const BColumn* column, ListPosition& after)
{
    for (BCell* cell = row.FirstCell(after); cell; cell = row.NextCell(after))
        if (cell->GetColumn() == column)
            return cell;
    return nullptr;
}

bool HasContent(const BCell* cell)
{
    CEDOCObList list;
    cell->CollectObjects(list, true, true, true);
    return !list.IsEmpty();
}

// Clears both ends of the vertical link, because a link left on one side would still lead walks
// along mergedBelow or mergedAbove into the wrong area. The cell's links downwards and sideways
// stay as they are.
void CutAbove(BCell* cell)
{
    if (cell->mergedAbove) {
        cell->mergedAbove->mergedBelow = nullptr;
        cell->mergedAbove = nullptr;
    }
}

// An empty text passes, so DetectNumericLayout drops empty cells before asking. Only 0 to 9 count:
// "1200" passes, "1,200" and "-5" do not.
bool AllDigits(const CEDOCString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (text.GetAt(i) < u'0' || text.GetAt(i) > u'9')
            return false;
    return true;
}

} // namespace

// Appends one row per line, with y growing upwards. Each row after the first starts at the bottom
// of the one before, so the rows share edges and leave no gaps. Rows already in the table are not
// cleared, and an empty list still gives true.
bool BTable::BuildRows(const CEDOCObList& lines)
{
    const BRow* previous = nullptr;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const auto* line = static_cast<const BHybridLine*>(lines.GetNextValue(p));
        const auto* next = p ? static_cast<const BHybridLine*>(lines.GetAtValue(p)) : nullptr;
        const float top = previous ? previous->GetBottom() : line->ComputeTop();
        float bottom = line->ComputeBottom();
        if (next) {
            // The edge starts at the higher of this line's computed bottom and the next line's
            // computed top, then drops to the line's own bottom if that is lower. A computed
            // bottom of 688, a next top of 695 and an own bottom of 692 give 692.
            bottom = std::max(bottom, next->ComputeTop());
            if (line->GetBottom() < bottom)
                bottom = line->GetBottom();
            // Here the next line would lie wholly above the row that is to hold it. Its top
            // becomes the edge instead; if that is above this row's top, the edge goes halfway
            // between: a row top of 700 and a next line from 705 down to 690 give 695.
            if (next->GetBottom() >= bottom) {
                bottom = next->GetTop();
                if (top < bottom)
                    bottom = (next->GetBottom() + top) / 2;
            }
        }
        auto* row = new BRow(top, bottom);
        row->leaders.AddTailList(line->leaders);
        rows.AddTail(row);
        previous = row;
    }
    return true;
}

// Refills the rows from the columns, pairing by position: the nth cell of a column goes to the nth
// row, so columns must hold their cells from top to bottom. A column of 3 cells against 5 rows
// gives nothing to the last two, and a cell beyond the last row keeps the row it had.
bool BTable::RebuildRowCells()
{
    for (ListPosition p = rows.GetHeadPosition(); p;)
        static_cast<BRow*>(rows.GetNextValue(p))->objects.RemoveAll();
    for (ListPosition c = columns.GetHeadPosition(); c;) {
        const auto* column = static_cast<const BColumn*>(columns.GetNextValue(c));
        ListPosition r = rows.GetHeadPosition();
        for (ListPosition p = column->cells.GetHeadPosition(); p && r;) {
            auto* cell = static_cast<BCell*>(column->cells.GetNextValue(p));
            auto* row = static_cast<BRow*>(rows.GetNextValue(r));
            row->AddCell(cell);
            cell->SetRow(row);
        }
    }
    return true;
}

void BTable::GetCells(CEDOCObList& list) const
{
    list.RemoveAll();
    for (ListPosition p = rows.GetHeadPosition(); p;)
        list.AddTailList(static_cast<const BRow*>(rows.GetNextValue(p))->objects);
}

// Sets charWidth to a high, not average, character width, so that a few narrow phrases do not pull
// it down. Without any text it stays at the default of 3.5.
void BTable::MeasureCharWidth(const CEDOCObList& objects)
{
    charWidth = 3.5f;
    std::vector<float> widths;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase || phrase->text.GetLength() <= 0)
            continue;
        const int length = phrase->text.GetLength();
        // Each phrase enters its mean width once per character, so long phrases weigh more. Twelve
        // characters over 60 points give twelve 5s and eight over 80 give eight 10s; of these 20
        // values, index 18 is taken, which is 10.
        widths.insert(widths.end(), static_cast<size_t>(length), phrase->Width() / static_cast<float>(length));
    }
    if (widths.empty())
        return;
    const size_t at = widths.size() * 9 / 10;
    // Equal values cannot be told apart, so any ascending order gives the same value at `at`;
    // only a zero (of either sign) or a value that is no number needs the full sort to pick it.
    const bool plain = std::all_of(widths.begin(), widths.end(), [](float w) { return w < 0 || w > 0; });
    if (plain)
        std::nth_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(at), widths.end());
    else
        std::sort(widths.begin(), widths.end());
    charWidth = widths[at];
}

void BTable::AssignPendingObjects()
{
    for (ListPosition p = rows.GetHeadPosition(); p;)
        static_cast<BRow*>(rows.GetNextValue(p))->AssignPendingObjects();
}

// Grows upright phrases by their font's extents, or shrinks them again when `forward` is false, so
// the calls belong in pairs with the same phrases and fonts. A phrase from 100 to 110 with extents
// of 1 below and 2 above becomes 99 to 112.
void BTable::AdjustPhraseExtents(const CEDOCObList& /*fonts*/, bool forward)
{
    const float sign = forward ? 1.0f : -1.0f;
    for (ListPosition p = rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const BRow*>(rows.GetNextValue(p));
        ListPosition c;
        for (const BCell* cell = row->FirstCell(c); cell; cell = row->NextCell(c)) {
            for (ListPosition o = cell->objects.GetHeadPosition(); o;) {
                CEDOCPhrase* phrase = AsPhrase(cell->objects.GetNextValue(o));
                if (!phrase || phrase->angle != 0 || !phrase->font)
                    continue;
                phrase->bottom -= sign * phrase->font->extentBelow;
                phrase->top += sign * phrase->font->extentAbove;
            }
        }
    }
}

// Walks the merged cells of `lower` and the cells over them in step. The row above counts as
// closed when a border, a change of shading or content stands at one of them, and also when there
// is nothing to compare with.
bool BTable::IsRowAboveClosed(ListPosition upper, const BCell* lower) const
{
    if (!upper || !lower)
        return true;
    const BRow& row = *RowAt(upper);
    ListPosition p;
    const BCell* s = CellOfColumn(row, lower->GetColumn(), p);
    if (!s)
        return true;
    for (const BCell* q = lower; q; q = q->mergedRight) {
        if (!s)
            return true;
        if ((s->borders & BCell::kBottomBorder) || (q->borders & BCell::kTopBorder) || s->shading != q->shading)
            return true;
        if (HasContent(s->GetTopPartner()))
            return true;
        s = row.NextCell(p);
    }
    // `s` is now the cell just past the span. If it is merged to its left, the area above runs on
    // beyond `lower`: a span over columns 2 and 3 under an area over 2 to 4 is closed.
    return s && s->mergedLeft;
}

// Answers whether MergeCellIntoRowAbove may join `lower` with the cells over it; nothing is
// changed here. `lower` must belong to the row right after `upper`, since both rows are walked
// side by side.
bool BTable::CanMergeIntoRowAbove(ListPosition upper, const BCell* lower) const
{
    if (!upper || !lower)
        return false;
    ListPosition lowerPosition = upper;
    rows.GetNext(lowerPosition);
    if (!lowerPosition)
        return false;
    const BRow& above = *RowAt(upper);
    const BRow& below = *RowAt(lowerPosition);
    ListPosition pu, pl;
    const BCell* p = above.FirstCell(pu);
    below.FirstCell(pl);
    while (p && p->GetColumn() != lower->GetColumn()) {
        p = above.NextCell(pu);
        below.NextCell(pl);
    }
    // A merge starting in the middle of an area above would cut that area, so its left end has to
    // match here, and its right end once the cells of `lower` run out.
    if (!p || p->mergedLeft)
        return false;
    const BCell* q = lower;
    while (true) {
        if (!q)
            return !(p && p->mergedLeft);
        if (!p)
            return false;
        if ((p->borders & BCell::kBottomBorder) || (q->borders & BCell::kTopBorder) || p->shading != q->shading)
            return false;
        const BCell* pt = p->GetTopPartner();
        const BCell* qt = q->GetTopPartner();
        // Only empty cells above may be joined, so the merge never mixes two texts.
        if (HasContent(pt))
            return false;
        // Where the lower area starts, both left borders must agree. Further inside it, a left
        // border above would end up running through the merged cell, so it refuses the merge. The
        // right side follows the same rule.
        if (!qt->mergedLeft) {
            if ((pt->borders & BCell::kLeftBorder) != (qt->borders & BCell::kLeftBorder))
                return false;
        } else if (!pt->mergedLeft && (pt->borders & BCell::kLeftBorder)) {
            return false;
        }
        if (!qt->mergedRight) {
            if ((pt->borders & BCell::kRightBorder) != (qt->borders & BCell::kRightBorder))
                return false;
        } else if (!pt->mergedRight && (pt->borders & BCell::kRightBorder)) {
            return false;
        }
        q = q->mergedRight && pl ? below.NextCell(pl) : nullptr;
        p = above.NextCell(pu);
    }
}

// Makes no test of its own whether the merge is allowed; that is the work of CanMergeIntoRowAbove.
// The upper cells become the top of the joined area and take over the content of the cells under
// them.
void BTable::MergeCellIntoRowAbove(ListPosition upper, BCell* lower)
{
    if (!upper || !lower)
        return;
    const BRow& row = *RowAt(upper);
    ListPosition p;
    BCell* s = CellOfColumn(row, lower->GetColumn(), p);
    if (!s)
        return;
    CEDOCObList taken;
    BCell* r = lower;
    // The cell above is first cut from any area over it, so the joined area starts in this row.
    // Linking first would draw that upper area into the merge.
    CutAbove(s);
    LinkVertical(s, r);
    r->TakeObjects(taken, false);
    s->objects.AddTailList(taken);
    while (r->mergedRight) {
        r = r->mergedRight;
        BCell* t = row.NextCell(p);
        if (!t)
            break;
        // The upper cells are joined sideways as well, so that the area has the same width in both
        // rows.
        LinkHorizontal(s, t);
        CutAbove(t);
        LinkVertical(t, r);
        r->TakeObjects(taken, false);
        t->objects.AddTailList(taken);
        s = t;
    }
}

// Moves the content and right-hand links of `right` into `left`, cell by cell in list order, so
// both columns need their cells in the same row order. `right` ends up without cells but stays in
// the table's column list, and the edges of `left` are not changed here.
void BTable::MergeColumnPair(BColumn* left, BColumn* right)
{
    if (!left || !right)
        return;
    CEDOCObList leftCells, rightCells, parts;
    left->GetCells(leftCells);
    right->GetCells(rightCells);
    ListPosition a = leftCells.GetHeadPosition(), b = rightCells.GetHeadPosition();
    while (a && b) {
        auto* p = static_cast<BCell*>(leftCells.GetNextValue(a));
        auto* q = static_cast<BCell*>(rightCells.GetNextValue(b));
        q->CollectObjects(parts, false, false, true);
        p->AddObjects(parts);
        // The left cell takes the place of its neighbour in the chain of merged cells: A-B-C
        // becomes A-C, and a B merged with nothing further right leaves A without a right link.
        p->mergedRight = q->mergedRight;
        if (q->mergedRight)
            q->mergedRight->mergedLeft = p;
        // q leaves its row next; its own links must not undo the one just made.
        q->mergedLeft = nullptr;
        q->mergedRight = nullptr;
    }
    for (ListPosition r = rows.GetHeadPosition(); r;)
        static_cast<BRow*>(rows.GetNextValue(r))->RemoveCellOfColumn(right);
    right->cells.RemoveAll();
}

// Looks for tables whose figures stand in the last column only. A cell before it that has content
// but no letters rules this out, unless it is merged to the right or is a list marker in the first
// column.
bool BTable::DetectNumericLayout() const
{
    if (columns.IsEmpty())
        return false;
    for (ListPosition r = rows.GetHeadPosition(); r;) {
        const auto* row = static_cast<const BRow*>(rows.GetNextValue(r));
        if (row->GetCellCount() <= 1)
            continue;
        bool openMarker = false;
        int index = 0;
        ListPosition c = row->objects.GetHeadPosition();
        for (; c != row->objects.GetTailPosition(); ++index) {
            const auto* cell = static_cast<const BCell*>(row->objects.GetNextValue(c));
            const bool empty = cell->IsEmpty(true, true);
            if (empty || cell->HasLetters() || cell->mergedRight) {
                if (!empty)
                    openMarker = false;
                continue;
            }
            if (index != 0)
                return false;
            CEDOCPhrase marker;
            marker.text = cell->GetText(false, true);
            if (ClassifyListMarker(marker) < 0)
                return false;
            // A marker needs a cell with letters, or one merged to the right, between it and the
            // last cell. "1.", "Rent", "500" passes; "1.", "500" leaves the marker open and fails.
            openMarker = true;
        }
        if (openMarker)
            return false;
    }
    const auto* last = static_cast<const BColumn*>(columns.GetTail());
    int bare = 0, others = 0;
    for (ListPosition p = last->cells.GetHeadPosition(); p;) {
        const auto* cell = static_cast<const BCell*>(last->cells.GetNextValue(p));
        if (cell->mergedLeft)
            continue;
        const CEDOCString text = cell->GetText(false, true);
        if (text.IsEmpty())
            continue;
        if (AllDigits(text))
            ++bare;
        else
            ++others;
    }
    // More than one text in six has to be digits only: 2 such texts allow up to 9 others, and with
    // none the result is false.
    return others < 5 * bare;
}

// Compares each row's spacing deviation with its pitch, the distance from one row bottom to the
// next. At a pitch of 20 the deviation must stay under 0.5. Rows with no positive pitch are not
// judged, and a table without rows passes.
bool BTable::HasRegularRowSpacing() const
{
    if (rows.IsEmpty())
        return true;
    float previous = GetFirstRowCoordinate();
    float largest = 0;
    for (ListPosition p = rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const BRow*>(rows.GetNextValue(p));
        const float pitch = previous - row->GetBottom();
        if (pitch > 0)
            largest = std::max(largest, row->GetSpacingDeviation() / pitch);
        previous = row->GetBottom();
    }
    return largest < 0.025f;
}

// The cheap tests on counts and score come first, and the first failure ends the search. A table
// of one column or none passes without a look at rules, merges or spacing.
bool BTable::IsPlainGrid() const
{
    if (coversSegment)
        return false;
    if (columns.GetCount() <= 1)
        return true;
    // A high score leaves room only for two columns, neither of them right-aligned or centred.
    if (score > 0.35f) {
        if (columns.GetCount() > 2)
            return false;
        for (ListPosition p = columns.GetHeadPosition(); p;) {
            const int alignment = static_cast<const BColumn*>(columns.GetNextValue(p))->GetAlignment();
            if (alignment == BCell::kAlignRight || alignment == BCell::kAlignCentre)
                return false;
        }
    }
    const BColumn* previousColumn = nullptr;
    for (ListPosition p = columns.GetHeadPosition(); p;) {
        const auto* column = static_cast<const BColumn*>(columns.GetNextValue(p));
        // The first turn passes null for the left column, which asks about the table's outer left
        // edge; the call after the loop does the same for the right edge, and the rows below
        // follow this pattern.
        if (HasRuleBetweenColumns(previousColumn, column, true))
            return false;
        previousColumn = column;
    }
    if (HasRuleBetweenColumns(previousColumn, nullptr, true))
        return false;
    const BRow* previousRow = nullptr;
    for (ListPosition p = rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const BRow*>(rows.GetNextValue(p));
        if (HasRuleBetweenRows(previousRow, row, true, 0.0f))
            return false;
        ListPosition c;
        for (const BCell* cell = row->FirstCell(c); cell; cell = row->NextCell(c))
            if (cell->mergedBelow)
                return false;
        previousRow = row;
    }
    if (previousRow && HasRuleBetweenRows(previousRow, nullptr, true, 0.0f))
        return false;
    return !HasRuleOrNumericColumn() && HasRegularRowSpacing();
}

bool BTable::HasRuleOrNumericColumn() const
{
    for (ListPosition p = columns.GetHeadPosition(); p;) {
        const auto* column = static_cast<const BColumn*>(columns.GetNextValue(p));
        // `p` has already moved on, so it points at the next column. The last column has none and
        // is tested only for being numeric.
        const BColumn* next = p ? static_cast<const BColumn*>(columns.GetAtValue(p)) : nullptr;
        if ((next && HasRuleBetweenColumns(column, next, false)) || column->IsNumeric())
            return true;
    }
    return false;
}
