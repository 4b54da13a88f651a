/*
 * Fits a table's grid to the lines and filled boxes drawn on the page, so that a drawn rule
 * becomes a thin row or column of its own, shaded in its colour. BuildFromRulings picks the
 * candidates and tries them until no more apply; ApplyRuling and ApplyRulingRect turn one into
 * boundaries on its four sides, undo the merged cells that cross them and shade what lies between.
 * All of them change the table's row and column lists in place, and the two SplitAt methods keep
 * the cells and their merge links in step. Coordinates grow upwards, so a top is greater than its
 * bottom.
 */
#include "engine/layout/tables/BTableGrid.h"

#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/RulingCandidates.h"
#include "engine/page/model/CEDOCPath.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <unordered_set>

namespace {

// Shared edges count as touching, so lines that only meet at a corner of a box still belong
// together.
bool Touches(const CEDOCRect& a, const CEDOCRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

// Enlarges `rect` to take in both; with y growing upwards the top takes the maximum and the bottom
// the minimum.
void Grow(CEDOCRect& rect, const CEDOCRect& other)
{
    rect.left = std::min(rect.left, other.left);
    rect.right = std::max(rect.right, other.right);
    rect.top = std::max(rect.top, other.top);
    rect.bottom = std::min(rect.bottom, other.bottom);
}

// Under this height a filled shape is a rule, at or above it an area.
constexpr float kRuleHeight = 3.0f;

// A stroke is judged by its direction and any other shape by its height alone, so a short filled
// box counts as a rule even if it is narrow.
bool IsFlatRule(const CEDOCPath& path)
{
    return path.kind == CEDOCPath::kStraightLine ? path.IsHorizontalLine() != 0 : path.Height() < kRuleHeight;
}

// A fill that stands wholly under a rule drawn under the table's text holds no text of the
// table: it is a drawing below the table, not rows of it.
bool FillsBelowClosingRule(const CEDOCPath& path, const std::vector<CEDOCPath*>& candidates, float textBottom,
                           float left, float right)
{
    if (path.kind == CEDOCPath::kStraightLine || path.Height() < kRuleHeight || path.top >= textBottom)
        return false;
    // With the text ending at 100, a rule from 95 to 96 and a fill from 60 to 90, the rule lies
    // between the two and the fill is left out, provided the rule overlaps the table's width.
    return std::any_of(candidates.begin(), candidates.end(), [&](const CEDOCPath* rule) {
        return rule != &path && IsFlatRule(*rule) && rule->top <= textBottom && rule->bottom >= path.top &&
               rule->left < right && rule->right > left;
    });
}

template <class T>
T* At(const CEDOCObList& list, ListPosition position)
{
    return position ? static_cast<T*>(list.GetAtValue(position)) : nullptr;
}

// Works on its own copy of the position, so the caller's stays valid for inserting or comparing.
ListPosition After(const CEDOCObList& list, ListPosition position)
{
    list.GetNext(position);
    return position;
}

// Gives -1 for an object that is not in the list, which ApplyRulingRect tests before it uses the
// index.
int IndexIn(const CEDOCObList& list, const CEDOCObject* object)
{
    int index = 0;
    for (ListPosition p = list.GetHeadPosition(); p; ++index)
        if (list.GetNextValue(p) == object)
            return index;
    return -1;
}

BCell* CellUnderColumn(const BRow* row, const BColumn* column)
{
    for (BCell* c : CellsOfRow(row))
        if (c->GetColumn() == column)
            return c;
    return nullptr;
}

BCell* CellOfRow(const BColumn* column, const BRow* row)
{
    for (BCell* c : CellsOfColumn(column))
        if (c->GetRow() == row)
            return c;
    return nullptr;
}

// Empties the object lists of a whole merged area, row by row downwards and from `top` to both
// sides. It follows the merge links, so it has to run before they are cut, and the callers collect
// the objects beforehand to hand them out again.
void EmptyChain(BCell* top)
{
    for (BCell* v = top; v; v = v->mergedBelow) {
        for (BCell* h = v; h; h = h->mergedLeft)
            h->objects.RemoveAll();
        for (BCell* h = v->mergedRight; h; h = h->mergedRight)
            h->objects.RemoveAll();
    }
}

// A drawn check box: four short lines forming a small square, all within `limit`.
bool IsShortLine(const CEDOCPath* path, float limit)
{
    return (path->IsVerticalLine() && path->Height() <= limit) || (path->IsHorizontalLine() && path->Width() <= limit);
}

bool TooBig(const CEDOCRect& rect, float limit)
{
    return rect.Width() > limit || rect.Height() > limit;
}

// A side counts when a line longer than three quarters of it lies within its own line width of the
// edge. For a box 8 points high an upright must be longer than 6. All four sides are needed, so a
// corner or a cross is not taken for a box.
bool HasFourSides(const CEDOCRect& box, const std::vector<CEDOCPath*>& candidates)
{
    bool left = false, right = false, top = false, bottom = false;
    for (const CEDOCPath* e : candidates) {
        if (!box.Contains(*e))
            continue;
        const float width = std::fabs(e->lineWidth);
        if (e->IsVerticalLine() && e->Height() > 0.75f * box.Height()) {
            left = left || std::fabs(e->x1 - box.left) <= width;
            right = right || std::fabs(e->x1 - box.right) <= width;
        } else if (e->IsHorizontalLine() && e->Width() > 0.75f * box.Width()) {
            top = top || std::fabs(e->y1 - box.top) <= width;
            bottom = bottom || std::fabs(e->y1 - box.bottom) <= width;
        }
    }
    return left && right && top && bottom;
}

// Takes small drawn squares out of the candidates, with whatever touches them, so that they do not
// cut the grid. A box grows from a pair of short lines; if it touches something that makes it
// exceed `limit`, such as a long table rule, that pair is given up and the next partner is tried.
void SetAsideCheckBoxes(std::vector<CEDOCPath*>& candidates, float limit)
{
    for (size_t i = 0; i < candidates.size(); ++i) {
        CEDOCPath* v = candidates[i];
        if (!IsShortLine(v, limit))
            continue;
        CEDOCRect box = *v;
        bool fixed = false;
        for (size_t j = i + 1; j < candidates.size() && !fixed; ++j) {
            if (!IsShortLine(candidates[j], limit))
                continue;
            // The previous partner may have enlarged the box, so each trial starts again from the
            // first line.
            box = *v;
            Grow(box, *candidates[j]);
            if (TooBig(box, limit))
                continue;
            fixed = true;
            for (size_t k = i + 1; k < candidates.size() && fixed; ++k)
                if (k != j && Touches(box, *candidates[k])) {
                    Grow(box, *candidates[k]);
                    fixed = !TooBig(box, limit);
                }
        }
        if (!fixed || !HasFourSides(box, candidates))
            continue;
        std::vector<CEDOCPath*> kept(candidates.begin(), candidates.begin() + static_cast<long>(i));
        for (size_t k = i + 1; k < candidates.size(); ++k)
            if (!Touches(box, *candidates[k]))
                kept.push_back(candidates[k]);
        candidates.swap(kept);
        // The list has shrunk and a new candidate now stands at this index. At index 0 the
        // unsigned value wraps round and the loop's increment brings it back to 0.
        --i;
    }
}

// What decides whether a ruling reaches the table.
struct Reach {
    CEDOCRect bounds;
    float headTop = 0, tailBottom = 0, tableLeft = 0, tableRight = 0;
    // Exact comparison is wanted: the question is whether an edge has moved at all since the
    // failure, not whether it is close to where it was.
    bool operator==(const Reach& other) const
    {
        return bounds.IsEqual(other.bounds) && headTop == other.headTop && tailBottom == other.tailBottom &&
               tableLeft == other.tableLeft && tableRight == other.tableRight;
    }
};

// A grid of more cells than this takes no further rulings, nor does a table once its
// attempts have walked this many rows, columns and cells in all. Ruled pages of the real world
// reach a tenth of a million cells (a poster's grid, every rule and its text edges); a page of
// thousands of strokes beside a table would go on to millions, over a kilobyte each.
constexpr int64_t kMaxRulingGridCells = 200000;
constexpr int64_t kMaxRulingWork = 100000000;

// A path that ApplyRuling can use at all, whatever the table: a horizontal or vertical line,
// or a filled box, at least 3 points long.
bool IsUsableRuling(const CEDOCPath& path)
{
    // These tests repeat those of ApplyRuling and ApplyRulingRect and have to change together with
    // them. A stricter test here would drop rulings that could be applied; a looser one would
    // queue some that fail on every try.
    if (path.kind == CEDOCPath::kStraightLine) {
        if (!path.IsHorizontalLine() && !path.IsVerticalLine())
            return false;
    } else if (path.kind == CEDOCPath::kRectangle || path.kind == CEDOCPath::kFilledBox) {
        if (!(path.paintFlags & (CEDOCPath::kFillEvenOdd | CEDOCPath::kFillNonZero)))
            return false;
    } else {
        return false;
    }
    const CEDOCRect rect = path;
    return !rect.IsEmpty() && std::max(rect.Width(), rect.Height()) >= 3.0f;
}

} // namespace

// Moves `x` to the nearer side of the first object of the row that spans it, or leaves it alone if
// none does. With a phrase from 100 to 180, 102 becomes 100, while 140, exactly in the middle,
// goes to 180.
float SnapToPhraseEdge(const BRow* row, float x)
{
    CEDOCObList objects;
    row->ListObjects(objects);
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const auto* object = static_cast<const CEDOCConstruct*>(objects.GetNextValue(p));
        if (object->left <= x && object->right >= x)
            return x - object->left < object->right - x ? object->left : object->right;
    }
    return x;
}

// Takes the closest snapped value within `tolerance`. A row in which no phrase spans `x` returns
// it unchanged at distance 0, which beats any other, so `x` moves only if it lies within a phrase
// in all the rows given.
float SnapToRowsPhraseEdge(const std::vector<BRow*>& rows, float x, float tolerance)
{
    float best = x, distance = 0;
    bool found = false;
    for (const BRow* row : rows) {
        const float snapped = SnapToPhraseEdge(row, x);
        const float d = std::fabs(snapped - x);
        if (d <= tolerance && (!found || d < distance)) {
            best = snapped;
            distance = d;
            found = true;
        }
    }
    return best;
}

// Applies the rulings that fit the table, then removes them from `paths` and deletes them, so the
// caller must not keep pointers to them. False means the table had no columns or rows; true does
// not promise that any ruling was applied. The order of `paths` changes as well.
bool BTableGrid::BuildFromRulings(CEDOCObList& paths, const CEDOCRect& region)
{
    SortById(paths);
    if (table->columns.IsEmpty() || table->rows.IsEmpty())
        return false;
    table->gridBuilt = 1;
    const auto* firstRow = static_cast<const BRow*>(table->rows.GetHead());
    const auto* lastRow = static_cast<const BRow*>(table->rows.GetTail());
    CEDOCRect bounds(static_cast<const BColumn*>(table->columns.GetHead())->GetLeft(), firstRow->GetTop(),
                     static_cast<const BColumn*>(table->columns.GetTail())->GetRight(), lastRow->GetBottom());
    // A mark of 1 later means that a path was applied and is to be deleted, so marks left from
    // earlier work must go first.
    for (ListPosition p = paths.GetHeadPosition(); p;)
        static_cast<CEDOCConstruct*>(paths.GetNextValue(p))->mark = 0;

    CEDOCObList collected;
    CollectRulingCandidates(paths, collected, region, bounds);
    std::vector<CEDOCPath*> found;
    for (ListPosition p = collected.GetHeadPosition(); p;)
        found.push_back(static_cast<CEDOCPath*>(collected.GetNextValue(p)));
    // The size limit follows the table's text: with a charWidth of 4, boxes up to 10 points are
    // set aside.
    SetAsideCheckBoxes(found, 2.5f * table->charWidth);

    // Rules may lie under the table by up to half the distance to the region's bottom. With the
    // table ending at 100 and the region at 60 that is 20 points; the allowance is never less than
    // 1.
    const float tolerance = std::max(1.0f, (bounds.bottom - region.bottom) / 2);
    // The rows are the text's before any rule is applied.
    const float textBottom = lastRow->GetBottom();
    // What the reach test reads: a ruling that failed it gives the same answer until one of
    // these moves, and is passed over until then.
    auto reachNow = [&] {
        return Reach{bounds,
                     static_cast<const BRow*>(table->rows.GetHead())->GetTop(),
                     static_cast<const BRow*>(table->rows.GetTail())->GetBottom(),
                     table->GetLeft(),
                     table->GetRight()};
    };
    // `failedAt` has a meaning only when `outOfReach` is set. A ruling that reached the table but
    // was refused by ApplyRuling carries no such note and is tried again after the next success.
    struct Candidate {
        CEDOCPath* path;
        bool outOfReach;
        Reach failedAt;
    };
    std::deque<Candidate> candidates;
    for (CEDOCPath* path : found)
        if (IsUsableRuling(*path))   // the others never apply
            candidates.push_back({path, false, {}});
    std::vector<Candidate> rejected;
    Reach reach = reachNow();
    // Each attempt walks the whole grid, and a page of thousands of strokes beside a table
    // would split it into a grid of millions of cells: the work one table takes is bounded.
    int64_t work = 0;
    // The loop ends because refused rulings return to the queue only after another was applied,
    // and an applied one never comes back. The order matters little to the result this way: a
    // ruling refused early gets its chance once others have changed the grid.
    while (!candidates.empty()) {
        Candidate candidate = candidates.front();
        candidates.pop_front();
        // Nothing the reach test reads has changed since this ruling failed it, so it goes back
        // without a new test.
        if (candidate.outOfReach && candidate.failedAt == reach) {
            rejected.push_back(candidate);
            continue;
        }
        CEDOCPath* path = candidate.path;
        // A filled shape has no end points of its own: its box tells whether it stands or lies.
        const bool line = path->kind == CEDOCPath::kStraightLine;
        const float dx = line ? std::fabs(path->x2 - path->x1) : path->right - path->left;
        const float dy = line ? std::fabs(path->y2 - path->y1) : path->top - path->bottom;
        bool applies;
        if (dy > dx) {
            // An upright ruling may stand up to 1 point outside the bounds sideways, but it has to
            // overlap the rows in height.
            applies = path->right >= bounds.left - 1.0f && path->left <= bounds.right + 1.0f &&
                      path->top > reach.tailBottom && path->bottom < reach.headTop;
        } else if (dy == dx) {
            // A filled shape as high as wide reaches the table as a flat rule does, no higher
            // than its top, beside it: a chart's bars over the table would cut it into the
            // bars' columns.
            applies = path->kind == CEDOCPath::kStraightLine ||
                      (path->top >= bounds.bottom - tolerance && path->bottom <= bounds.top + 1.0f &&
                       path->right >= bounds.left - 1.0f && path->left <= bounds.right + 1.0f);
        } else {
            // A flat ruling may lie 1 point above the bounds or `tolerance` below them, but it has
            // to overlap the table's width.
            applies = path->top >= bounds.bottom - tolerance && path->bottom <= bounds.top + 1.0f &&
                      path->left < reach.tableRight && path->right > reach.tableLeft;
        }
        // `found` still holds the rulings already applied, so a closing rule keeps its effect
        // after it has become part of the grid. This is also why applied paths are deleted only
        // after the loop.
        applies = applies && !FillsBelowClosingRule(*path, found, textBottom, reach.tableLeft, reach.tableRight);
        if (!applies) {
            rejected.push_back({path, true, reach});
            continue;
        }
        const int64_t rows = table->rows.GetCount(), columns = table->columns.GetCount();
        // An attempt is charged before it is made, so refused rulings use up the limit too. In a
        // grid of 100 rows and 30 columns an attempt costs 130, and a success 3000 more.
        work += rows + columns;
        // Stopping here keeps the grid built so far. The rulings still waiting carry no mark and
        // stay in `paths` as ordinary drawings.
        if (rows * columns > kMaxRulingGridCells || work > kMaxRulingWork)
            break;
        const bool applied = ApplyRuling(path);
        // The reach is read again even after a refusal, because the attempt may already have
        // inserted boundaries or moved the table's outer edges.
        reach = reachNow();
        if (applied) {
            // An applied ruling has walked every cell.
            work += rows * columns;
            path->mark = 1;
            // The bounds grow with each applied ruling, so a rule that only adjoins this one can
            // come within reach next. That is why the refused ones are queued again.
            Grow(bounds, *path);
            reach = reachNow();
            candidates.insert(candidates.end(), rejected.begin(), rejected.end());
            rejected.clear();
        } else {
            rejected.push_back({path, false, {}});
        }
    }

    // `p` has moved on before the element is removed, and `at` keeps the place to remove.
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        const ListPosition at = p;
        auto* object = static_cast<CEDOCConstruct*>(paths.GetNextValue(p));
        if (object->mark == 1) {
            paths.RemoveAt(at);
            delete object;
            continue;
        }
        if (object->GetType() != CEDOCPath::kType)
            continue;
        // An applied ruling can be a part of a compound path. Only that part is deleted, and the
        // path around it stays with its other parts.
        if (CEDOCObList* parts = static_cast<CEDOCPath*>(object)->subPaths)
            for (ListPosition q = parts->GetHeadPosition(); q;) {
                const ListPosition partAt = q;
                auto* part = static_cast<CEDOCConstruct*>(parts->GetNextValue(q));
                if (part->mark == 1) {
                    parts->RemoveAt(partAt);
                    delete part;
                }
            }
    }
    return true;
}

// Accepts horizontal or vertical strokes and filled boxes, and picks the colour that is seen: the
// stroke's for a line, the fill's for a box.
bool BTableGrid::ApplyRuling(CEDOCPath* path)
{
    if (!path)
        return false;
    int colour;
    if (path->kind == CEDOCPath::kStraightLine) {
        if (!path->IsHorizontalLine() && !path->IsVerticalLine())
            return false;
        colour = static_cast<int>(path->strokeColor);
    } else if (path->kind == CEDOCPath::kRectangle || path->kind == CEDOCPath::kFilledBox) {
        if (!(path->paintFlags & (CEDOCPath::kFillEvenOdd | CEDOCPath::kFillNonZero)))
            return false;
        colour = static_cast<int>(path->fillColor);
    } else {
        return false;
    }
    // A paint colour equal to the "no colour" value would make the cells look unshaded, so it is
    // replaced by 0.
    if (colour == BCell::kNoColour)
        colour = 0;
    const CEDOCRect rect = *path;
    // Only horizontal lines may have their ends moved to the text, by a tenth of their width but
    // at most 1 point: a line of 6 points gets 0.6, one of 10 or more gets 1. Zero turns the
    // snapping off in InsertColumnBoundaries.
    const float tolerance = path->IsHorizontalLine() ? std::min(1.0f, 0.1f * rect.Width()) : 0.0f;
    return ApplyRulingRect(rect, colour, tolerance);
}

// Makes the rectangle a block of whole rows and columns, frees its four edges from merged cells
// and shades it. A false result does not undo anything: boundaries already inserted and merges
// already cut remain in the table.
bool BTableGrid::ApplyRulingRect(const CEDOCRect& rect, int colour, float tolerance)
{
    if (rect.IsEmpty() || std::max(rect.Width(), rect.Height()) < 3.0f)
        return false;
    BColumn *before = nullptr, *first = nullptr, *last = nullptr, *after = nullptr;
    BRow *above = nullptr, *top = nullptr, *bottom = nullptr, *below = nullptr;
    if (!InsertColumnBoundaries(rect, tolerance, before, first, last, after) ||
        !InsertRowBoundaries(rect, above, top, bottom, below) || !first || !last || !top || !bottom)
        return false;
    // The numbers 0 to 3 stand for left, right, top and bottom, as they do in the split methods
    // and in the constructors that add a row or column at the table's edge.
    const std::function<bool()> cuts[4] = {
        [&] { return SplitHorizontalMerges(first, top, bottom, 0); },
        [&] { return SplitHorizontalMerges(last, top, bottom, 1); },
        [&] { return SplitVerticalMerges(top, first, last, 2); },
        [&] { return SplitVerticalMerges(bottom, first, last, 3); },
    };
    bool done[4] = {false, false, false, false};
    // A cut that is refused can succeed once another has divided the area and shared out its
    // content, so the open ones are tried again while at least one more gets done. With four cuts
    // that takes five rounds at most.
    for (bool progress = true; progress;) {
        progress = false;
        for (int i = 0; i < 4; ++i)
            if (!done[i] && cuts[i]())
                done[i] = progress = true;
    }
    if (!(done[0] && done[1] && done[2] && done[3]))
        return false;
    // The indices are taken after both insertions, since new columns shift the ones behind them.
    const int firstColumn = IndexIn(table->columns, first), lastColumn = IndexIn(table->columns, last);
    // The columns from the first to the last inside, looked up per cell without a walk.
    std::unordered_set<const BColumn*> covered;
    if (firstColumn >= 0 && lastColumn >= firstColumn) {
        int index = 0;
        for (ListPosition p = table->columns.GetHeadPosition(); p && index <= lastColumn; ++index) {
            const auto* column = static_cast<const BColumn*>(table->columns.GetNextValue(p));
            if (index >= firstColumn)
                covered.insert(column);
        }
    }
    bool inside = false;
    for (ListPosition p = table->rows.GetHeadPosition(); p;) {
        auto* row = static_cast<BRow*>(table->rows.GetNextValue(p));
        inside = inside || row == top;
        if (!inside)
            continue;
        // Cells hidden inside a merged area are shaded like the others, so the colour stays right
        // if the area is split later.
        for (BCell* c : CellsOfRow(row))
            if (covered.count(c->GetColumn()))
                c->shading = colour;
        if (row == bottom)
            break;
    }
    return true;
}

// Makes the left and right sides of `rect` column edges and returns the columns between them as
// `first` to `last`, with the neighbours in `before` and `after`, null where there is none.
// Depending on where a side falls, it moves edges in a gap, splits a column, or widens or extends
// the table.
bool BTableGrid::InsertColumnBoundaries(const CEDOCRect& rect, float tolerance, BColumn*& before, BColumn*& first,
                                        BColumn*& last, BColumn*& after)
{
    before = first = last = after = nullptr;
    CEDOCObList& columns = table->columns;
    if (columns.IsEmpty())
        return false;
    float l = rect.left, r = rect.right;
    if (tolerance > 0 && !table->rows.IsEmpty()) {
        // A rule drawn to the text's edge ends where the phrases of the rows beside it end.
        const float middle = (rect.top + rect.bottom) / 2;
        std::vector<BRow*> rows;
        for (ListPosition p = table->rows.GetHeadPosition(); p;) {
            const ListPosition at = p;
            auto* row = static_cast<BRow*>(table->rows.GetNextValue(p));
            // Only a row that the rule overlaps in height is used, and the search stops at the
            // first one.
            if (row->GetTop() <= rect.bottom || row->GetBottom() >= rect.top)
                continue;
            rows.push_back(row);
            const float content = (row->GetContentBottom(false) + row->GetContentTop(false)) / 2;
            ListPosition beside = at;
            // A rule level with or above the middle of the row's content separates it from the row
            // above; a lower one separates it from the row below. Both rows beside the rule then
            // decide the snapping, and at the table's end there is just one.
            if (content <= middle)
                table->rows.GetPrev(beside);
            else
                table->rows.GetNext(beside);
            if (beside)
                rows.push_back(At<BRow>(table->rows, beside));
            break;
        }
        // The rule overlaps no row, so if it lies above or below the table, the row at that end is
        // the one beside it.
        if (rows.empty()) {
            auto* head = static_cast<BRow*>(table->rows.GetHead());
            auto* tail = static_cast<BRow*>(table->rows.GetTail());
            if (middle >= head->GetTop())
                rows.push_back(head);
            else if (middle <= tail->GetBottom())
                rows.push_back(tail);
        }
        l = SnapToRowsPhraseEdge(rows, l, tolerance);
        r = SnapToRowsPhraseEdge(rows, r, tolerance);
    }

    auto* head = static_cast<BColumn*>(columns.GetHead());
    if (head->GetLeft() > l) {
        // Widening a shaded column would spread its colour over space that was not painted, so it
        // gets a new column beside it. An unshaded one is simply widened.
        if (head->HasShading()) {
            auto* column = new BColumn(*head, 0, head->GetLeft() - l);
            columns.AddHead(column);
            first = column;
        } else {
            head->SetLeft(l);
        }
    }
    BColumn* previous = nullptr;
    for (ListPosition p = columns.GetHeadPosition(); p;) {
        BColumn* column = At<BColumn>(columns, p);
        if (!first) {
            // The left side falls in the gap before this column or on its edge, and both columns
            // are drawn to it: with a gap from 100 to 110 and a side at 105, one ends and the
            // other starts at 105. The same column is then tested for the right side.
            if (column->GetLeft() >= l) {
                if (previous)
                    previous->SetRight(l);
                column->SetLeft(l);
                before = previous;
                first = column;
            } else if (column->GetRight() > l) {
                // The side cuts through the column. The walk goes on with the new right half,
                // because the right side of `rect` may fall inside that half too.
                BColumn* split = column->SplitAt(l, true);
                p = columns.InsertAfter(p, split);
                before = previous = column;
                first = split;
                continue;
            } else {
                previous = column;
                p = After(columns, p);
                continue;
            }
        }
        // The rectangle ended before this column, so the edge between it and the previous one
        // moves to `r`. `first` is excepted, as it has to lie inside the rectangle.
        if (column != first && column->GetLeft() >= r) {
            previous->SetRight(r);
            column->SetLeft(r);
            last = previous;
            after = column;
            return true;
        }
        if (column->GetRight() > r) {
            BColumn* split = column->SplitAt(r, true);
            columns.InsertAfter(p, split);
            last = column;
            after = split;
            return true;
        }
        previous = column;
        p = After(columns, p);
    }
    // The rectangle reaches past the last column. If it also starts past it, an unshaded last
    // column is widened only up to `l`: ending at 300, with a rectangle from 320 to 330, it grows
    // to 320 and a new column from 320 to 330 becomes both `first` and `last`.
    auto* tail = static_cast<BColumn*>(columns.GetTail());
    if (tail->GetRight() < r && !tail->HasShading())
        tail->SetRight(first ? r : l);
    if (!first) {
        // A shaded last column was not widened, so an extra column fills the space up to the
        // rectangle.
        if (tail->GetRight() < l) {
            auto* column = new BColumn(*tail, 1, l - tail->GetRight());
            columns.AddTail(column);
            tail = column;
        }
        before = tail;
    }
    if (tail->GetRight() < r) {
        auto* column = new BColumn(*tail, 1, r - tail->GetRight());
        columns.AddTail(column);
        tail = column;
    }
    last = tail;
    if (!first)
        first = tail;
    return true;
}

namespace {

// The top and bottom of the text a row's own cells hold, whether some of it lies wholly left or
// right of `rule` and whether some wholly over it; false when the cells hold none.
bool RowTextExtent(const BRow& row, const CEDOCRect& rule, float& top, float& bottom, bool& beside, bool& over)
{
    bool any = false;
    beside = over = false;
    for (const BCell* cell : CellsOfRow(&row))
        for (ListPosition p = cell->objects.GetHeadPosition(); p;) {
            const CEDOCConstruct* object = AsConstruct(cell->objects.GetNextValue(p));
            if (!object)
                continue;
            top = any ? std::max(top, object->top) : object->top;
            bottom = any ? std::min(bottom, object->bottom) : object->bottom;
            beside = beside || object->right <= rule.left || object->left >= rule.right;
            over = over || (object->left >= rule.left && object->right <= rule.right);
            any = true;
        }
    return any;
}

// Whether `rule`, in the gap between the text of `upper` and of `lower`, is a line drawn under
// part of the row above only (a form field's line under its value, its label left bare), and
// so closes `upper`; a rule nearer the text below (one over a total) opens `lower`, and one
// across the whole row is the table's own, left to the rules' own handling.
bool UnderlinesRowAbove(const BRow& upper, const BRow& lower, const CEDOCRect& rule)
{
    float upperTop, upperBottom, lowerTop, lowerBottom;
    bool beside, over, belowBeside, belowOver;
    if (!RowTextExtent(upper, rule, upperTop, upperBottom, beside, over) ||
        !RowTextExtent(lower, rule, lowerTop, lowerBottom, belowBeside, belowOver) || !beside || !over)
        return false;
    // Lines' boxes take in their descenders, where underlines sit: a rule over the lower part
    // of the text above still underlines it, one higher up strikes it through.
    const float middle = (rule.top + rule.bottom) / 2;
    // With the upper text from 100 to 110 and the lower text's top at 80, the rule's middle has to
    // lie above 90, nearer the upper text, and no higher than 103, which is 0.3 of that text's
    // height.
    return lowerTop <= rule.bottom && middle <= upperBottom + 0.3f * (upperTop - upperBottom) &&
           middle - lowerTop > upperBottom - middle;
}

} // namespace

// Does for the rows what InsertColumnBoundaries does for the columns, from the top down and so
// with falling y. It never snaps to text, and outside the table it adds new rows instead of
// stretching the end rows.
bool BTableGrid::InsertRowBoundaries(const CEDOCRect& rect, BRow*& above, BRow*& first, BRow*& last, BRow*& below)
{
    above = first = last = below = nullptr;
    CEDOCObList& rows = table->rows;
    if (rows.IsEmpty())
        return false;
    const float t = rect.top, b = rect.bottom;
    auto* head = static_cast<BRow*>(rows.GetHead());
    // A rectangle that starts above the table gets a new first row from its top down to the old
    // one, and the walk below starts at that row.
    if (head->GetTop() < t) {
        auto* row = new BRow(*head, 2, t - head->GetTop());
        rows.AddHead(row);
        first = row;
    } else if (head->GetTop() == t) {
        first = head;
    }
    BRow* previous = nullptr;
    for (ListPosition p = rows.GetHeadPosition(); p;) {
        BRow* row = At<BRow>(rows, p);
        if (!first) {
            // The top side falls in the gap above this row, so both rows are drawn to it. A first
            // row that starts at or below `t` was dealt with before the loop, so there is a row
            // above.
            if (row->GetTop() <= t) {
                if (previous)
                    previous->SetBottom(t);
                row->SetTop(t);
                above = previous;
                first = row;
            } else if (row->GetBottom() < t && previous && UnderlinesRowAbove(*previous, *row, rect)) {
                // The rule is the edge between the two rows, not a cut through this one.
                previous->SetBottom(t);
                row->SetTop(t);
                above = previous;
                first = row;
            } else if (row->GetBottom() < t) {
                // The walk continues with the lower half, which may still contain the rectangle's
                // bottom side.
                BRow* split = row->SplitAt(t);
                p = rows.InsertAfter(p, split);
                above = previous = row;
                first = split;
                continue;
            } else {
                previous = row;
                p = After(rows, p);
                continue;
            }
        }
        // The bottom side lies at or above this row's top, so the rectangle ended with the
        // previous row and the edge between the two moves to `b`.
        if (row != first && row->GetTop() <= b) {
            previous->SetBottom(b);
            row->SetTop(b);
            last = previous;
            below = row;
            return true;
        }
        // The bottom side cuts through this row: the upper half belongs to the rectangle and the
        // lower one is the row below it.
        if (row->GetBottom() < b) {
            BRow* split = row->SplitAt(b);
            rows.InsertAfter(p, split);
            last = row;
            below = split;
            return true;
        }
        previous = row;
        p = After(rows, p);
    }
    auto* tail = static_cast<BRow*>(rows.GetTail());
    // The rectangle lies wholly under the table. With the last row ending at 100 and a rule from
    // 91 down to 90, a filler row from 100 to 91 is added first, then the rule's own row from 91
    // to 90.
    if (!first) {
        if (tail->GetBottom() > t) {
            auto* row = new BRow(*tail, 3, tail->GetBottom() - t);
            rows.AddTail(row);
            tail = row;
        }
        above = tail;
    }
    if (tail->GetBottom() > b) {
        auto* row = new BRow(*tail, 3, tail->GetBottom() - b);
        rows.AddTail(row);
        tail = row;
    }
    last = tail;
    if (!first)
        first = tail;
    return true;
}

// Cuts the areas that cross the top edge (kind 2) or bottom edge (kind 3) of `row` between the two
// columns. On a refusal the areas to the left of the refused one stay cut; a later try passes over
// them, as they no longer cross the edge.
bool BTableGrid::SplitVerticalMerges(BRow* row, BColumn* first, BColumn* last, int kind)
{
    if ((kind != 2 && kind != 3) || !row)
        return false;
    const float y = kind == 2 ? row->GetTop() : row->GetBottom();
    const std::vector<BCell*> cells = CellsOfRow(row);
    BCell* start = CellUnderColumn(row, first);
    BCell* end = CellUnderColumn(row, last);
    if (!start || !end)
        return false;
    // The area over the first column may begin further left, and it is handled from its leftmost
    // cell.
    start = start->GetLeftPartner();
    auto from = std::find(cells.begin(), cells.end(), start);
    auto to = std::find(cells.begin(), cells.end(), end);
    if (from == cells.end() || to == cells.end())
        return false;
    CEDOCObList objects;
    for (auto it = from; it <= to; ++it) {
        BCell* q = *it;
        if (q->mergedLeft || !(kind == 2 ? q->mergedAbove : q->mergedBelow))
            continue;
        q->CollectMergedObjects(objects, true, true, true, true);
        std::vector<CEDOCObject*> up, down;
        for (ListPosition p = objects.GetHeadPosition(); p;) {
            auto* object = static_cast<CEDOCConstruct*>(objects.GetNextValue(p));
            // An object goes up if the cut passes below it or through its lowest 30 percent, and
            // down in the mirrored case. For one from 100 to 110, a cut under 103 sends it up and
            // one over 107 sends it down; at 105 it would be cut in two, so the split is refused
            // before this area is touched.
            if (y < 0.7f * object->bottom + 0.3f * object->top)
                up.push_back(object);
            else if (y > 0.3f * object->bottom + 0.7f * object->top)
                down.push_back(object);
            else
                return false;
        }
        BCell* upper = kind == 2 ? q->mergedAbove : q;
        BCell* lower = kind == 2 ? q : q->mergedBelow;
        // The order matters: the lists are emptied while the links still show the whole area, then
        // the links are cut, and only then does GetTopPartner stop at the top of the upper part.
        EmptyChain(q->GetTopPartner());
        for (BCell *a = upper, *b = lower; a && b; a = a->mergedRight, b = b->mergedRight)
            a->mergedBelow = b->mergedAbove = nullptr;
        BCell* upRoot = upper->GetTopPartner();
        for (CEDOCObject* object : up)
            upRoot->objects.AddTail(object);
        // After the cut `lower` is itself the top of its part, so it holds the content directly.
        for (CEDOCObject* object : down)
            lower->objects.AddTail(object);
    }
    return true;
}

// The counterpart of SplitVerticalMerges for areas that cross the left edge (side 0) or right edge
// (side 1) of `column` between the two rows. Here too a refusal leaves the areas above it cut, and
// they are passed over on the next try.
bool BTableGrid::SplitHorizontalMerges(BColumn* column, BRow* first, BRow* last, int side)
{
    if ((side != 0 && side != 1) || !column)
        return false;
    const float x = side == 0 ? column->GetLeft() : column->GetRight();
    const std::vector<BCell*> cells = CellsOfColumn(column);
    BCell* start = CellOfRow(column, first);
    BCell* end = CellOfRow(column, last);
    if (!start || !end)
        return false;
    start = start->GetTopPartner();
    auto from = std::find(cells.begin(), cells.end(), start);
    auto to = std::find(cells.begin(), cells.end(), end);
    if (from == cells.end() || to == cells.end())
        return false;
    CEDOCObList objects;
    for (auto it = from; it <= to; ++it) {
        BCell* q = *it;
        // Lower cells of an area are skipped, because it is cut in one go from its top cell down.
        if (q->mergedAbove || !(side == 0 ? q->mergedLeft : q->mergedRight))
            continue;
        q->CollectMergedObjects(objects, true, true, true, true);
        std::vector<CEDOCObject*> toLeft, toRight;
        for (ListPosition p = objects.GetHeadPosition(); p;) {
            auto* object = static_cast<CEDOCConstruct*>(objects.GetNextValue(p));
            // The outer quarters of an object may be crossed. For one from 100 to 140, a cut
            // beyond 130 puts it on the left and one before 110 on the right; anything between
            // refuses the split.
            if (x > 0.75f * object->right + 0.25f * object->left)
                toLeft.push_back(object);
            else if (x < 0.25f * object->right + 0.75f * object->left)
                toRight.push_back(object);
            else
                return false;
        }
        EmptyChain(q);
        // The holders of the two parts are found while the links still exist: the leftmost cell of
        // the left part and the first cell of the right part.
        BCell* leftPart = (side == 0 ? q->mergedLeft : q)->GetLeftPartner();
        BCell* rightPart = side == 0 ? q : q->mergedRight;
        for (BCell* v = q; v; v = v->mergedBelow) {
            if (side == 0 && v->mergedLeft) {
                v->mergedLeft->mergedRight = nullptr;
                v->mergedLeft = nullptr;
            } else if (side == 1 && v->mergedRight) {
                v->mergedRight->mergedLeft = nullptr;
                v->mergedRight = nullptr;
            }
        }
        for (CEDOCObject* object : toLeft)
            leftPart->objects.AddTail(object);
        for (CEDOCObject* object : toRight)
            rightPart->objects.AddTail(object);
    }
    return true;
}

// Cuts this column at `x` and returns the right-hand part, which the caller has to insert into the
// table's column list; the new cells are already in their rows. With `share` each cell's content
// decides whether the halves stay merged, otherwise they all do.
BColumn* BColumn::SplitAt(float x, bool share)
{
    auto* added = new BColumn();
    BCell* previousNew = nullptr;
    CEDOCObList content;
    for (BCell* r : CellsOfColumn(this)) {
        auto* n = new BCell();
        n->shading = r->shading;
        n->topBorderColour = r->topBorderColour;
        n->bottomBorderColour = r->bottomBorderColour;
        n->leftBorderColour = r->leftBorderColour;
        n->rightBorderColour = r->rightBorderColour;
        // The cut itself carries no border: the new cell drops the left one and the old cell the
        // right one, while the outer borders stay with the halves they belong to.
        n->borders = r->borders & ~BCell::kLeftBorder;
        r->borders &= ~BCell::kRightBorder;
        const BCell* root = r->GetLeftPartner();
        n->leftVotes = root->leftVotes;
        n->rightVotes = root->rightVotes;
        n->centreVotes = root->centreVotes;
        n->SetColumn(added);
        added->cells.AddTail(n);
        if (BRow* row = r->GetRow()) {
            n->SetRow(row);
            row->InsertCellAfter(n, r);
        }
        bool merge = true;
        bool moveAll = false;
        if (share) {
            // Cells of one vertical area have to split alike, so this one follows the cell above
            // it. That cell's decision is already made, which is why the cells must come from top
            // to bottom.
            if (r->mergedAbove) {
                merge = r->mergedAbove->mergedRight != nullptr;
            } else {
                CEDOCObList objects;
                r->CollectObjects(objects, true, true, true);
                const CEDOCConstruct* firstObject = r->FindFirstObject(true, true);
                const CEDOCConstruct* lastObject = r->GetRightmostObject(true, true);
                const int code = root->GetAlignmentCode(false);
                // Empty cells simply fall apart. For a cut at 150, left-aligned content starting
                // at 160 moves to the new cell, and right-aligned content ending at 140 stays in
                // the old one, both unmerged. In the other cases the two halves stay merged around
                // the content.
                if (objects.IsEmpty() || !firstObject || !lastObject)
                    merge = false;
                else if (x <= firstObject->left && code == BCell::kAlignLeft)
                    merge = false, moveAll = true;
                else if (lastObject->right <= x && code == BCell::kAlignRight)
                    merge = false;
            }
        }
        if (moveAll) {
            r->TakeObjects(content, true);
            n->objects.AddTailList(content);
        }
        // The new cell takes over the link to the right before the halves are joined, so a chain
        // A-B becomes A-new-B, or is cut between A and the new cell when they are not to merge.
        if (BCell* right = r->mergedRight) {
            right->mergedLeft = n;
            n->mergedRight = right;
            r->mergedRight = nullptr;
        }
        if (merge)
            LinkHorizontal(r, n);
        // An area that spans rows goes on doing so in the new column.
        if (r->mergedAbove && previousNew)
            LinkVertical(previousNew, n);
        previousNew = n;
    }
    // The new column needs the old right edge, so it is set before this column's own edge moves to
    // the cut.
    added->SetEdges(x, right);
    right = x;
    return added;
}

// Cuts this row at `y` and returns the lower part, which the caller has to insert into the table's
// row list; the new cells are already in their columns. The first loop makes all new cells and the
// second settles merges and content, since it looks at the neighbours' links downwards.
BRow* BRow::SplitAt(float y)
{
    auto* added = new BRow(y, bottom);
    bottom = y;
    const std::vector<BCell*> cells = CellsOfRow(this);
    std::vector<BCell*> news;
    for (BCell* s : cells) {
        auto* n = new BCell();
        n->shading = s->shading;
        n->topBorderColour = s->topBorderColour;
        n->bottomBorderColour = s->bottomBorderColour;
        n->leftBorderColour = s->leftBorderColour;
        n->rightBorderColour = s->rightBorderColour;
        n->borders = s->borders & ~BCell::kTopBorder;
        s->borders &= ~BCell::kBottomBorder;
        n->SetRow(added);
        n->SetColumn(s->GetColumn());
        added->objects.AddTail(n);
        if (s->GetColumn())
            s->GetColumn()->InsertCellAfter(n, s);
        // What was merged below the old cell now hangs from the new one. Whether the old and new
        // cells are joined as well is decided in the second loop.
        if (BCell* below = s->mergedBelow) {
            below->mergedAbove = n;
            n->mergedBelow = below;
            s->mergedBelow = nullptr;
        }
        news.push_back(n);
    }
    // `continueMerge` says that the area being walked crosses the cut, `keepHorizontal` that its
    // new cells stay joined sideways. Both are carried from one cell to the next, so the cells
    // have to be taken from left to right.
    bool continueMerge = false, keepHorizontal = true;
    CEDOCObList content;
    for (size_t i = 0; i < cells.size(); ++i) {
        BCell* s = cells[i];
        BCell* n = news[i];
        BCell* previous = i > 0 ? news[i - 1] : nullptr;
        // If the cells beneath two new neighbours are joined, the new ones must be too, or the
        // area would lose its rectangular shape.
        const bool belowJoined = previous && previous->mergedBelow && n->mergedBelow &&
                                 previous->mergedBelow->mergedRight == n->mergedBelow;
        if (s->mergedLeft && continueMerge) {
            LinkVertical(s, n);
            LinkHorizontal(previous, n);
        } else if ((s->mergedLeft && keepHorizontal) || belowJoined) {
            LinkHorizontal(previous, n);
        } else {
            // For text from 100 to 110, a cut at 112 moves the text to the new row and keeps its
            // sideways merge. A cut at 105 crosses it, so the two halves are merged. At 98 the
            // text stays above and the new cells are left single, as they are for an empty area.
            BCell* t = s->GetTopPartner();
            if (t->IsEmpty(true, true)) {
                continueMerge = keepHorizontal = false;
            } else if (y >= t->GetContentTop(false)) {
                t->TakeObjects(content, true);
                n->objects.AddTailList(content);
                continueMerge = false;
                keepHorizontal = true;
            } else {
                continueMerge = y > t->GetContentBottom(false);
                if (continueMerge)
                    LinkVertical(s, n);
                keepHorizontal = false;
            }
        }
    }
    // Pending leaders go as one group to the part that holds the middle of their extent: for
    // leaders from 100 to 110, a cut at 106 sends them down and one at 104 leaves them here.
    if (!leaders.IsEmpty() && y > (MaxTop(leaders) + MinBottom(leaders)) / 2) {
        added->leaders.AddTailList(leaders);
        leaders.RemoveAll();
    }
    return added;
}
