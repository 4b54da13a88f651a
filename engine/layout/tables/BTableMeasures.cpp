// Table measures, shape tests and merge repairs that the zone passes, the grid and the
// writers ask of a finished or candidate table.
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/LineMeasures.h"
#include "engine/layout/lines/TextTests.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const BRow* RowOf(const CEDOCObList& rows, ListPosition position)
{
    return static_cast<const BRow*>(rows.GetAtValue(position));
}

// Gives null when the row has no cell at that index, so callers can probe columns beyond a short
// row's end.
BCell* CellAtIndex(const BRow& row, int index)
{
    ListPosition p = row.objects.FindIndex(index);
    return p ? static_cast<BCell*>(row.objects.GetAtValue(p)) : nullptr;
}

// A cell's place in its row: the cell before and after it.
BCell* Neighbour(const BCell* cell, bool after)
{
    // The place is found by searching the row's own list. A cell without a row, one its row does
    // not hold, and one already at the asked-for end therefore give the same answer, null.
    const BRow* row = cell->GetRow();
    if (!row)
        return nullptr;
    ListPosition p = row->objects.Find(cell);
    if (!p)
        return nullptr;
    if (after)
        row->objects.GetNext(p);
    else
        row->objects.GetPrev(p);
    return p ? static_cast<BCell*>(row->objects.GetAtValue(p)) : nullptr;
}

// Clears the link from both ends. mergedLeft of a cell and mergedRight of its partner must mirror
// each other, because the code walks merge chains in both directions.
void UnlinkLeft(BCell* cell)
{
    if (cell->mergedLeft) {
        cell->mergedLeft->mergedRight = nullptr;
        cell->mergedLeft = nullptr;
    }
}

// Tells whether some cell of the row lines up with the reference cell: by left edge for mark 0, by
// right edge for 1, by centre otherwise. With a reference from 100 to 140 and a cell from 102 to
// 150, the left edges differ by 2 and match, while the right edges (10) and the centres (6) exceed
// the 2.5 tolerance.
bool MarkMatches(int mark, const BCell* reference, const BRow& row)
{
    const float left = reference->GetFirstObjectLeft(true, true);
    const float right = reference->GetContentRight();
    ListPosition p;
    for (const BCell* cell = row.FirstCell(p); cell; cell = row.NextCell(p)) {
        const float l = cell->GetFirstObjectLeft(true, true);
        const float r = cell->GetContentRight();
        const float difference = mark == 0 ? l - left : mark == 1 ? r - right : (l + r) / 2 - (left + right) / 2;
        if (std::fabs(difference) <= 2.5f)
            return true;
    }
    return false;
}

} // namespace

// Asks the columns from left to right and takes the first answer that is not negative. It is thus
// the left edge of the first column with content in the given rows, not a minimum over the
// columns; -1 means that no column had any.
float BTable::GetContentLeft(int first, int last) const
{
    for (ListPosition p = columns.GetHeadPosition(); p;) {
        const float value = static_cast<const BColumn*>(columns.GetNextValue(p))->GetContentLeft(first, last);
        if (value >= 0)
            return value;
    }
    return -1.0f;
}

// The mirror of GetContentLeft: columns are asked from the right end, and the first one that
// answers decides.
float BTable::GetContentRight(int first, int last) const
{
    for (ListPosition p = columns.GetTailPosition(); p;) {
        const float value = static_cast<const BColumn*>(columns.GetPrev(p))->GetContentRight(first, last);
        if (value >= 0)
            return value;
    }
    return -1.0f;
}

float BTable::GetMaxRowGap() const
{
    if (rows.GetCount() < 2)
        return 0.0f;
    // Starting from 0 means that rows whose contents overlap, which give a negative gap, do not
    // lower the result.
    float largest = 0;
    for (ListPosition p = rows.GetHeadPosition(); p;) {
        const BRow* upper = RowOf(rows, p);
        rows.GetNext(p);
        if (!p)
            break;
        // Heights grow upwards, so the gap is the upper row's content bottom minus the lower row's
        // content top.
        const float gap = upper->GetContentBottom(false) - RowOf(rows, p)->GetContentTop(false);
        largest = std::max(largest, gap);
    }
    return largest;
}

// Divides the summed gaps between neighbouring cell contents by the summed content widths, over
// the whole table. A row with contents at 10 to 30 and 50 to 70 adds a gap of 20 and widths of 40,
// which alone would give 0.5.
float BTable::GetGapToContentRatio() const
{
    float gaps = 0, widths = 0;
    for (ListPosition p = rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const BRow*>(rows.GetNextValue(p));
        float previousRight = -1;
        ListPosition c;
        for (const BCell* cell = row->FirstCell(c); cell; cell = row->NextCell(c)) {
            // A cell merged to its left is part of the cell that starts the merge, so counting it
            // too would distort both sums.
            if (cell->mergedLeft)
                continue;
            const float left = cell->GetFirstObjectLeft(true, true);
            if (!(left > 0))
                continue;
            const float right = cell->GetContentRight();
            // previousRight starts at -1 in each row, so the first content of a row has no gap
            // before it. Overlapping contents subtract from the sum.
            if (previousRight > 0)
                gaps += left - previousRight;
            widths += right - left;
            previousRight = right;
        }
    }
    // Without any width there is nothing to divide by, and the plain sum of gaps is returned.
    return widths > 0 ? gaps / widths : gaps;
}

// The row may have at most half as many merged or repeated empty cells as the table has column
// boundaries. With 7 columns, 3 such cells pass (6 >= 6) and 4 do not.
bool BTable::FitsRow(const BRow& row) const
{
    return columns.GetCount() - 1 >= 2 * row.CountMergedOrRepeatedEmptyCells();
}

// Counts the rows from the top up to a stopping row, and the unbroken run of rows with a filled
// first cell that ends there. Both must be large enough: with 8 rows, at least 6 counted and a
// final run of at least 2.
bool BTable::IsMostlySingleCellRows(const CEDOCObList& lineStarts) const
{
    const int count = rows.GetCount();
    int n = 0, run = 0;
    for (ListPosition p = rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const BRow*>(rows.GetNextValue(p));
        // A row of fill class 3 ends the count wherever it stands, so one near the top makes the
        // test fail.
        if (row->ClassifyFill(lineStarts, true) == 3)
            break;
        ListPosition c;
        const BCell* first = row->FirstCell(c);
        const bool emptyFirst = !first || first->IsEmpty(true, true);
        // An empty first cell ends the count once three quarters of the rows are in, and leaves
        // the run as it was. Before that point such a row still counts, but sets the run back to
        // 0.
        if (emptyFirst && n >= count * 3 / 4)
            break;
        ++n;
        run = emptyFirst ? 0 : run + 1;
    }
    return n > 0 && n >= count * 3 / 4 && run >= count / 4;
}

// Decides whether the table is really running text whose word gaps were taken for columns.
// Well-filled neighbouring columns rule this out first; then the objects are set out as lines
// again and their gaps tested for evenness. A false answer may come early from any stage, while
// true for several columns needs the checks at the end.
bool BTable::LooksLikeJustifiedText(bool tolerant, bool kindThree, bool spacingHint) const
{
    const int columnCount = columns.GetCount();
    const int rowCount = rows.GetCount();
    if (columnCount <= 1)
        return true;
    const float tableLeft = GetLeft();
    const float width = GetWidth();
    int index = 0;
    for (ListPosition p = columns.GetHeadPosition(); p && index < columnCount - 1; ++index) {
        const auto* column = static_cast<const BColumn*>(columns.GetNextValue(p));
        // Columns that end within the left tenth of the table's width are passed over, so a narrow
        // leading column does not decide the matter. The index still advances, since the loop
        // header counts it.
        if (!(column->GetRight() > tableLeft + 0.1f * width))
            continue;
        int filled = 0;
        for (ListPosition r = rows.GetHeadPosition(); r;) {
            const auto* row = static_cast<const BRow*>(rows.GetNextValue(r));
            ListPosition c;
            const BCell* first = row->FirstCell(c);
            // A row whose first cell is merged to the right does not show the column division, so
            // it adds nothing to the count.
            if (!first || first->mergedRight)
                continue;
            for (int k = index; k <= index + 1; ++k)
                if (const BCell* cell = CellAtIndex(*row, k); cell && !cell->objects.IsEmpty())
                    ++filled;
        }
        // Two neighbouring columns hold at most two filled cells per row. With 10 rows, 12 filled
        // cells still pass and 13 show two columns that are both in real use.
        if (filled > rowCount + 2)
            return false;
    }

    CEDOCObList objects, parts;
    // From here on the cells no longer matter: the objects of the rows are pooled and rebuilt into
    // lines, and the gaps inside those lines are judged.
    for (ListPosition p = rows.GetTailPosition(); p;) {
        parts.RemoveAll();
        static_cast<const BRow*>(rows.GetPrev(p))->ListObjects(parts);
        objects.AddTailList(parts);
    }
    BHybridLineList lines(true);
    BuildHybridLines(objects, lines, false, true, nullptr, false, false, false, false);

    int uneven = 0, run = 0, longest = 0, words = 0;
    float reference = 0;
    for (ListPosition p = lines.GetTailPosition(); p;) {
        const auto* line = static_cast<const BHybridLine*>(lines.GetPrev(p));
        std::vector<CEDOCObject*> members;
        for (ListPosition o = line->objects.GetHeadPosition(); o;)
            members.push_back(line->objects.GetNextValue(o));
        // Leaders are kept apart from a line's objects. Short ones, up to three characters, count
        // as words of the line; longer ones are left out of the gap test.
        for (ListPosition o = line->leaders.GetHeadPosition(); o;) {
            CEDOCObject* leader = line->leaders.GetNextValue(o);
            if (const CEDOCPhrase* phrase = AsPhrase(leader); phrase && phrase->text.GetLength() <= 3)
                members.push_back(leader);
        }
        // Leaders were appended after the objects, so the members must be sorted by left edge
        // before neighbours can be compared. A stable sort keeps the given order for equal edges.
        std::stable_sort(members.begin(), members.end(), [](const CEDOCObject* a, const CEDOCObject* b) {
            return AsConstruct(a)->left < AsConstruct(b)->left;
        });
        CEDOCObList ordered;
        for (size_t i = 0; i < members.size(); ++i) {
            const CEDOCPhrase* phrase = AsPhrase(members[i]);
            // A single turned phrase is enough to refuse the whole table.
            if (phrase && phrase->angle != 0)
                return false;
            // Neighbours of different kinds must stand on about the same baseline; if their
            // bottoms are more than 7 apart, this is not a line of text.
            if (i > 0 && ObjectType(members[i - 1]) != ObjectType(members[i]) &&
                std::fabs(AsConstruct(members[i - 1])->bottom - AsConstruct(members[i])->bottom) > 7)
                return false;
            if (phrase && !IsNumericText(phrase->text) && !IsAmountText(phrase->text))
                ++words;
            ordered.AddTail(members[i]);
        }
        // The gap test needs a width to measure against. The first line, and any line that follows
        // one without a positive leading run, uses nine character widths of its dominant phrase
        // instead.
        if (!(reference > 0)) {
            const CEDOCPhrase* dominant = FindDominantPhrase(ordered);
            reference = dominant ? 9 * CharWidth(*dominant) : 0.0f;
        }
        const bool even = AreLetterLabels(ordered) ||
                          HasEvenGapsByMeasure(ordered, reference, 0, false, spacingHint ? 1.5f : 1.25f);
        if (even) {
            ++run;
        } else {
            ++uneven;
            longest = std::max(longest, run);
            run = 0;
            // In the strict mode one uneven line settles a table of several rows; the tolerant
            // mode only counts it and weighs the total below.
            if (!tolerant && rowCount > 1)
                return false;
        }
        // Each line is measured against the width taken from the line handled before it, so the
        // order of this walk affects the result.
        reference = LeadingRunWidth(ordered);
    }
    // A run that reaches the last line was not closed by an uneven one, so it is compared here.
    longest = std::max(longest, run);
    // A single row gives too few lines to weigh, so the column types decide. The one pattern
    // refused is a first column that is not numeric followed by numeric columns throughout, as in
    // a label with its figures.
    if (!kindThree && rowCount < 2) {
        ListPosition p = columns.GetHeadPosition();
        if (static_cast<const BColumn*>(columns.GetNextValue(p))->IsNumeric())
            return true;
        while (p)
            if (!static_cast<const BColumn*>(columns.GetNextValue(p))->IsNumeric())
                return true;
        return false;
    }
    const int lineCount = lines.GetCount();
    // Refuses when uneven lines exceed 15 percent of the rows and the longest even run covers less
    // than half of them. With 20 rows, 4 uneven lines and a longest run of 9 fail, but a run of 10
    // passes. Independently, there must be 1.5 words a line: 10 lines need 15 phrases that are not
    // figures.
    if ((rowCount > 0 && static_cast<float>(uneven) / static_cast<float>(rowCount) > 0.15f &&
         2 * longest < rowCount) ||
        2 * words < 3 * lineCount)
        return false;
    return true;
}

// Sets the alignment marks on the cells of the top row (side 2) or the bottom row (side 3) by
// comparing them with the two rows next to it. Other sides leave the table untouched.
void BTable::MarkEdgeRowAlignment(int side)
{
    if ((side != 2 && side != 3) || rows.IsEmpty())
        return;
    const bool fromTop = side == 2;
    ListPosition p = fromTop ? rows.GetHeadPosition() : rows.GetTailPosition();
    auto* reference = static_cast<BRow*>(fromTop ? rows.GetNext(p) : rows.GetPrev(p));
    ListPosition c;
    // With one or two rows there are not two neighbours to compare with, so the marks are cleared
    // instead of guessed.
    if (rows.GetCount() <= 2) {
        for (BCell* cell = reference->FirstCell(c); cell; cell = reference->NextCell(c))
            cell->leftAligned = cell->rightAligned = cell->centred = 0;
        return;
    }
    // The marks start out set and are struck off below. A mark therefore survives only if both
    // neighbouring rows have a cell that matches it, not necessarily in the same column.
    for (BCell* cell = reference->FirstCell(c); cell; cell = reference->NextCell(c))
        cell->leftAligned = cell->rightAligned = cell->centred = 1;
    for (int k = 0; k < 2 && p; ++k) {
        const auto* row = static_cast<const BRow*>(fromTop ? rows.GetNext(p) : rows.GetPrev(p));
        for (BCell* cell = reference->FirstCell(c); cell; cell = reference->NextCell(c)) {
            if (!MarkMatches(0, cell, *row))
                cell->leftAligned = 0;
            if (!MarkMatches(1, cell, *row))
                cell->rightAligned = 0;
            if (!MarkMatches(2, cell, *row))
                cell->centred = 0;
        }
    }
}

void BTable::MergeSymbolCellsInRows()
{
    for (ListPosition p = rows.GetHeadPosition(); p;)
        static_cast<BRow*>(rows.GetNextValue(p))->MergeSymbolCells();
}

// Works in two passes. The first drops merges whose content fits its own column, the second
// extends the remaining ones to the partner cell. The order matters: the other way round, needless
// merges would be copied down the table first.
void BTable::UnifyAmountMerges()
{
    std::vector<BRow*> list;
    for (ListPosition p = rows.GetHeadPosition(); p;)
        list.push_back(static_cast<BRow*>(rows.GetNextValue(p)));
    // Visits the amounts that stand at the same index in row i and in each row below it. Both rows
    // advance in step and stop at the end of the shorter one.
    auto forPairs = [&](size_t i, auto&& visit) {
        for (size_t j = i + 1; j < list.size(); ++j) {
            ListPosition pa, pb;
            BCell* a = list[i]->FirstCell(pa);
            BCell* b = list[j]->FirstCell(pb);
            for (; a && b; a = list[i]->NextCell(pa), b = list[j]->NextCell(pb))
                if (a->IsAmount() && b->IsAmount())
                    visit(a, b);
        }
    };
    // Amounts one above the other are merged alike: undo a merge that one of them does not need.
    for (size_t i = 0; i < list.size(); ++i) {
        forPairs(i, [](BCell* a, BCell* b) {
            if ((a->mergedRight != nullptr) != (b->mergedRight != nullptr)) {
                BCell* x = a->mergedRight ? a : b;
                // The merge is needed only if the content runs past the right edge of its own
                // column.
                if (x->GetColumn() && !(x->GetContentRight() > x->GetColumn()->GetRight()))
                    UnlinkRight(x);
            }
            if ((a->mergedLeft != nullptr) != (b->mergedLeft != nullptr)) {
                BCell* x = a->mergedLeft ? a : b;
                if (x->GetColumn() && !(x->GetFirstObjectLeft(true, true) < x->GetColumn()->GetLeft())) {
                    CEDOCObList taken;
                    // The cells to the left may hold objects that lie in this cell's column. They
                    // are fetched back before the link is cut, or they would stay behind in the
                    // wrong cell.
                    for (BCell* c = x->mergedLeft; c; c = c->mergedLeft) {
                        for (ListPosition p = c->objects.GetHeadPosition(); p;) {
                            // The position is saved before GetNextValue moves on, so the object
                            // can be removed without losing the place in the list.
                            const ListPosition at = p;
                            CEDOCObject* object = c->objects.GetNextValue(p);
                            if (AsConstruct(object)->left >= x->GetColumn()->GetLeft()) {
                                c->objects.RemoveAt(at);
                                taken.AddTail(object);
                            }
                        }
                    }
                    for (ListPosition p = taken.GetHeadPosition(); p;)
                        x->AddObjectSorted(taken.GetNextValue(p));
                    UnlinkLeft(x);
                }
            }
        });
    }
    // Then merge the other one of a pair the way its partner is merged.
    size_t i = 0;
    while (i < list.size()) {
        bool changed = false;
        forPairs(i, [&](BCell* a, BCell* b) {
            if ((a->mergedRight != nullptr) != (b->mergedRight != nullptr)) {
                BCell* other = a->mergedRight ? b : a;
                BCell* next = Neighbour(other, true);
                // An empty neighbour can be taken in without mixing the contents of two cells.
                if (next && next->IsEmpty(true, true)) {
                    LinkHorizontal(other, next);
                    changed = true;
                }
            }
            if ((a->mergedLeft != nullptr) != (b->mergedLeft != nullptr)) {
                BCell* other = a->mergedLeft ? b : a;
                BCell* before = Neighbour(other, false);
                if (before && before->IsEmpty(true, true)) {
                    CEDOCObList taken;
                    // In a merge the leftmost cell carries the content, so the objects move to the
                    // cell before prior to linking.
                    other->TakeObjects(taken, false);
                    before->AddObjects(taken);
                    LinkHorizontal(before, other);
                    changed = true;
                }
            }
        });
        // A new link can make this row differ from the one above, so the loop steps back a row and
        // compares again. It comes to an end because this pass adds links and takes none away.
        if (changed)
            i = i > 0 ? i - 1 : 0;
        else
            ++i;
    }
}

void BTable::RepairMerges()
{
    CEDOCObList list;
    bool changed = true;
    // A cut by (b) can leave a cell without a left partner that (a) had skipped, so both steps
    // repeat until neither changes anything. Each change removes links, which bounds the number of
    // rounds.
    while (changed) {
        changed = false;
        // (a) A drawn line between two vertically merged cells that hold nothing splits them.
        for (ListPosition p = rows.GetTailPosition(); p;) {
            const auto* row = static_cast<const BRow*>(rows.GetPrev(p));
            ListPosition c;
            for (BCell* cell = row->FirstCell(c); cell; cell = row->NextCell(c)) {
                if (cell->mergedLeft || !cell->mergedBelow)
                    continue;
                if (!(cell->borders & BCell::kBottomBorder) && !(cell->mergedBelow->borders & BCell::kTopBorder))
                    continue;
                // Content is gathered from the top of the vertical merge, so a merge that holds
                // anything at all is kept in spite of the line.
                cell->GetTopPartner()->CollectMergedObjects(list, true, true, true, false);
                if (!list.IsEmpty())
                    continue;
                // The cell may span several columns; the vertical link is cut along the full width
                // to keep the merge rectangular.
                for (BCell* x = cell; x; x = x->mergedRight)
                    UnlinkBelow(x);
                changed = true;
            }
        }
        // (b) A right border inside a horizontal merge cuts it where nothing straddles the line.
        for (ListPosition p = columns.GetTailPosition(); p;) {
            const auto* column = static_cast<const BColumn*>(columns.GetPrev(p));
            const float edge = column->GetRight();
            for (ListPosition c = column->cells.GetHeadPosition(); c;) {
                auto* cell = static_cast<BCell*>(column->cells.GetNextValue(c));
                if (cell->mergedAbove || !(cell->borders & BCell::kRightBorder) || !cell->mergedRight)
                    continue;
                std::vector<ListPosition> going;
                bool straddles = false;
                for (ListPosition o = cell->objects.GetHeadPosition(); o && !straddles;) {
                    const ListPosition at = o;
                    const CEDOCConstruct* object = AsConstruct(cell->objects.GetNextValue(o));
                    // Sorts the objects by the border line with a tolerance of 0.01. For an edge
                    // at 200, one ending at 200.005 stays, one starting at 199.995 goes to the
                    // right, and one from 190 to 210 blocks the cut.
                    if (object->right <= edge + 0.01f)
                        continue;
                    if (object->left >= edge - 0.01f)
                        going.push_back(at);
                    else
                        straddles = true;
                }
                if (straddles)
                    continue;
                BCell* partner = cell->mergedRight;
                // Objects move only after the whole cell has been checked, so a straddling object
                // found late leaves the cell as it was.
                for (ListPosition at : going) {
                    CEDOCObject* object = cell->objects.GetAtValue(at);
                    cell->objects.RemoveAt(at);
                    partner->AddObjectSorted(object);
                }
                // The cell heads a vertical merge, so the cut runs down through its rows as well.
                for (BCell* x = cell; x; x = x->mergedBelow)
                    UnlinkRight(x);
                changed = true;
            }
        }
    }
    // Content that reaches up into an empty row above belongs to that row.
    for (ListPosition p = rows.GetTailPosition(); p;) {
        ListPosition upper = p;
        rows.GetPrev(upper);
        if (!upper)
            break;
        const auto* row = static_cast<const BRow*>(rows.GetAtValue(p));
        const auto* above = static_cast<const BRow*>(rows.GetAtValue(upper));
        auto candidate = [](const BCell* cell) {
            return !cell->mergedAbove && !cell->mergedLeft && !cell->IsEmpty(false, true);
        };
        bool any = false;
        float level = 0;
        // The highest object of the cells that stay: the row's own first line.
        std::pair<float, float> ownLine{0, 0};
        ListPosition c;
        for (const BCell* cell = row->FirstCell(c); cell; cell = row->NextCell(c)) {
            // Cells that cannot go up because the row above is closed to them fix the row's own
            // level: the top of the highest one.
            if (!candidate(cell) || !IsRowAboveClosed(upper, cell))
                continue;
            const float top = cell->GetContentTop(true);
            if (!any || top > level) {
                level = top;
                ownLine = cell->GetTopObjectSpan();
            }
            any = true;
        }
        auto onOwnLine = [&ownLine](const BCell* cell) {
            const auto [top, bottom] = cell->GetTopObjectSpan();
            const float least = std::min(top - bottom, ownLine.first - ownLine.second);
            return least > 0 && std::fabs(bottom - ownLine.second) < 0.1f * least;
        };
        const float aboveBottom = above->GetContentBottom(true);
        // The level is raised to the bottom of the content above if that is higher. If that bottom
        // is 500 and a staying cell tops out at 505, a cell at 503 stays and one at 512 may move.
        if (!any || aboveBottom > level)
            level = aboveBottom;
        for (BCell* cell = row->FirstCell(c); cell; cell = row->NextCell(c)) {
            if (!candidate(cell) || !CanMergeIntoRowAbove(upper, cell))
                continue;
            // A taller glyph on the row's own line reaches up by a hair: what shares that line's
            // baseline stays in the row.
            const float top = cell->GetContentTop(true);
            // There are two grounds for moving up: the cell starts above the level and off the
            // row's own line, or it has no cell merged below and its content is more than 1.25
            // times as tall as the row.
            if ((top > level && (!any || !onOwnLine(cell))) ||
                (!cell->mergedBelow && top - cell->GetContentBottom(true) > 1.25f * row->GetHeight()))
                MergeCellIntoRowAbove(upper, cell);
        }
        p = upper;
    }
}
