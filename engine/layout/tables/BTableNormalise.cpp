/*
 * Tidies a table's cell grid by folding superfluous rows and columns into their neighbours and
 * joining cells in rows that have too many, and finds the font size that fits a row's height. The
 * two folding methods share one course: rules, merge links, borders and costs settle the
 * direction, then shading, content, links and edges pass to the neighbours, and only then is the
 * row or column deleted. Cells are linked to their merge partners in four directions, and a
 * removed cell must be spliced out of those chains. The line measure is shared by all callers and
 * guarded by a mutex.
 */
#include "engine/layout/tables/TableNormalise.h"

#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/BTableGrid.h"
#include "engine/layout/tables/TableRules.h"
#include "engine/page/model/CEDOCConstruct.h"
#include "platform/fonts/SansLineMetrics.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

// Accepts a null position, as Before and NextPosition do, so the row beyond either end of the
// table simply comes out as null.
BRow* RowAtPosition(const CEDOCObList& rows, ListPosition position)
{
    return position ? static_cast<BRow*>(rows.GetAtValue(position)) : nullptr;
}

ListPosition Before(const CEDOCObList& list, ListPosition position)
{
    if (!position)
        return nullptr;
    list.GetPrev(position);
    return position;
}

ListPosition NextPosition(const CEDOCObList& list, ListPosition position)
{
    if (!position)
        return nullptr;
    list.GetNext(position);
    return position;
}

// Borders agree when both are missing, or when both are present with the same colour and the same
// single or double form. One missing border is a mismatch.
bool TopBordersAgree(const BCell* a, const BCell* b)
{
    const bool ha = a->borders & BCell::kTopBorder, hb = b->borders & BCell::kTopBorder;
    if (!ha && !hb)
        return true;
    return ha && hb && a->topBorderColour == b->topBorderColour &&
           (a->borders & BCell::kDoubleTopBorder) == (b->borders & BCell::kDoubleTopBorder);
}

bool BottomBordersAgree(const BCell* a, const BCell* b)
{
    const bool ha = a->borders & BCell::kBottomBorder, hb = b->borders & BCell::kBottomBorder;
    if (!ha && !hb)
        return true;
    return ha && hb && a->bottomBorderColour == b->bottomBorderColour &&
           (a->borders & BCell::kDoubleBottomBorder) == (b->borders & BCell::kDoubleBottomBorder);
}

// Compares the outer borders of a column's cells with its neighbour's; `other` is the
// neighbour's list, `towardsLeft` whether the neighbour is on the left.
bool BordersCompatible(const std::vector<BCell*>& own, const std::vector<BCell*>& other, bool towardsLeft)
{
    for (size_t i = 0; i < own.size() && i < other.size(); ++i) {
        BCell* c = own[i];
        BCell* o = other[i];
        // The cell on the right of the pair is the one whose left partner is checked.
        if ((towardsLeft ? c : o)->mergedLeft)
            continue;
        // One cell starts here while the other continues from above, so their vertical merges do
        // not run side by side.
        if ((c->mergedAbove != nullptr) != (o->mergedAbove != nullptr))
            return false;
        if (c->GetRowSpan() != o->GetRowSpan())
            continue;
        // Further down a vertical merge there is nothing new to compare: its borders were checked
        // at its top cell.
        if ((towardsLeft ? c : o)->mergedAbove)
            continue;
        // The left cell of the pair may itself end a horizontal merge, so its leftmost partner,
        // which carries the borders, is used.
        BCell* a = towardsLeft ? c : c->GetLeftPartner();
        BCell* b = towardsLeft ? o->GetLeftPartner() : o;
        if (!TopBordersAgree(a, b))
            return false;
        if (!BottomBordersAgree(a->GetBottomPartner(), b->GetBottomPartner()))
            return false;
    }
    return true;
}

// Hands a border of `from` (flag, colour) to the side border of `to` when `to` lacks one or
// has a lighter one.
void HandBorder(const BCell* from, int fromFlag, int fromColour, BCell* to, int toFlag, int BCell::*toColour)
{
    if (!(from->borders & fromFlag))
        return;
    if (!(to->borders & toFlag) || IsDarkerShading(fromColour, to->*toColour)) {
        to->borders |= toFlag;
        to->*toColour = fromColour;
    }
}

// The cells leave their columns first, because a column would otherwise keep pointers to cells of
// a deleted row. The caller must have moved content and links away beforehand.
void RemoveRow(CEDOCObList& rows, BRow* row, const std::vector<BCell*>& cells)
{
    for (BCell* c : cells)
        if (c->GetColumn())
            c->GetColumn()->RemoveCell(c);
    if (ListPosition p = rows.Find(row))
        rows.RemoveAt(p);
    delete row;
}

// Moves an object into the span; one that is too tall is squeezed to it. A span whose rows run
// upwards holds no room to move into: squeezed to it, the object's box would turn inside out.
void FitIntoSpan(CEDOCConstruct* object, float top, float bottom)
{
    if (top < bottom)
        return;
    // For a span from 100 to 80, a box from 105 to 95 slides to 100 to 90, and one from 85 to 70
    // rises to 95 to 80, both keeping their height. A box from 105 to 75 is 30 tall and is cut to
    // 100 to 80.
    const float height = object->top - object->bottom;
    if (object->top > top) {
        object->top = top;
        object->bottom = top - height;
    }
    if (object->bottom < bottom) {
        if (top >= bottom + height) {
            object->bottom = bottom;
            object->top = bottom + height;
        } else {
            object->top = top;
            object->bottom = bottom;
        }
    }
}

std::mutex measureLock;
std::function<double(int)> lineMeasure;

double PlatformLineHeight(int emPixels)
{
    platform::SansLineMetrics metrics;
    // A negative height signals failure, which FitFontSizeToHeight turns into a result of 0.
    if (!platform::MeasureSansLine(emPixels, metrics))
        return -1;
    return metrics.height + metrics.externalLeading;
}

} // namespace

// Returns true if somewhere along the boundary one row has a single rule and the other has none. A
// double border on the facing side counts as a border, so that pair is no difference.
bool CompareRowBorders(const BRow* upper, const BRow* lower)
{
    const std::vector<BCell*> up = CellsOfRow(upper);
    const std::vector<BCell*> down = CellsOfRow(lower);
    int upperState = 0, lowerState = 0;
    for (size_t i = 0; i < up.size() || i < down.size(); ++i) {
        // The state is renewed only at the start of a horizontal merge and holds for the cells
        // merged to it. A cell merged downwards has no boundary here and counts as borderless;
        // otherwise the borders come from the top of its vertical merge.
        if (i < up.size() && !up[i]->mergedLeft)
            upperState = up[i]->mergedBelow ? 0 : up[i]->GetTopPartner()->borders;
        if (i < down.size() && !down[i]->mergedLeft)
            lowerState = down[i]->mergedAbove ? 0 : down[i]->borders;
        if ((upperState & BCell::kBottomBorder) && !(upperState & BCell::kDoubleBottomBorder) &&
            !(lowerState & (BCell::kTopBorder | BCell::kDoubleTopBorder)))
            return true;
        if ((lowerState & BCell::kTopBorder) && !(lowerState & BCell::kDoubleTopBorder) &&
            !(upperState & (BCell::kBottomBorder | BCell::kDoubleBottomBorder)))
            return true;
    }
    return false;
}

// Replaces the measure for the whole process. An empty function brings the platform's own measure
// back into use.
void SetLineHeightMeasure(std::function<double(int emPixels)> measure)
{
    std::lock_guard<std::mutex> lock(measureLock);
    lineMeasure = std::move(measure);
}

// Returns the largest size from 24 down to 1 whose line is lower than the height, or 0 if none is
// or the measure fails. With a measure of 1.15 times the em, size 24 needs about 13.8, so a height
// of 14 gives 24 and 13.5 gives 23.
int FitFontSizeToHeight(float height)
{
    std::function<double(int)> measure;
    {
        // The function is copied under the lock and called after it is released, so a slow measure
        // does not hold up others and one that sets a new measure cannot deadlock.
        std::lock_guard<std::mutex> lock(measureLock);
        measure = lineMeasure ? lineMeasure : PlatformLineHeight;
    }
    constexpr int kDotsPerInch = 96;
    for (int s = 24; s >= 1; --s) {
        // A large em keeps the rounding of the measure out of the result.
        const int n = ((360 / s) + 1) * s * 72;
        const int emPixels = static_cast<int>((static_cast<long long>(n) * kDotsPerInch + 72) / 144);
        const double measured = measure(emPixels);
        if (measured < 0)
            return 0;
        const auto line = static_cast<float>((measured * s * 72) / (static_cast<double>(kDotsPerInch) * n));
        if (height > line)
            return s;
    }
    return 0;
}

int BRow::FitFontSize(const BRow* next) const
{
    // A rule below the row takes 1.0 of the height away from the text.
    float height = GetHeight();
    if (HasRuleBetweenRows(this, next, false, 0.0f))
        height -= 1.0f;
    return FitFontSizeToHeight(height);
}

// Recognises a thin lighter row between two thin rows of equal, darker shading. One column wider
// than 3.0 that shows this is enough. The first and last rows of a table lack a neighbour and
// cannot qualify.
bool BTable::IsShadedBandRow(const BRow* previous, const BRow* row, const BRow* next)
{
    if (!previous || !row || !next)
        return false;
    if (previous->GetHeight() >= 3.0f || row->GetHeight() >= 3.0f || next->GetHeight() >= 3.0f ||
        row->GetHeight() < 0.5f)
        return false;
    const std::vector<BCell*> p = CellsOfRow(previous), r = CellsOfRow(row), n = CellsOfRow(next);
    for (size_t i = 0; i < p.size() && i < r.size() && i < n.size(); ++i) {
        const BColumn* column = p[i]->GetColumn();
        if (!column || column->GetRight() - column->GetLeft() <= 3.0f)
            continue;
        const int ps = p[i]->GetMergedShading(), ns = n[i]->GetMergedShading(), rs = r[i]->GetMergedShading();
        if (ps == ns && rs != ps && IsDarkerShading(ps, rs))
            return true;
    }
    return false;
}

// Folds rows into the row above, the row below or both. Without askLast, the test must pick a row
// before it is looked at; with askLast, it is consulted only when rules or merge links have closed
// both directions. A null test picks nothing.
void BTable::MergeContinuationRows(RowMergeTest test, void* argument, bool askLast)
{
    // The marks are set for the whole table before any merging, because the rule tests also read
    // the marks of both neighbours.
    for (ListPosition p = rows.GetHeadPosition(); p; p = NextPosition(rows, p))
        RowAtPosition(rows, p)->isFixed = IsShadedBandRow(RowAtPosition(rows, Before(rows, p)), RowAtPosition(rows, p),
                                                  RowAtPosition(rows, NextPosition(rows, p)))
                                      ? 1
                                      : 0;
    BTableGrid grid(this);
    ListPosition at = rows.GetHeadPosition();
    while (at) {
        BRow* current = RowAtPosition(rows, at);
        BRow* previous = RowAtPosition(rows, Before(rows, at));
        BRow* next = RowAtPosition(rows, NextPosition(rows, at));
        bool up = true, down = next != nullptr;
        if (!askLast && !(test && test(current, next, argument))) {
            at = NextPosition(rows, at);
            continue;
        }
        if (!previous)
            up = false;
        // Every cell is looked at, even once both directions are closed: the text of a cell
        // without vertical partners would otherwise leave the table with its row.
        bool holdsText = false;
        ListPosition cp;
        for (BCell* c = current->FirstCell(cp); c; c = current->NextCell(cp)) {
            // A cell that starts a vertical merge ties the row to the one below, and a cell that
            // ends one ties it to the row above. A cell in the middle of a merge leaves both
            // directions open.
            if (c->mergedBelow && !c->mergedAbove)
                up = false;
            else if (c->mergedAbove && !c->mergedBelow)
                down = false;
            else if (c->mergedAbove || c->mergedBelow)
                continue;
            else if (c->GetObjectCount(false) > 0) {
                holdsText = true;
                break;
            }
        }
        // A row without neighbours has nothing to merge with.
        if (holdsText || (!previous && !next)) {
            at = NextPosition(rows, at);
            continue;
        }
        auto ruleTests = [&] {
            if (up && (HasRuleBetweenRows(previous, current, true, 1.0f) || previous->isFixed || current->isFixed))
                up = false;
            if (down && (HasRuleBetweenRows(current, next, true, 1.0f) || current->isFixed || next->isFixed))
                down = false;
        };
        ruleTests();
        if (!up && !down) {
            if (askLast && !(test && test(current, next, argument))) {
                at = NextPosition(rows, at);
                continue;
            }
            // The second attempt forgets the directions closed by merge links and lets rules and
            // fixed marks alone decide.
            up = previous != nullptr;
            down = next != nullptr;
            ruleTests();
        }
        if (!up && !down) {
            float upCost = 0, downCost = 0;
            // As a last resort the cost may override a rule, up to 1.0, but not a fixed mark. If
            // both directions qualify the cheaper one is taken, and the lower row on a tie.
            up = previous && grid.RowMergeCost(previous, current, upCost) && upCost <= 1.0f && !previous->isFixed &&
                 !current->isFixed;
            down = next && grid.RowMergeCost(current, next, downCost) && downCost <= 1.0f && !current->isFixed &&
                   !next->isFixed;
            if (up && down) {
                if (upCost < downCost)
                    down = false;
                else
                    up = false;
            }
            if (!up && !down) {
                // A row that cannot be merged is shrunk to a height of 1.0, and the row below is
                // extended up to meet it so that no gap opens.
                current->SetBottom(current->GetTop() - 1.0f);
                if (next)
                    next->SetTop(current->GetBottom());
                at = NextPosition(rows, at);
                continue;
            }
        }

        const std::vector<BCell*> cells = CellsOfRow(current);
        const std::vector<BCell*> above = CellsOfRow(previous), below = CellsOfRow(next);
        for (size_t i = 0; i < cells.size(); ++i) {
            // Darker shading is passed on only when the row goes one way; a row divided between
            // both neighbours leaves their shading alone.
            if (up && !down && i < above.size() && IsDarkerShading(cells[i]->shading, above[i]->shading))
                above[i]->SetMergedShading(cells[i]->GetMergedShading());
            if (down && !up && i < below.size() && IsDarkerShading(cells[i]->shading, below[i]->shading))
                below[i]->shading = cells[i]->shading;
        }
        CEDOCObList content;
        for (BCell* c : cells) {
            c->TakeObjects(content, false);
            // Links, not the chosen direction, decide where content goes: to the partner above if
            // there is one, otherwise to the one below. The two partners are then linked to each
            // other, so a merge through this row stays whole.
            if (BCell* a = c->mergedAbove) {
                a->AddObjects(content);
                content.RemoveAll();
                a->mergedBelow = c->mergedBelow;
            }
            if (BCell* b = c->mergedBelow) {
                b->AddObjects(content);
                b->mergedAbove = c->mergedAbove;
            }
            c->mergedAbove = c->mergedBelow = nullptr;
        }
        if (up && down) {
            // A row from 500 to 490 that merges both ways is divided at 495.
            const float middle = (current->GetTop() + current->GetBottom()) / 2;
            next->SetTop(middle);
            previous->SetBottom(middle);
        } else if (up) {
            previous->SetBottom(current->GetBottom());
        } else {
            next->SetTop(current->GetTop());
        }
        // Must be worked out before the row's position is removed. After a merge upwards the
        // enlarged row above is examined again. Each merge deletes a row, so going back cannot
        // loop for ever.
        const ListPosition resume = up ? Before(rows, at) : NextPosition(rows, at);
        RemoveRow(rows, current, cells);
        at = resume;
    }

    // Content that moved with a merge must stay inside its merged area.
    CEDOCObList objects;
    for (ListPosition p = rows.GetHeadPosition(); p; p = NextPosition(rows, p)) {
        const BRow* row = RowAtPosition(rows, p);
        ListPosition cp;
        for (BCell* c = row->FirstCell(cp); c; c = row->NextCell(cp)) {
            c->CollectObjects(objects, false, false, true);
            if (objects.IsEmpty())
                continue;
            // The allowed area runs from the top of the first row of the cell's vertical merge to
            // the bottom of its last row.
            const BRow* topRow = c->GetTopPartner()->GetRow();
            const BRow* bottomRow = c->GetBottomPartner()->GetRow();
            if (!topRow || !bottomRow)
                continue;
            const float spanTop = topRow->GetTop();
            float spanBottom = bottomRow->GetBottom();
            // A cell's bottom partner lies in its own row or one below it, found from here on
            // rather than from the head for every cell.
            ListPosition bp = bottomRow == row ? p : rows.Find(bottomRow, p);
            if (!bp)
                bp = rows.Find(bottomRow);
            if (HasRuleBetweenRows(bottomRow, RowAtPosition(rows, NextPosition(rows, bp)), false, 0.0f))
                spanBottom += 1.0f;
            for (ListPosition op = objects.GetHeadPosition(); op;)
                FitIntoSpan(static_cast<CEDOCConstruct*>(objects.GetNextValue(op)), spanTop, spanBottom);
        }
    }
}

// Walks the columns from left to right, with `left` as the last column kept. A column is folded
// into one neighbour or divided between both, kept as it is, or, if too thin to stand and too
// costly to merge, set to a width of 1.0.
void BTable::MergeColumns()
{
    BTableGrid grid(this);
    BColumn* left = nullptr;
    ListPosition at = columns.GetHeadPosition();
    while (at) {
        auto* current = static_cast<BColumn*>(columns.GetAtValue(at));
        const ListPosition nextAt = NextPosition(columns, at);
        auto* right = nextAt ? static_cast<BColumn*>(columns.GetAtValue(nextAt)) : nullptr;
        bool toLeft = left != nullptr, toRight = right != nullptr;
        if (toLeft && HasRuleBetweenColumns(left, current, true))
            toLeft = false;
        if (toRight && HasRuleBetweenColumns(current, right, true))
            toRight = false;
        bool ownContent = false;
        const std::vector<BCell*> cells = CellsOfColumn(current);
        // Every cell is looked at: text of its own in a thin column must not be merged away
        // on shading alone.
        for (const BCell* c : cells) {
            if (c->IsBlank())
                continue;
            // Content allows a merge only towards a side on which its cell already has a partner.
            // Content without either partner closes both sides and also bars the thin-column
            // treatment below.
            if (!c->mergedRight) {
                toRight = false;
                if (!c->mergedLeft)
                    ownContent = true;
            }
            if (!c->mergedLeft)
                toLeft = false;
        }
        // Borders are compared only for columns wider than 1.0; in a thinner one they may differ
        // without hindering the merge.
        if (current->GetRight() - 1.0f > current->GetLeft()) {
            if (toLeft && !BordersCompatible(cells, CellsOfColumn(left), true))
                toLeft = false;
            if (toRight && !BordersCompatible(cells, CellsOfColumn(right), false))
                toRight = false;
        }
        const int limit = right && HasRuleBetweenColumns(current, right, false) ? 40 : 20;
        // The width is compared in twentieths, rounded. A width of 0.97 gives 19 and counts as
        // thin; 1.5 gives 30 and is thin only if a rule on the right lifts the limit to 40.
        const int twips = static_cast<int>((current->GetRight() - current->GetLeft()) * 20 + 0.5f);
        if (!ownContent && twips < limit) {
            float leftCost = 0, rightCost = 0;
            // For a thin column the cost replaces what rules and borders decided above, so a
            // closed side may open again. On equal costs the column goes to the right.
            toLeft = left && grid.ColumnMergeCost(left, current, leftCost) && leftCost <= 1.0f;
            toRight = right && grid.ColumnMergeCost(current, right, rightCost) && rightCost <= 1.0f;
            if (toLeft && toRight) {
                if (leftCost < rightCost)
                    toRight = false;
                else
                    toLeft = false;
            }
            if (!toLeft && !toRight) {
                current->SetRight(current->GetLeft() + 1.0f);
                if (right)
                    right->SetLeft(current->GetRight());
                left = current;
                at = nextAt;
                continue;
            }
        }
        if (!toLeft && !toRight) {
            left = current;
            at = nextAt;
            continue;
        }

        const std::vector<BCell*> lefts = CellsOfColumn(left), rights = CellsOfColumn(right);
        for (size_t i = 0; i < cells.size(); ++i) {
            BCell* c = cells[i];
            if (toLeft && i < lefts.size()) {
                BCell* l = lefts[i];
                // With the column gone, its two side borders fall on the one edge where the
                // neighbour faced it. Both are offered to that edge, and a darker one replaces a
                // lighter one.
                HandBorder(c, BCell::kRightBorder, c->rightBorderColour, l, BCell::kRightBorder,
                           &BCell::rightBorderColour);
                HandBorder(c, BCell::kLeftBorder, c->leftBorderColour, l, BCell::kRightBorder,
                           &BCell::rightBorderColour);
                if (IsDarkerShading(c->GetMergedShading(), l->GetMergedShading()))
                    l->SetMergedShading(c->GetMergedShading());
            }
            if (toRight && i < rights.size()) {
                BCell* r = rights[i];
                HandBorder(c, BCell::kLeftBorder, c->leftBorderColour, r, BCell::kLeftBorder,
                           &BCell::leftBorderColour);
                HandBorder(c, BCell::kRightBorder, c->rightBorderColour, r, BCell::kLeftBorder,
                           &BCell::leftBorderColour);
                if (IsDarkerShading(c->GetMergedShading(), r->GetMergedShading()))
                    r->SetMergedShading(c->GetMergedShading());
            }
        }
        CEDOCObList content;
        for (BCell* c : cells) {
            // Content follows the merge links, with the left partner first. When both partners
            // exist they are joined to each other, so the horizontal merge survives the loss of
            // its middle cell.
            c->TakeObjects(content, false);
            BCell* l = c->mergedLeft;
            BCell* r = c->mergedRight;
            if (l) {
                l->AddObjects(content);
                content.RemoveAll();
                l->mergedRight = r;
            }
            if (r) {
                // The content lay to the left of the partner's own, so it goes to the head of the
                // list.
                r->objects.AddHeadList(content);
                r->mergedLeft = l;
                // Without a left partner the removed cell was the start of the merge. Its right
                // partner takes over that part, and with it the top and bottom borders and their
                // colours.
                if (!l) {
                    constexpr int kTop = BCell::kTopBorder | BCell::kDoubleTopBorder;
                    constexpr int kBottom = BCell::kBottomBorder | BCell::kDoubleBottomBorder;
                    r->borders = (r->borders & ~(kTop | kBottom)) | (c->borders & (kTop | kBottom));
                    r->topBorderColour = c->topBorderColour;
                    r->bottomBorderColour = c->bottomBorderColour;
                }
            }
            // The vertical partners stand in the same column and go with it, so these links need
            // no splicing. The cells must leave their rows before the column is deleted, or the
            // rows would keep pointing to them.
            c->mergedLeft = c->mergedRight = c->mergedAbove = c->mergedBelow = nullptr;
            if (c->GetRow())
                c->GetRow()->RemoveCellOfColumn(current);
        }
        if (toLeft && toRight) {
            const float middle = (current->GetLeft() + current->GetRight()) / 2;
            left->SetRight(middle);
            right->SetLeft(middle);
        } else if (toLeft) {
            left->SetRight(current->GetRight());
        } else {
            right->SetLeft(current->GetLeft());
        }
        columns.RemoveAt(at);
        delete current;
        // `left` stays as it was, so the next column is compared with the neighbour it now really
        // has.
        at = nextAt;
    }
}

// Joins neighbouring cells in rows with more than 55 separate cells. A row over the limit is
// worked through to its end, even once the count has dropped far enough, and may stay above 55 if
// too few pairs qualify.
void BTable::LimitCellsPerRow()
{
    constexpr int kMostCells = 55;
    for (ListPosition p = rows.GetHeadPosition(); p; p = NextPosition(rows, p)) {
        const std::vector<BCell*> cells = CellsOfRow(RowAtPosition(rows, p));
        const auto roots = std::count_if(cells.begin(), cells.end(), [](const BCell* c) { return !c->mergedLeft; });
        if (roots <= kMostCells)
            continue;
        CEDOCObList content;
        for (size_t i = 1; i < cells.size(); ++i) {
            BCell* a = cells[i - 1];
            BCell* b = cells[i];
            // Cells with vertical partners are left out, since joining them in one row alone would
            // break the rectangle; a border between the two cells also keeps them apart.
            if (a->mergedRight || b->mergedLeft || a->mergedAbove || a->mergedBelow || b->mergedAbove ||
                b->mergedBelow || (a->borders & BCell::kRightBorder) || (b->borders & BCell::kLeftBorder))
                continue;
            // After earlier joins `a` may be the last cell of a run, so content and borders are
            // judged at the run's first cell. Text, empty, empty, text becomes a joined run of
            // three, and the fourth cell stays separate because both sides hold content.
            BCell* d = a->GetLeftPartner();
            if (d->GetObjectCount(false) > 0 && b->GetObjectCount(false) > 0)
                continue;
            constexpr int kTopBottom = BCell::kTopBorder | BCell::kBottomBorder;
            if ((d->borders & kTopBottom) != (b->borders & kTopBottom))
                continue;
            if ((d->borders & BCell::kTopBorder) && d->topBorderColour != b->topBorderColour)
                continue;
            if ((d->borders & BCell::kBottomBorder) && d->bottomBorderColour != b->bottomBorderColour)
                continue;
            // The content goes to the first cell of the run, while the link is made between the
            // two adjacent cells.
            b->TakeObjects(content, false);
            d->AddObjects(content);
            LinkHorizontal(a, b);
        }
    }
}
