/*
 * Thin shaded rows and columns are turned into borders of a neighbouring row or column and then
 * deleted, and the shading a merge would repaint is priced. MatchCells drives the first job: it
 * tests each row, then each column, collects one colour per cell of the bar, offers those colours
 * to the neighbours and removes the bar once one accepts. Colours and cells are paired by
 * position, so the code relies on each row having one cell per column. The apply steps can refuse,
 * in which case the bar stays in the table. The two cost methods only read the grid, while
 * SplitMerge changes merge links and moves content between cells.
 */
#include "engine/layout/tables/BTableGrid.h"

#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/TableRules.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kWhite = 0xFFFFFF;

// White and none both leave a neighbour's border as it is.
bool IsRealColour(int colour)
{
    return colour != BCell::kNoColour && colour != kWhite;
}

// Gives b whenever a is not strictly darker, so equal shades yield b.
int Darker(int a, int b)
{
    return IsDarkerShading(a, b) ? a : b;
}

// The copy holds the same pointers in list order, so callers can unlink or delete members while
// looping over it. The cast is unchecked: the list must hold nothing but T.
template <class T>
std::vector<T*> ListOf(const CEDOCObList& list)
{
    std::vector<T*> out;
    out.reserve(list.GetCount());
    for (ListPosition p = list.GetHeadPosition(); p;)
        out.push_back(static_cast<T*>(list.GetNextValue(p)));
    return out;
}

float MergedContentMiddleX(const BCell* cell)
{
    const CEDOCConstruct* last = cell->GetRightmostObject(true, true);
    const float left = cell->GetFirstObjectLeft(true, true);
    // Without a rightmost object there is no width to halve, so the left value is returned as it
    // is.
    return last ? (left + last->right) / 2 : left;
}

float ContentMiddleY(const BCell* cell)
{
    return (cell->GetContentTop(false) + cell->GetContentBottom(false)) / 2;
}

// Whether an object of the cell's merged area crosses x.
bool ContentCrosses(const BCell* cell, float x)
{
    CEDOCObList list;
    cell->CollectMergedObjects(list, true, true, true, true);
    for (ListPosition p = list.GetHeadPosition(); p;) {
        const auto* object = static_cast<const CEDOCConstruct*>(list.GetNextValue(p));
        // Both comparisons are strict, so an object that only touches x does not cross it: one
        // from 10 to 20 crosses 15 but not 20.
        if (object->left < x && object->right > x)
            return true;
    }
    return false;
}

// An object that is not in the list is no error. MatchCells depends on this, because it empties
// the table's list before it deletes bars.
void RemoveFromList(CEDOCObList& list, const CEDOCObject* object)
{
    if (ListPosition p = list.Find(object))
        list.RemoveAt(p);
}

// Drops the links from cells that stay to cells about to be deleted. The deletions relink
// through the deleted cells' own links, but earlier merging can leave a link one-sided.
// The dying cells are few: a sorted list of them is searched faster than a hash set.
void ForgetLinksInto(BTable& table, std::vector<const BCell*>& dying)
{
    if (dying.empty())
        return;
    // This reorders the caller's vector; the binary search below needs it sorted by address.
    std::sort(dying.begin(), dying.end());
    const auto gone = [&](const BCell* c) { return c && std::binary_search(dying.begin(), dying.end(), c); };
    for (ListPosition p = table.rows.GetHeadPosition(); p;) {
        const CEDOCObList& cells = static_cast<BRow*>(table.rows.GetNextValue(p))->objects;
        for (ListPosition q = cells.GetHeadPosition(); q;) {
            auto* cell = static_cast<BCell*>(cells.GetNextValue(q));
            // Dying cells keep their own links, since DeleteRows and DeleteColumns still read them
            // to find the neighbours that take over content and links.
            if (gone(cell))
                continue;
            if (gone(cell->mergedAbove)) cell->mergedAbove = nullptr;
            if (gone(cell->mergedBelow)) cell->mergedBelow = nullptr;
            if (gone(cell->mergedLeft)) cell->mergedLeft = nullptr;
            if (gone(cell->mergedRight)) cell->mergedRight = nullptr;
        }
    }
}

} // namespace

std::vector<BRow*> RowsOf(const BTable& table)
{
    return ListOf<BRow>(table.rows);
}

std::vector<BCell*> CellsOfRow(const BRow* row)
{
    return row ? ListOf<BCell>(row->objects) : std::vector<BCell*>{};
}

std::vector<BCell*> CellsOfColumn(const BColumn* column)
{
    return column ? ListOf<BCell>(column->cells) : std::vector<BCell*>{};
}

// Rows are handled before columns. In both passes the table's list is emptied and refilled with
// the survivors, so `kept` is the nearest earlier row that stayed, not simply the previous one.
// Several bars in succession can therefore all be absorbed by the same kept row.
void BTableGrid::MatchCells(bool preferAbove)
{
    std::vector<BRow*> work = ListOf<BRow>(table->rows);
    table->rows.RemoveAll();
    BRow* kept = nullptr;
    for (size_t i = 0; i < work.size(); ++i) {
        BRow* q = work[i];
        BRow* next = i + 1 < work.size() ? work[i + 1] : nullptr;
        bool joined = false;
        if (IsSeparatorRow(q, kept, next)) {
            std::vector<int> colours;
            bool above = true, below = true;
            CollectRowBarColours({q}, colours, above, below);
            // The first round tries both neighbours without cutting a merge, and only the second
            // allows cuts. A row below that can take the colours untouched thus wins over a row
            // above that would have to be split.
            for (bool cut : {false, true}) {
                if (kept && above && ApplyRowBarAsBorders(kept, colours, 3, cut)) {
                    kept->SetBottom(q->GetBottom());
                    joined = true;
                } else if (next && below && ApplyRowBarAsBorders(next, colours, 2, cut)) {
                    // The row that carries the border and the row that gains the height can differ
                    // here: with preferAbove the border goes on the next row's top, while the kept
                    // row grows over the bar's space.
                    if (preferAbove && kept)
                        kept->SetBottom(q->GetBottom());
                    else
                        next->SetTop(q->GetTop());
                    joined = true;
                }
                if (joined)
                    break;
            }
        }
        if (joined) {
            // The edges of q were read above because q is gone after this call. It is not added
            // back to table->rows, so `kept` stays valid for the next turn.
            DeleteRows({q});
        } else {
            table->rows.AddTail(q);
            kept = q;
        }
    }

    // DeleteRows has already taken the dead cells out of their columns, so index i still means the
    // same row in every column compared below.
    std::vector<BColumn*> columns = ListOf<BColumn>(table->columns);
    table->columns.RemoveAll();
    BColumn* keptColumn = nullptr;
    for (size_t i = 0; i < columns.size(); ++i) {
        BColumn* q = columns[i];
        BColumn* next = i + 1 < columns.size() ? columns[i + 1] : nullptr;
        bool joined = false;
        if (IsSeparatorColumn(q, keptColumn, next)) {
            std::vector<int> colours;
            bool left = true, right = true;
            CollectColumnBarColours({q}, colours, left, right);
            // Columns get a single attempt, left neighbour first, since this apply step never cuts
            // a merge. The neighbour that takes the border also takes the bar's width.
            if (keptColumn && left && ApplyColumnBarAsBorders(keptColumn, colours, 1)) {
                keptColumn->SetRight(q->GetRight());
                joined = true;
            } else if (next && right && ApplyColumnBarAsBorders(next, colours, 0)) {
                next->SetLeft(q->GetLeft());
                joined = true;
            }
        }
        if (joined) {
            DeleteColumns({q});
        } else {
            table->columns.AddTail(q);
            keptColumn = q;
        }
    }
}

// A bar is at most 3 high, its unmerged cells are all blank, and at least one empty, unmerged cell
// has a real colour that differs from the cell at the same index in a neighbour. One such cell is
// enough. A black bar 1.5 high next to a white row passes; between two black rows it does not.
bool BTableGrid::IsSeparatorRow(const BRow* row, const BRow* above, const BRow* below) const
{
    if (!row || row->GetHeight() > 3.0f)
        return false;
    const std::vector<BCell*> cells = CellsOfRow(row);
    // A cell with content is tolerated only if it is merged upwards or downwards, because the
    // content may then belong to the rows around the bar.
    for (const BCell* c : cells)
        if (!c->IsBlank() && !c->mergedAbove && !c->mergedBelow)
            return false;
    // A null neighbour gives an empty cell list and so no comparison. A row with no neighbour on
    // either side is never a separator.
    for (const BRow* neighbour : {above, below}) {
        const std::vector<BCell*> others = CellsOfRow(neighbour);
        for (size_t i = 0; i < cells.size() && i < others.size(); ++i) {
            const BCell* c = cells[i];
            if (c->mergedLeft || c->mergedAbove || c->mergedBelow || !c->IsEmpty(true, true))
                continue;
            const int shade = c->GetMergedShading();
            if (IsRealColour(shade) && shade != others[i]->GetMergedShading())
                return true;
        }
    }
    return false;
}

// The same test as for rows, turned by a quarter: width instead of height, and left and right
// merges excuse content.
bool BTableGrid::IsSeparatorColumn(const BColumn* column, const BColumn* left, const BColumn* right) const
{
    if (!column || column->GetRight() - column->GetLeft() > 3.0f)
        return false;
    const std::vector<BCell*> cells = CellsOfColumn(column);
    for (const BCell* c : cells)
        if (!c->IsBlank() && !c->mergedLeft && !c->mergedRight)
            return false;
    for (const BColumn* neighbour : {left, right}) {
        const std::vector<BCell*> others = CellsOfColumn(neighbour);
        for (size_t i = 0; i < cells.size() && i < others.size(); ++i) {
            const BCell* c = cells[i];
            if (c->mergedAbove || c->mergedLeft || c->mergedRight || !c->IsEmpty(true, true))
                continue;
            const int shade = c->GetMergedShading();
            if (IsRealColour(shade) && shade != others[i]->GetMergedShading())
                return true;
        }
    }
    return false;
}

// Fills one colour per cell index and tells which neighbour may take them as a border. A later
// row's real colour replaces the earlier one and rules out the row above; a real colour that ends
// before the last row rules out the row below. White then black gives black with only `below` left
// true; black then white gives black with only `above`; red then blue leaves neither. MatchCells
// passes a single row, so there only the content tests can clear the flags.
void BTableGrid::CollectRowBarColours(const std::vector<BRow*>& rows, std::vector<int>& colours, bool& above,
                                      bool& below) const
{
    above = below = true;
    colours.clear();
    std::vector<int> previous;
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::vector<BCell*> cells = CellsOfRow(rows[r]);
        if (colours.size() < cells.size())
            colours.resize(cells.size(), 0);
        std::vector<int> current(cells.size(), 0);
        for (size_t i = 0; i < cells.size(); ++i) {
            BCell* c = cells[i];
            if (r == 0 && !c->mergedAbove && !c->IsBlank() && ContentMiddleY(c) > rows[r]->GetBottom())
                above = false;
            if (r + 1 == rows.size() && !c->mergedBelow && !c->IsBlank() && ContentMiddleY(c) < rows[r]->GetTop())
                below = false;
            // Shading and borders are read at the ends of the merged area: the top partner for
            // fill and top border, the bottom partner for the bottom border. The darkest of the
            // three stands for the bar, so a black border line on a grey bar gives black.
            BCell* first = c->GetLeftPartner();
            const BCell* top = first->GetTopPartner();
            int colour = top->shading;
            if ((top->borders & BCell::kTopBorder) && IsDarkerShading(top->topBorderColour, colour))
                colour = top->topBorderColour;
            const BCell* bottom = first->GetBottomPartner();
            if ((bottom->borders & BCell::kBottomBorder) && IsDarkerShading(bottom->bottomBorderColour, colour))
                colour = bottom->bottomBorderColour;
            current[i] = colour;
            // The first row sets the colour even if it is white or none; later rows overwrite it
            // only with a real one.
            if (r == 0) {
                colours[i] = colour;
            } else if (i >= previous.size() || colour != previous[i]) {
                if (i < previous.size() && IsRealColour(previous[i]))
                    below = false;
                if (IsRealColour(colour)) {
                    colours[i] = colour;
                    above = false;
                }
            }
        }
        previous = current;
    }
}

// Works like the row version, with `left` and `right` as the flags, but reads each cell's own
// shading and ignores its borders.
void BTableGrid::CollectColumnBarColours(const std::vector<BColumn*>& columns, std::vector<int>& colours, bool& left,
                                         bool& right) const
{
    left = right = true;
    colours.clear();
    std::vector<int> previous;
    for (size_t k = 0; k < columns.size(); ++k) {
        const std::vector<BCell*> cells = CellsOfColumn(columns[k]);
        if (colours.size() < cells.size())
            colours.resize(cells.size(), 0);
        std::vector<int> current(cells.size(), 0);
        for (size_t i = 0; i < cells.size(); ++i) {
            const BCell* c = cells[i];
            // Content of a cell that starts in the first bar column and is centred left of that
            // column's right edge lies over the bar itself, so the bar cannot be handed to the
            // left neighbour. The last column is tested the same way towards the right.
            if (k == 0 && !c->mergedLeft && !c->IsBlank() && columns[k]->GetRight() > MergedContentMiddleX(c))
                left = false;
            if (k + 1 == columns.size() && !c->mergedRight && !c->IsBlank() &&
                columns[k]->GetLeft() < MergedContentMiddleX(c))
                right = false;
            const int colour = c->shading;
            current[i] = colour;
            if (k == 0) {
                colours[i] = colour;
            } else if (i >= previous.size() || colour != previous[i]) {
                if (i < previous.size() && IsRealColour(previous[i]))
                    right = false;
                if (IsRealColour(colour)) {
                    colours[i] = colour;
                    left = false;
                }
            }
        }
        previous = current;
    }
}

// Kind 3 writes bottom borders and kind 2 top borders; other kinds are refused. The first loop
// does all the checking and any cutting, and borders are written only once every cell has passed.
// `colours` needs at least one entry per cell of the row.
bool BTableGrid::ApplyRowBarAsBorders(BRow* row, const std::vector<int>& colours, int kind, bool mayCut)
{
    if (kind != 2 && kind != 3)
        return false;
    const int flag = kind == 3 ? BCell::kBottomBorder : BCell::kTopBorder;
    int BCell::*colourOf = kind == 3 ? &BCell::bottomBorderColour : &BCell::topBorderColour;
    const std::vector<BCell*> cells = CellsOfRow(row);
    if (cells.size() > colours.size())
        return false;
    int border = BCell::kNoColour;
    bool hasBorder = false;
    for (size_t i = 0; i < cells.size(); ++i) {
        BCell* c = cells[i];
        // Border state is read at the leftmost cell of a merge and carried along to the cells
        // merged with it. After a cut on the right, the next cell has no left partner and is read
        // afresh.
        if (!c->mergedLeft) {
            hasBorder = (c->borders & flag) != 0;
            border = hasBorder ? c->*colourOf : BCell::kNoColour;
            // An existing border of another colour is not overwritten, even by a darker one; the
            // row refuses instead.
            if (hasBorder && IsRealColour(colours[i]) && colours[i] != border)
                return false;
        }
        for (int side : {0, 1}) {
            const bool merged = side == 0 ? c->mergedLeft != nullptr : c->mergedRight != nullptr;
            const size_t j = side == 0 ? i - 1 : i + 1;
            // At i = 0 the unsigned i - 1 wraps round, so the side test has to stop that case
            // before j is used as an index.
            if (!merged || (side == 0 && i == 0) || j >= cells.size() || colours[i] == colours[j])
                continue;
            // The merged cell's present border already shows the darker of the two colours, so the
            // difference needs no cut.
            if (hasBorder && Darker(colours[i], colours[j]) == border)
                continue;
            if (!mayCut)
                return false;
            // A merged cell can only show one border colour, so two colours under it mean cutting
            // at the column edge between them. With black under column 0 and white under column 1,
            // the cut falls on the right edge of column 0, unless an object crosses that edge.
            const float x = side == 0 ? c->GetColumn()->GetLeft() : c->GetColumn()->GetRight();
            if (ContentCrosses(c, x))
                return false;
            c->SplitMerge(side);
        }
    }
    for (size_t i = 0; i < cells.size(); ++i)
        if (IsRealColour(colours[i])) {
            cells[i]->borders |= flag;
            cells[i]->*colourOf = colours[i];
        }
    return true;
}

// Side 0 writes left borders and side 1 right borders. Merges are never cut: all refusals come in
// the first loop, before anything is changed, so a false result leaves the column as it was.
bool BTableGrid::ApplyColumnBarAsBorders(BColumn* column, const std::vector<int>& colours, int side)
{
    if (side != 0 && side != 1)
        return false;
    const int flag = side == 0 ? BCell::kLeftBorder : BCell::kRightBorder;
    int BCell::*colourOf = side == 0 ? &BCell::leftBorderColour : &BCell::rightBorderColour;
    const std::vector<BCell*> cells = CellsOfColumn(column);
    if (cells.size() > colours.size())
        return false;
    for (size_t i = 0; i < cells.size(); ++i) {
        const BCell* c = cells[i];
        const BCell* top = c->GetTopPartner();
        const int a = (top->borders & flag) ? top->*colourOf : BCell::kNoColour;
        // A shaded cell beside a part of the bar without colour refuses, because widening the
        // column would spread the cell's shading over that part.
        if (c->GetMergedShading() != BCell::kNoColour && colours[i] == BCell::kNoColour)
            return false;
        // Cells of one vertical merge must end up with the same border colour. An existing border
        // counts too: if it is darker than both bar colours, the difference between them does not
        // matter.
        if (c->mergedAbove && i > 0 && Darker(a, colours[i - 1]) != Darker(a, colours[i]))
            return false;
        if (c->mergedBelow && i + 1 < cells.size() && Darker(a, colours[i + 1]) != Darker(a, colours[i]))
            return false;
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        BCell* c = cells[i];
        if (!IsRealColour(colours[i]))
            continue;
        // Unlike the row version, an existing border gives way to a darker bar colour and
        // otherwise keeps its own.
        if (!(c->borders & flag) || IsDarkerShading(colours[i], c->*colourOf))
            c->*colourOf = colours[i];
        c->borders |= flag;
    }
    return true;
}

// Removes the rows and hands their content and vertical links to the cells around them. Content
// goes to the cell merged above, or failing that to the one merged below. The row pointers are
// dead afterwards.
void BTableGrid::DeleteRows(const std::vector<BRow*>& rows)
{
    // All dying cells are gathered before the first deletion, so links between several rows
    // deleted together are covered as well.
    std::vector<const BCell*> dying;
    for (BRow* row : rows)
        for (BCell* c : CellsOfRow(row))
            dying.push_back(c);
    ForgetLinksInto(*table, dying);
    CEDOCObList content;
    for (BRow* row : rows) {
        for (BCell* c : CellsOfRow(row)) {
            c->TakeObjects(content, false);
            if (BCell* up = c->mergedAbove) {
                up->AddObjects(content);
                // Linking clears the dying cell's own link below: keep it first.
                BCell* below = c->mergedBelow;
                // ForgetLinksInto may already have cleared the upper cell's link down, so the
                // chain is rebuilt here from the dying cell's own links. With rows A, B, C merged
                // and B deleted, A is linked straight to C.
                LinkVertical(up, below);
                if (!below)
                    up->mergedBelow = nullptr;
            } else if (BCell* down = c->mergedBelow) {
                down->AddObjects(content);
                down->mergedAbove = nullptr;
            }
            c->mergedAbove = c->mergedBelow = nullptr;
            // The column lists the cell too, and must drop it before the row is deleted or it
            // would keep a dangling pointer.
            if (c->GetColumn())
                c->GetColumn()->RemoveCell(c);
        }
        RemoveFromList(table->rows, row);
        delete row;
    }
}

// Content goes to the cell merged on the left, or failing that to the one on the right. The loop
// runs over a copy of the column's cells, so removing cells through their rows does not disturb
// it.
void BTableGrid::DeleteColumns(const std::vector<BColumn*>& columns)
{
    std::vector<const BCell*> dying;
    for (BColumn* column : columns)
        for (BCell* c : CellsOfColumn(column))
            dying.push_back(c);
    ForgetLinksInto(*table, dying);
    CEDOCObList content;
    for (BColumn* column : columns) {
        for (BCell* c : CellsOfColumn(column)) {
            c->TakeObjects(content, false);
            if (BCell* left = c->mergedLeft) {
                left->AddObjects(content);
                // Emptied so that the right partner, if there is one, does not receive the same
                // objects a second time.
                content.RemoveAll();
            }
            if (BCell* right = c->mergedRight)
                right->objects.AddHeadList(content);
            c->mergedAbove = c->mergedBelow = nullptr;
            // The row joins the horizontal partners when it removes the cell.
            if (c->GetRow())
                c->GetRow()->RemoveCellOfColumn(column);
        }
        RemoveFromList(table->columns, column);
        delete column;
    }
}

// Wherever the two rows differ in shade, the lighter side is the one repainted, and its merged
// cell is followed from its left end. The cost is the largest single extent found, not a sum over
// columns. Say a white lower cell spans columns 40 and 60 wide in a row 12 high, under a black and
// then a white upper cell. Column 0 is black after the merge and adds no width, column 1 adds 60,
// and the height gives 12, so the cost is 60. A null row costs 0.
bool BTableGrid::RowMergeCost(const BRow* upper, const BRow* lower, float& cost) const
{
    cost = 0;
    const std::vector<BCell*> up = CellsOfRow(upper);
    const std::vector<BCell*> down = CellsOfRow(lower);
    const size_t n = std::min(up.size(), down.size());
    std::vector<int> dominant(n);
    for (size_t i = 0; i < n; ++i) {
        const int su = up[i]->GetMergedShading(), sd = down[i]->GetMergedShading();
        dominant[i] = IsDarkerShading(su, sd) ? su : sd;
    }
    for (size_t i = 0; i < n; ++i) {
        const int su = up[i]->GetMergedShading(), sd = down[i]->GetMergedShading();
        const bool upperDarker = IsDarkerShading(su, sd);
        if (!upperDarker && sd == su)
            continue;
        const std::vector<BCell*>& cells = upperDarker ? down : up;
        // When the shades differ but the upper is not the darker, the lower counts as darker and
        // the upper cells are measured.
        const int darker = upperDarker ? su : sd;
        float width = 0;
        BCell* c = cells[i]->GetLeftPartner();
        // If the left partner is not in this row, j becomes the list's size and the loop below
        // does not run.
        size_t j = std::find(cells.begin(), cells.end(), c) - cells.begin();
        for (; c && j < n; c = c->mergedRight, ++j) {
            if (dominant[j] != darker)
                width += c->GetColumn()->GetRight() - c->GetColumn()->GetLeft();
            if (c->GetMergedShading() != darker) {
                float height = 0;
                // Height is measured away from the other row: downwards when the lower cells are
                // repainted, upwards when the upper ones are.
                for (const BCell* v = c; v; v = upperDarker ? v->mergedBelow : v->mergedAbove)
                    height += v->GetRowHeight();
                cost = std::max(cost, height);
            }
        }
        cost = std::max(cost, width);
    }
    return true;
}

// Mirrors RowMergeCost: the lighter cell's vertical merge is followed from its top, heights are
// summed where the merged shade would differ from the darker one, and widths are measured away
// from the other column.
bool BTableGrid::ColumnMergeCost(const BColumn* left, const BColumn* right, float& cost) const
{
    cost = 0;
    const std::vector<BCell*> l = CellsOfColumn(left);
    const std::vector<BCell*> r = CellsOfColumn(right);
    const size_t n = std::min(l.size(), r.size());
    std::vector<int> dominant(n);
    for (size_t i = 0; i < n; ++i) {
        const int sl = l[i]->GetMergedShading(), sr = r[i]->GetMergedShading();
        dominant[i] = IsDarkerShading(sl, sr) ? sl : sr;
    }
    for (size_t i = 0; i < n; ++i) {
        const int sl = l[i]->GetMergedShading(), sr = r[i]->GetMergedShading();
        const bool leftDarker = IsDarkerShading(sl, sr);
        if (!leftDarker && sl == sr)
            continue;
        const std::vector<BCell*>& cells = leftDarker ? r : l;
        const int darker = leftDarker ? sl : sr;
        float height = 0;
        BCell* c = cells[i]->GetTopPartner();
        size_t j = std::find(cells.begin(), cells.end(), c) - cells.begin();
        for (; c && j < n; c = c->mergedBelow, ++j) {
            if (dominant[j] != darker)
                height += c->GetRowHeight();
            if (c->GetMergedShading() != darker) {
                float width = 0;
                for (const BCell* h = c; h; h = leftDarker ? h->mergedRight : h->mergedLeft)
                    width += h->GetColumn()->GetRight() - h->GetColumn()->GetLeft();
                cost = std::max(cost, width);
            }
        }
        cost = std::max(cost, height);
    }
    return true;
}

// Cuts the merged area along one column edge over its full height and shares its content between
// the two parts. Side 1 cuts at this cell's right edge, side 0 at its left. Vertical links are
// left alone, so each part stays merged from top to bottom. Without a partner on that side, or
// without a column to give the edge, nothing happens.
void BCell::SplitMerge(int side)
{
    BCell* partner = GetMergePartner(side);
    if (!partner || !column)
        return;
    BCell* leftCell = side == 1 ? this : partner;
    BCell* rightCell = side == 1 ? partner : this;
    const float x = side == 1 ? column->GetRight() : column->GetLeft();
    CEDOCObList content;
    // The objects must be collected before the links are cut, since the whole area is reached
    // through them from its top left cell.
    leftCell->GetLeftPartner()->GetTopPartner()->CollectMergedObjects(content, true, true, true, true);
    // Take them out of every cell of the merged area.
    for (BCell* r = leftCell->GetLeftPartner()->GetTopPartner(); r; r = r->mergedBelow)
        for (BCell* c = r; c; c = c->mergedRight)
            c->objects.RemoveAll();
    // Cut level by level along both vertical chains.
    for (BCell *a = leftCell, *b = rightCell; a && b; a = a->mergedBelow, b = b->mergedBelow)
        a->mergedRight = b->mergedLeft = nullptr;
    // The loop before this one started at the cells themselves and went down; this one handles the
    // levels above them.
    for (BCell *a = leftCell->mergedAbove, *b = rightCell->mergedAbove; a && b; a = a->mergedAbove, b = b->mergedAbove)
        a->mergedRight = b->mergedLeft = nullptr;
    // Looked up only after the cut, so that each root is the top left cell of its own part. The
    // right cell has no left partner any more, so its top partner is enough.
    BCell* leftRoot = leftCell->GetLeftPartner()->GetTopPartner();
    BCell* rightRoot = rightCell->GetTopPartner();
    // Each object goes whole to the side that holds its middle. With the edge at 100, one from 80
    // to 110 has its middle at 95 and goes left; a middle exactly on the edge goes right.
    for (ListPosition p = content.GetHeadPosition(); p;) {
        auto* object = static_cast<CEDOCConstruct*>(content.GetNextValue(p));
        ((object->left + object->right) / 2 < x ? leftRoot : rightRoot)->AddObjectSorted(object);
    }
}
