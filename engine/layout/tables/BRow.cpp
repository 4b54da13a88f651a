/*
 * Builds rows, edits and merges their cells, places waiting objects and measures the content. A
 * row owns its cells and deletes them when it is destroyed, while columns hold the same pointers
 * without owning them. FirstCell and NextCell, or LastCell and PrevCell, carry a list position
 * between calls and drive most of the walks. Objects parked in `leaders` stay outside the cells
 * until AssignPendingObjects places them. The measures read the objects through the cells, mostly
 * counting a merged area once, and the edge measures give -1 when nothing is found.
 */
#include "engine/layout/tables/BRow.h"

#include "engine/layout/lines/TextTests.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <cmath>
#include <vector>

namespace {

// Calls `visit` with each list of the row's objects, in the order ListObjects lists them: a
// cell's leading affixes, its objects, its trailing affixes, cell by cell. For the measures
// that can read them in place.
template <class F>
void ForEachPart(const CEDOCObList& cells, F&& visit)
{
    for (ListPosition p = cells.GetHeadPosition(); p;)
        static_cast<const BCell*>(cells.GetNextValue(p))->ForEachPart(true, visit);
}

} // namespace

BRow::BRow(float newTop, float newBottom)
{
    top = newTop;
    bottom = newBottom;
}

// Copies the cell structure of `existing`, not its content or merges: each cell gets an empty
// counterpart in the same column. Kind 2 places the row above and kind 3 below; with another kind
// the cells enter no column list and the edges are not set here.
BRow::BRow(BRow& existing, int kind, float height)
{
    for (ListPosition p = existing.objects.GetHeadPosition(); p;) {
        auto* old = static_cast<BCell*>(existing.objects.GetNextValue(p));
        auto* cell = new BCell();
        cell->SetColumn(old->GetColumn());
        cell->SetRow(this);
        objects.AddTail(cell);
        if (old->GetColumn() && kind == 2)
            old->GetColumn()->InsertCellBefore(cell, old);
        else if (old->GetColumn() && kind == 3)
            old->GetColumn()->InsertCellAfter(cell, old);
    }
    // Heights grow upwards. For a row from 700 down to 680 and a height of 15, kind 2 gives 715 to
    // 700 and kind 3 gives 680 to 665.
    if (kind == 2) {
        top = existing.top + height;
        bottom = existing.top;
    } else if (kind == 3) {
        top = existing.bottom;
        bottom = existing.bottom - height;
    }
}

BRow::~BRow()
{
    while (!objects.IsEmpty())
        delete objects.RemoveHead();
}

// Appends to `out` without emptying it. `parts` is reused from cell to cell, which needs
// CollectObjects to fill it afresh each time; otherwise earlier objects would be listed again.
void BRow::ListObjects(CEDOCObList& out) const
{
    CEDOCObList parts;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        static_cast<const BCell*>(objects.GetNextValue(p))->CollectObjects(parts, false, false, true);
        out.AddTailList(parts);
    }
}

BCell* BRow::FirstCell(ListPosition& position) const
{
    position = objects.GetHeadPosition();
    return NextCell(position);
}

// The position already points past the returned cell, so a walk goes on from the cell after it. A
// null position ends the walk with null.
BCell* BRow::NextCell(ListPosition& position) const
{
    return position ? static_cast<BCell*>(objects.GetNextValue(position)) : nullptr;
}

BCell* BRow::LastCell(ListPosition& position) const
{
    position = objects.GetTailPosition();
    return PrevCell(position);
}

BCell* BRow::PrevCell(ListPosition& position) const
{
    return position ? static_cast<BCell*>(objects.GetPrev(position)) : nullptr;
}

bool BRow::AddCell(BCell* cell)
{
    objects.AddTail(cell);
    return true;
}

bool BRow::InsertCellAfter(BCell* cell, BCell* existing)
{
    ListPosition p = objects.Find(existing);
    if (!p)
        return false;
    objects.InsertAfter(p, cell);
    return true;
}

bool BRow::InsertCellBefore(BCell* cell, BCell* existing)
{
    ListPosition p = objects.Find(existing);
    if (!p)
        return false;
    objects.InsertBefore(p, cell);
    return true;
}

void BRow::RemoveCellOfColumn(const BColumn* column)
{
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        // Kept because reading the value moves `p` on, and the removal needs the position of this
        // cell.
        const ListPosition at = p;
        auto* cell = static_cast<BCell*>(objects.GetNextValue(p));
        if (cell->GetColumn() != column)
            continue;
        // The neighbours are joined to each other before the cell goes: removing B from a merge
        // A-B-C leaves A-C, and removing an end leaves a null link. The column's own cell list is
        // not touched here.
        if (cell->mergedLeft)
            cell->mergedLeft->mergedRight = cell->mergedRight;
        if (cell->mergedRight)
            cell->mergedRight->mergedLeft = cell->mergedLeft;
        objects.RemoveAt(at);
        delete cell;
        return;
    }
}

bool BRow::IsBlank() const
{
    ListPosition p;
    for (const BCell* cell = FirstCell(p); cell; cell = NextCell(p))
        if (!cell->IsBlank())
            return false;
    return true;
}

// Returns the first cell detached, with the content of the others appended from left to right; the
// caller then owns it. The row is left without cells, and null is returned if it had none.
BCell* BRow::MergeCellsIntoFirst()
{
    if (objects.IsEmpty())
        return nullptr;
    auto* first = static_cast<BCell*>(objects.RemoveHead());
    first->mergedLeft = nullptr;
    first->mergedRight = nullptr;
    CEDOCObList taken;
    while (!objects.IsEmpty()) {
        auto* cell = static_cast<BCell*>(objects.RemoveHead());
        // Takes only this cell's own content, since its partners in the row are emptied on their
        // own turn. This must come before the delete.
        cell->TakeObjects(taken, false);
        first->objects.AddTailList(taken);
        delete cell;
    }
    return first;
}

void BRow::MoveObjectsToLeftPartners()
{
    ListPosition p;
    for (BCell* cell = FirstCell(p); cell; cell = NextCell(p))
        cell->MoveObjectsToLeftPartner();
}

// Empties `leaders` one by one, putting each object into the cell whose column suits it and
// widening that column where needed. Cells are expected to stand in column order from left to
// right.
void BRow::AssignPendingObjects()
{
    while (!leaders.IsEmpty()) {
        CEDOCConstruct* q = AsConstruct(leaders.RemoveHead());
        ListPosition p;
        BCell* c = FirstCell(p);
        if (!c)
            continue; // a row without cells drops what waits for one
        BCell* d = NextCell(p);
        while (d) {
            const float nextLeft = d->GetColumn()->GetLeft();
            // Moves on when the next column starts at or before the object, or when the object
            // begins past the current column and reaches into the next. With columns 0 to 100 and
            // 120 to 200, an object from 105 to 130 goes to the second, while one from 90 to 130
            // stays in the first.
            if (nextLeft <= q->left || (nextLeft < q->right && c->GetColumn()->GetRight() <= q->left)) {
                c = d;
                d = NextCell(p);
            } else {
                break;
            }
        }
        c->AddObjectSorted(q);
        BColumn* column = c->GetColumn();
        if (q->left < column->GetLeft())
            column->SetLeft(q->left);
        if (q->right > column->GetRight()) {
            // The right edge grows to the object only while that stays clear of the next column;
            // otherwise it stops at that column's left edge. In the same example the object from
            // 90 to 130 widens the first column to 120, not 130.
            if (!d || q->right <= d->GetColumn()->GetLeft())
                column->SetRight(q->right);
            else if (column->GetRight() < d->GetColumn()->GetLeft())
                column->SetRight(d->GetColumn()->GetLeft());
        }
    }
}

// Joins a cell holding a single symbol to the cell on its right, unless it is already merged that
// way. The content ends up in the root of the merged area, behind the symbol.
void BRow::MergeSymbolCells()
{
    ListPosition p;
    CEDOCObList taken;
    BCell* s = FirstCell(p);
    while (s) {
        BCell* t = NextCell(p);
        if (t && !s->mergedRight && s->IsSingleSymbol()) {
            // Taken before the link is made, so that the chain emptied here is the right-hand one
            // and does not yet include the symbol's cell.
            t->TakeObjects(taken, true);
            LinkHorizontal(s, t);
            s->GetRoot()->objects.AddTailList(taken);
        }
        s = t;
    }
}

// Each horizontal merge votes once, through its leftmost cell, and empty ones do not vote. A lone
// "$" counts as numeric, and a tie gives false.
bool BRow::IsNumeric() const
{
    int yes = 0, no = 0;
    ListPosition p;
    for (const BCell* cell = FirstCell(p); cell; cell = NextCell(p)) {
        if (cell->mergedLeft || cell->IsEmpty(true, true))
            continue;
        const CEDOCString text = cell->GetText(false, true);
        if (IsNumericText(text) || text == "$")
            ++yes;
        else
            ++no;
    }
    return no < yes;
}

namespace {

// A phrase weighs its text length times its font size, so five units at size 10 weigh 50; other
// objects weigh their width.
float WeightOf(const CEDOCConstruct* object)
{
    if (const CEDOCPhrase* phrase = AsPhrase(object))
        return static_cast<float>(phrase->text.GetLength()) * phrase->size;
    return object->Width();
}

float WeightedMeanBottom(const std::vector<const CEDOCConstruct*>& objects)
{
    float sum = 0, weights = 0;
    for (const CEDOCConstruct* object : objects) {
        sum += WeightOf(object) * object->bottom;
        weights += WeightOf(object);
    }
    if (weights > 0)
        return sum / weights;
    // Nothing carries weight (empty texts, zero widths): every object counts the same.
    sum = 0;
    for (const CEDOCConstruct* object : objects)
        sum += object->bottom;
    return sum / static_cast<float>(objects.size());
}

} // namespace

// Gives the weighted spread of the objects' bottom edges after thinning out those far from the
// mean. The result is 0 for a row without objects or when the remaining ones carry no weight.
float BRow::GetSpacingDeviation() const
{
    CEDOCObList list;
    ListObjects(list);
    if (list.IsEmpty())
        return 0.0f;
    std::vector<const CEDOCConstruct*> kept;
    for (ListPosition p = list.GetHeadPosition(); p;)
        kept.push_back(AsConstruct(list.GetNextValue(p)));
    const float m1 = WeightedMeanBottom(kept);
    size_t i = 0;
    // Each step compares two neighbours and drops the one further from the first mean, or the
    // later one on a tie. Equal weights at 10, 10, 10 and 14 have the mean 11; the second 10 goes
    // on a tie, then 14 loses to the third, and the spread is 0. Two objects are needed for a
    // removal, so one or more remain for the second mean.
    while (i + 1 < kept.size()) {
        const float da = std::fabs(kept[i]->bottom - m1);
        const float db = std::fabs(kept[i + 1]->bottom - m1);
        if (da > db) {
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i + 1));
            ++i;
        }
    }
    const float m2 = WeightedMeanBottom(kept);
    float sum = 0, weights = 0;
    for (const CEDOCConstruct* object : kept) {
        const float d = object->bottom - m2;
        sum += WeightOf(object) * d * d;
        weights += WeightOf(object);
    }
    return weights > 0 ? std::sqrt(sum / weights) : 0.0f;
}

CEDOCPhrase* BRow::GetDominantPhrase() const
{
    CEDOCObList list;
    ListObjects(list);
    return FindDominantPhrase(list);
}

float BRow::GetMaxFontSize() const
{
    float size = 0;
    ForEachPart(objects, [&size](const CEDOCObList& part) {
        const float partSize = MaxPhraseFontSize(part);
        if (partSize > size)
            size = partSize;
    });
    return size;
}

// The last cell with content decides alone; cells further left are not tried if it starts
// elsewhere. A difference of exactly 1 still counts as a match.
bool BRow::LastCellStartsAt(float x) const
{
    ListPosition p;
    for (const BCell* cell = LastCell(p); cell; cell = PrevCell(p))
        if (!cell->IsEmpty(true, true))
            return std::fabs(cell->GetFirstObjectLeft(true, true) - x) <= 1.0f;
    return false;
}

float BRow::GetContentBottom(bool fontMetrics) const
{
    float lowest = -1.0f;
    bool any = false;
    ListPosition p;
    for (const BCell* cell = FirstCell(p); cell; cell = NextCell(p)) {
        // An area that continues below is left to the row where it ends, and is then measured
        // through its top cell. A cell without objects of its own is passed over.
        if (cell->objects.IsEmpty() || cell->mergedBelow)
            continue;
        const float value = cell->GetTopPartner()->GetContentBottom(fontMetrics);
        // The first value is taken whatever it is; without `any`, the starting -1 would beat every
        // positive bottom.
        if (!any || value < lowest)
            lowest = value;
        any = true;
    }
    return lowest;
}

float BRow::GetContentTop(bool fontMetrics) const
{
    float highest = -1.0f;
    bool any = false;
    ListPosition p;
    for (const BCell* cell = FirstCell(p); cell; cell = NextCell(p)) {
        // An area begun in a row above is measured there, so it does not raise the top of this
        // row.
        if (cell->objects.IsEmpty() || cell->mergedAbove)
            continue;
        const float value = cell->GetContentTop(fontMetrics);
        if (!any || value > highest)
            highest = value;
        any = true;
    }
    return highest;
}

// Adds one for each cell merged to the right and one for each empty cell directly after an empty,
// unmerged one. A merged cell followed by two empty ones gives 2: the merge, and the last cell.
int BRow::CountMergedOrRepeatedEmptyCells() const
{
    int count = 0;
    const BCell* previous = nullptr;
    ListPosition p;
    for (const BCell* cell = FirstCell(p); cell; cell = NextCell(p)) {
        if (cell->mergedRight)
            ++count;
        if (cell->objects.IsEmpty() && previous && !previous->mergedRight && previous->objects.IsEmpty())
            ++count;
        previous = cell;
    }
    return count;
}

// Returns 0 for no content, 1 for a single filled area, 2 when that area reaches into both the
// first and last columns, and 3 for several areas, a first phrase at an angle, or content leaning
// right in line-start mode.
int BRow::ClassifyFill(const CEDOCObList& lineStarts, bool lineStartMode) const
{
    if (objects.IsEmpty())
        return 0;
    bool found = false;
    float left = 0, right = 0;
    ListPosition p;
    for (const BCell* cell = FirstCell(p); cell; cell = NextCell(p)) {
        if (cell->mergedLeft || cell->GetObjectCount(true) == 0)
            continue;
        if (found)
            return 3;
        const CEDOCConstruct* first = cell->FindFirstObject(true, true);
        if (const CEDOCPhrase* phrase = AsPhrase(first); phrase && phrase->angle != 0)
            return 3;
        left = first->left;
        right = cell->GetRightmostObject(true, true)->right;
        found = true;
    }
    if (!found)
        return 0;
    const BColumn* firstColumn = static_cast<const BCell*>(objects.GetHead())->GetColumn();
    const BColumn* lastColumn = static_cast<const BCell*>(objects.GetTail())->GetColumn();
    // With the first column ending at 100 and the last starting at 300, content from 80 to 320
    // overlaps both and gives 2.
    if (firstColumn->GetRight() > left && lastColumn->GetLeft() < right)
        return 2;
    if (lineStartMode) {
        const float width = lastColumn->GetRight() - firstColumn->GetLeft();
        // The gap on the right must be smaller than the one on the left. Content wider than half
        // the row also needs a left edge that matches no known line start within 3.5.
        if ((right - left <= 0.5f * width || !FindByLeft(lineStarts, left, 3.5f)) &&
            lastColumn->GetRight() - right < left - firstColumn->GetLeft())
            return 3;
    }
    return 1;
}

// Counts each horizontal merge once, at its leftmost cell. A `minRight` of 0 or less turns the
// edge test off; otherwise the content must reach strictly beyond it.
int BRow::CountFilledCells(bool skipSingleSymbols, float minRight) const
{
    int count = 0;
    ListPosition p;
    for (const BCell* cell = FirstCell(p); cell; cell = NextCell(p)) {
        if (cell->mergedLeft || cell->IsBlank())
            continue;
        if (skipSingleSymbols && cell->IsSingleSymbol())
            continue;
        if (minRight > 0 && !(cell->GetContentRight() > minRight))
            continue;
        ++count;
    }
    return count;
}

// Takes the first object in listing order, which may be an affix, and not the smallest left edge.
float BRow::GetFirstContentLeft() const
{
    const CEDOCObject* first = nullptr;
    ForEachPart(objects, [&first](const CEDOCObList& part) {
        if (!first && !part.IsEmpty())
            first = part.GetHead();
    });
    return first ? AsConstruct(first)->left : -1.0f;
}

float BRow::GetLastContentRight() const
{
    const CEDOCObject* last = nullptr;
    ForEachPart(objects, [&last](const CEDOCObList& part) {
        // Each later list that holds something replaces the earlier find, so the last object in
        // listing order remains.
        if (!part.IsEmpty())
            last = part.GetTail();
    });
    return last ? AsConstruct(last)->right : -1.0f;
}
