/*
 * Covers a table's lifetime and its simple queries: construction, destruction, outer edges, merge
 * tests and a few edits applied row by row. Destruction works from the inside out: page objects
 * are reached through the rows and so go first, then the rows, then the columns. The queries walk
 * the row and column lists anew at each call and keep no cached result. On an empty table they
 * answer with a neutral value such as 0, -1, false or null.
 */
#include "engine/layout/tables/BTable.h"

#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"

#include <unordered_set>

BTable::BTable()
{
    state = kKindTable;
    ownContent = 1;
}

BTable::~BTable()
{
    // Must run while the rows still exist, since their extra, cell and leaders lists are the only
    // way to the page objects here. One set serves all three sources, so an object found both in a
    // cell and among the leaders is dropped at its first appearance. The set compares addresses
    // only and never looks into an object already deleted.
    if (final) {
        // An object listed twice must still be deleted once.
        std::unordered_set<CEDOCObject*> deleted;
        auto drop = [&](CEDOCObject* object) {
            if (object && deleted.insert(object).second)
                delete object;
        };
        for (ListPosition p = rows.GetHeadPosition(); p;) {
            auto* row = static_cast<BRow*>(rows.GetNextValue(p));
            while (!row->extra.IsEmpty())
                drop(row->extra.RemoveHead());
        }
        CEDOCObList objects;
        for (ListPosition p = rows.GetHeadPosition(); p;) {
            auto* row = static_cast<BRow*>(rows.GetNextValue(p));
            objects.RemoveAll();
            row->ListObjects(objects);
            for (ListPosition q = objects.GetHeadPosition(); q;)
                drop(objects.GetNextValue(q));
            while (!row->leaders.IsEmpty())
                drop(row->leaders.RemoveHead());
        }
    }
    // With ownContent cleared the rows outlive the table and someone else must delete them; the
    // columns go with the table in either case.
    if (ownContent)
        while (!rows.IsEmpty())
            delete rows.RemoveHead();
    while (!columns.IsEmpty())
        delete columns.RemoveHead();
}

// Gathers each cell's objects in a temporary line so that MarkScripts sees them together. The line
// is gone after each pass, so only what is set on the objects themselves lasts.
void BTable::RefreshLineProperties()
{
    for (ListPosition p = rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const BRow*>(rows.GetNextValue(p));
        ListPosition c;
        for (const BCell* cell = row->FirstCell(c); cell; cell = row->NextCell(c)) {
            BHybridLine line;
            line.objects.AddTailList(cell->objects);
            line.MarkScripts();
        }
    }
}

// The conditional applies to the whole chain of tests: a score of exactly 0.1 with two rows and
// two columns gives 0, while five rows in one column give 2.
int BTable::GetStatus() const
{
    return score < 0.1f || columns.GetCount() < 2 || rows.GetCount() < 2 ? 2 : 0;
}

float BTable::GetFirstRowCoordinate() const
{
    return rows.IsEmpty() ? 0.0f : static_cast<const BRow*>(rows.GetHead())->GetTop();
}

float BTable::GetLastRowCoordinate() const
{
    return rows.IsEmpty() ? 0.0f : static_cast<const BRow*>(rows.GetTail())->GetBottom();
}

// Replaces whatever the list held. The rows in it still belong to the table, so the caller must
// not delete them.
bool BTable::GetRows(CEDOCObList& list) const
{
    list.RemoveAll();
    list.AddTailList(rows);
    return true;
}

// A negative edge means unset, so the search moves inwards to the first column that has one.
float BTable::GetLeft() const
{
    for (ListPosition p = columns.GetHeadPosition(); p;) {
        const auto* column = static_cast<const BColumn*>(columns.GetNextValue(p));
        if (column->GetLeft() >= 0)
            return column->GetLeft();
    }
    return -1.0f;
}

float BTable::GetRight() const
{
    for (ListPosition p = columns.GetTailPosition(); p;) {
        const auto* column = static_cast<const BColumn*>(columns.GetPrev(p));
        if (column->GetRight() >= 0)
            return column->GetRight();
    }
    return -1.0f;
}

// Reads the two outermost columns directly, without the search GetLeft and GetRight make, so both
// must have their edges set.
float BTable::GetWidth() const
{
    if (columns.IsEmpty())
        return 0.0f;
    return static_cast<const BColumn*>(columns.GetTail())->GetRight() -
           static_cast<const BColumn*>(columns.GetHead())->GetLeft();
}

// Null both for the last column and for one that is not in this table.
BColumn* BTable::NextColumn(const BColumn* column) const
{
    ListPosition p = columns.Find(column);
    if (!p)
        return nullptr;
    columns.GetNext(p);
    return p ? static_cast<BColumn*>(columns.GetAtValue(p)) : nullptr;
}

bool BTable::HasVerticalMerges() const
{
    for (ListPosition p = rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const BRow*>(rows.GetNextValue(p));
        ListPosition c;
        for (const BCell* cell = row->FirstCell(c); cell; cell = row->NextCell(c))
            if (cell->mergedAbove || cell->mergedBelow)
                return true;
    }
    return false;
}

bool BTable::HasHorizontalMerges() const
{
    for (ListPosition p = columns.GetHeadPosition(); p;)
        if (static_cast<const BColumn*>(columns.GetNextValue(p))->HasMergedCells(1))
            return true;
    return false;
}

void BTable::ClearCellShading()
{
    for (ListPosition p = rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const BRow*>(rows.GetNextValue(p));
        ListPosition c;
        for (BCell* cell = row->FirstCell(c); cell; cell = row->NextCell(c))
            cell->shading = BCell::kNoColour;
    }
}

void BTable::MoveObjectsToLeftPartners()
{
    for (ListPosition p = rows.GetHeadPosition(); p;)
        static_cast<BRow*>(rows.GetNextValue(p))->MoveObjectsToLeftPartners();
}
