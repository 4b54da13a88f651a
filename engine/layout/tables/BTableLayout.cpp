// Table construction from the lines of a block and the column layout: one column at first,
// split recursively at the right edges where the rows show real column gaps, then edges,
// alignment and a score.
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/TextTests.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/TableContentTests.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Drops from the candidates the right edges inside a word: an object followed closely on its
// line by another, when neither a number nor a currency sign ends there.
void JoinWords(CEDOCObList& candidates, float charWidth)
{
    // The position moves on before anything is removed, so deleting the current node cannot upset
    // the walk. The right neighbour stays and is tested next, so a run of close words keeps only
    // its last right edge.
    for (ListPosition p = candidates.GetHeadPosition(); p;) {
        ListPosition current = p;
        const CEDOCConstruct* e = AsConstruct(candidates.GetNextValue(p));
        if (!p)
            break;
        const CEDOCConstruct* f = AsConstruct(candidates.GetAtValue(p));
        const CEDOCPhrase* pe = AsPhrase(e);
        // Both must be phrases overlapping on the line, with the follower ending further right.
        // With a character width of 6, a gap under 4.5 joins them. A digit in the left phrase, or
        // a currency sign, keeps its edge, since a table column may well end there.
        if (pe && AsPhrase(f) && ProjectionsOverlap(*e, *f, true, 0.5f) && e->right < f->right &&
            f->left - e->right < 0.75f * charWidth && !ContainsDigit(pe->text) && !IsCurrencyPhrase(e))
            candidates.RemoveAt(current);
    }
}

void SplitRecursivelyFromOneColumn(BTable& table, BColumn* column, CEDOCObList& candidates,
                                   const CEDOCObList* gapObjects, bool spacingHint, int mode)
{
    // The width is measured on the full candidate list, before JoinWords thins it out, and
    // JoinWords needs the result for its gap limit.
    table.MeasureCharWidth(candidates);
    JoinWords(candidates, table.charWidth);
    CEDOCObList sorted;
    // FindBestSplit detects repeated right edges only between neighbours and divides its lists by
    // position, so it depends on this order.
    SortBySide(candidates, sorted, 1);
    // One store of row records serves the whole recursion. Each analysis overwrites it, so nothing
    // in it may be relied on across a recursive call.
    SplitRecords records(static_cast<size_t>(table.rows.GetCount()) + 1);
    ColumnLayoutContext context;
    context.charWidth = table.charWidth;
    context.gapObjects = gapObjects;
    context.spacingHint = spacingHint;
    context.kindHint = table.kindHint;
    context.mode = mode;
    // The line cache and the fact store live in this frame and the context only points at them.
    // That holds because the recursion ends before this function returns.
    SplitRowLines lines(static_cast<size_t>(column->cells.GetCount()));
    context.lines = &lines;
    SplitColumnFacts spareFacts;
    context.spareFacts = &spareFacts;
    table.SplitColumnRecursively(column, table.columns.Find(column), records, sorted, context);
}

} // namespace

// The steps depend on each other: underlines must leave the lines before LayOutColumns copies the
// line objects into cells, and the column edges must be fitted and settled before ComputeScore,
// because the alignment measure compares cell middles with those edges.
BTable::BTable(const CEDOCObList& lines, bool numericTest, const CEDOCObList* gapObjects, bool spacingHint,
               int kindHintValue, int mode)
{
    state = kKindTable;
    ownContent = 1;
    kindHint = kindHintValue;
    BuildRows(lines);
    TakeRowUnderlines(lines);
    LayOutColumns(lines, gapObjects, spacingHint, mode);
    RebuildRowCells();
    for (ListPosition p = columns.GetHeadPosition(); p;)
        static_cast<BColumn*>(columns.GetNextValue(p))->FitEdgesToContent();
    SettleColumnEdges();
    ComputeScore();
    if (numericTest)
        isNumeric = DetectNumericLayout() ? 1 : 0;
}

// Empties the line and refills it through AddObject, sending underlines to the leaders of both the
// row and the line instead. Each object is tested against the complete original list, so an
// underline is recognised even when it comes before the text it belongs to.
void BRow::TakeUnderlines(BHybridLine& line)
{
    CEDOCObList before;
    before.AddTailList(line.objects);
    line.objects.RemoveAll();
    for (ListPosition p = before.GetHeadPosition(); p;) {
        CEDOCObject* object = before.GetNextValue(p);
        if (IsUnderlineOfList(object, before) || IsUnderlineOfList(object, line.objects)) {
            leaders.AddTail(object);
            line.leaders.AddTail(object);
        } else {
            line.AddObject(object);
        }
    }
}

// Rows and lines are paired purely by position, so the rows must stand in the same order as the
// lines. The walk stops at the shorter list.
void BTable::TakeRowUnderlines(const CEDOCObList& lines)
{
    ListPosition l = lines.GetHeadPosition();
    for (ListPosition r = rows.GetHeadPosition(); r && l;) {
        auto* row = static_cast<BRow*>(rows.GetNextValue(r));
        row->TakeUnderlines(*static_cast<BHybridLine*>(lines.GetNextValue(l)));
    }
}

// Starts from a single column with one cell per row and leaves the real structure to the recursive
// split. The cells and the candidate list hold the same object pointers; nothing is cloned.
void BTable::LayOutColumns(const CEDOCObList& lines, const CEDOCObList* gapObjects, bool spacingHint, int mode)
{
    auto* column = new BColumn();
    columns.AddTail(column);
    CEDOCObList candidates;
    ListPosition l = lines.GetHeadPosition();
    for (ListPosition r = rows.GetHeadPosition(); r && l;) {
        auto* row = static_cast<BRow*>(rows.GetNextValue(r));
        const auto* line = static_cast<const BHybridLine*>(lines.GetNextValue(l));
        auto* cell = new BCell();
        column->AddCell(cell);
        cell->SetColumn(column);
        cell->SetRow(row);
        for (ListPosition o = line->objects.GetHeadPosition(); o;) {
            CEDOCObject* object = line->objects.GetNextValue(o);
            const int type = ObjectType(object);
            // Paths and images enter neither the cells nor the candidates, so they cannot widen a
            // column or offer a split edge.
            if (type == kTypePath || type == kTypeImage)
                continue;
            cell->objects.AddTail(object);
            candidates.AddTail(object);
        }
    }
    // The edges must be known before the split, because only right edges strictly between them are
    // tried. With no content both are -1, no candidate passes, and the column stays whole.
    column->FitEdgesToContent();
    SplitRecursivelyFromOneColumn(*this, column, candidates, gapObjects, spacingHint, mode);
}

// Lays out the columns again from the existing rows instead of from lines. The old columns go
// first and their content is then reached through the rows, so deleting a column must leave its
// cells alive.
void BTable::RebuildColumns(const CEDOCObList* gapObjects, bool spacingHint, int mode)
{
    while (!columns.IsEmpty())
        delete columns.RemoveHead();
    auto* column = new BColumn();
    columns.AddTail(column);
    CEDOCObList candidates;
    float left = -1, right = -1;
    for (ListPosition p = rows.GetHeadPosition(); p;) {
        auto* row = static_cast<BRow*>(rows.GetNextValue(p));
        BCell* cell = row->MergeCellsIntoFirst();
        // A row without cells still gets an empty one, which keeps cell r of the column in step
        // with row r of the table.
        if (!cell) {
            cell = new BCell();
            cell->SetRow(row);
        }
        // Old merge links refer to neighbours of the previous layout. SplitOffLeft follows and
        // rewrites mergedLeft, so leftovers would tie new cells to stale ones.
        cell->mergedAbove = cell->mergedBelow = cell->mergedLeft = cell->mergedRight = nullptr;
        cell->SetColumn(column);
        column->AddCell(cell);
        candidates.AddTailList(cell->objects);
        const float first = cell->GetFirstObjectLeft(false, false);
        // -1 means no edge found yet, and a position of 0 or less is not taken as an edge here.
        if (first > 0 && (left < 0 || first < left))
            left = first;
        const float last = cell->GetContentRight();
        if (last > 0 && last > right)
            right = last;
    }
    column->SetEdges(left, right);
    SplitRecursivelyFromOneColumn(*this, column, candidates, gapObjects, spacingHint, mode);
    RebuildRowCells();
    for (ListPosition p = columns.GetHeadPosition(); p;)
        static_cast<BColumn*>(columns.GetNextValue(p))->FitEdgesToContent();
    ComputeScore();
    // The box takes its sides from the new columns but its top and bottom from the first and last
    // row, so the rows must be ordered downwards.
    if (!rows.IsEmpty())
        Set(GetLeft(), static_cast<const BRow*>(rows.GetHead())->GetTop(), GetRight(),
            static_cast<const BRow*>(rows.GetTail())->GetBottom());
}

// Finds the best split, moves the left part into a new column and repeats on both halves until
// FindBestSplit returns a negative x. The given column keeps the right part and the new one goes
// in just before it, so the list stays in left-to-right order and the given position stays valid.
void BTable::SplitColumnRecursively(BColumn* column, ListPosition position, SplitRecords& records,
                                    const CEDOCObList& candidates, const ColumnLayoutContext& context)
{
    RebuildRowCells();
    // A copy is changed, not the caller's context. Once stacked currency signs are found, the flag
    // passes down to both halves but not back up to the parent.
    ColumnLayoutContext here = context;
    if (!here.currency)
        here.currency = column->HasStackedCurrencySigns();
    CEDOCObList leftList, rightList;
    // The facts are read only before the split recurses, so the columns take turns at one store.
    SplitColumnFacts ownFacts;
    SplitColumnFacts& facts = here.spareFacts ? *here.spareFacts : ownFacts;
    column->GatherSplitFacts(here, facts);
    const float x = column->FindBestSplit(records, candidates, leftList, rightList, here, &facts);
    if (x < 0)
        return;
    BColumn* added = column->SplitOffLeft(x, records, here, &facts);
    ListPosition addedPosition = columns.InsertBefore(position, added);
    SplitColumnRecursively(column, position, records, rightList, here);
    SplitColumnRecursively(added, addedPosition, records, leftList, here);
}

// Tries each distinct right edge as a split and returns the best, or -1. More split rows win, then
// fewer unsplit rows, then the larger weight. The lists receive the candidates still worth trying
// on each side of the winner, which itself goes into neither.
float BColumn::FindBestSplit(SplitRecords& records, const CEDOCObList& candidates, CEDOCObList& leftList,
                             CEDOCObList& rightList, const ColumnLayoutContext& context,
                             const SplitColumnFacts* facts) const
{
    SplitColumnFacts gathered;
    if (!facts) {
        gathered = GatherSplitFacts(context);
        facts = &gathered;
    }
    const int rowCount = cells.GetCount();
    // Starting from no splits and all rows unsplit lets an accepted edge with zero split rows
    // still win, provided fewer than all rows have content running on both sides unsplit.
    int bestS = 0, bestU = rowCount;
    float bestWeight = 0;
    CEDOCObject* winner = nullptr;
    CEDOCObList pending;
    bool havePrevious = false;
    float previousRight = 0;
    for (ListPosition p = candidates.GetHeadPosition(); p;) {
        CEDOCObject* candidate = candidates.GetNextValue(p);
        const float t = AsConstruct(candidate)->right;
        const bool repeat = havePrevious && t == previousRight;
        havePrevious = true;
        previousRight = t;
        // An edge at or beyond a column border would leave one side without content. Repeats are
        // dropped altogether, as they would only give the same split again.
        if (repeat || t <= left || t >= right)
            continue;
        int s = 0, u = 0;
        float weight = 0;
        bool abandoned = false, stays = false;
        const bool accepted = EvaluateSplit(t, records, context, bestS, s, u, weight, abandoned, stays, facts);
        // Suppose edges 100, 180 and 260 are accepted with 3, 5 and 4 split rows. 100 wins first,
        // then moves to the left list when 180 beats it; 260 loses and waits in pending, which
        // ends up in the right list.
        if (accepted && (s > bestS || (s == bestS && (u < bestU || (u == bestU && weight > bestWeight))))) {
            if (winner)
                leftList.AddTail(winner);
            leftList.AddTailList(pending);
            pending.RemoveAll();
            winner = candidate;
            bestS = s;
            bestU = u;
            bestWeight = weight;
        } else if (accepted || abandoned || stays) {
            pending.AddTail(candidate);
        }
    }
    rightList.AddTailList(pending);
    return winner ? AsConstruct(winner)->right : -1.0f;
}

// Returns the highest number of matching edges found for one split row: left parts ending within
// 0.1 of its own, plus right parts starting within 0.1 of its own. The row counts itself on both
// sides.
int BColumn::BestEdgeMatches(const SplitRecords& records, int rowCount) const
{
    // The split-side edges of the rows that count for edge matches, sorted, so that each
    // split row counts its matches by bisection rather than a pass over every row.
    std::vector<float> leftEdges, rightEdges;
    bool edgesUsable = true;
    for (int r = 0; r < rowCount; ++r) {
        const SplitRowRecord& other = records[static_cast<size_t>(r)];
        // One-sided rows do support an edge, but a row with content on both sides and no split
        // there does not.
        if (other.HasBothSides() && !other.splitsHere)
            continue;
        if (other.leftObject)
            leftEdges.push_back(other.leftObject->right);
        if (other.rightObject)
            rightEdges.push_back(other.rightObject->left);
    }
    for (const std::vector<float>* edges : {&leftEdges, &rightEdges})
        for (float edge : *edges)
            if (!std::isfinite(edge))
                edgesUsable = false;
    std::sort(leftEdges.begin(), leftEdges.end());
    std::sort(rightEdges.begin(), rightEdges.end());
    // Edges e with |e - v| <= 0.1: float subtraction is monotonic, so they are one run.
    auto near = [](const std::vector<float>& edges, float v) {
        const auto first = std::partition_point(edges.begin(), edges.end(), [&](float e) {
            return e < v && !(std::fabs(e - v) <= 0.1f);
        });
        const auto last = std::partition_point(first, edges.end(), [&](float e) {
            return e <= v || std::fabs(e - v) <= 0.1f;
        });
        return static_cast<int>(last - first);
    };
    int best = 0;
    for (int r = 0; r < rowCount; ++r) {
        const SplitRowRecord& rec = records[static_cast<size_t>(r)];
        if (!rec.HasBothSides() || !rec.splitsHere)
            continue;
        // Bisection needs finite values. If any is NaN or infinite, the row is counted by
        // CountEdgeMatches, which gets the best so far and returns the new one.
        if (edgesUsable && std::isfinite(rec.leftObject->right) && std::isfinite(rec.rightObject->left))
            best = std::max(best, near(leftEdges, rec.leftObject->right) + near(rightEdges, rec.rightObject->left));
        else
            best = CountEdgeMatches(r, records, rowCount, best);
    }
    return best;
}

// Judges a split at x from the rows. True accepts it; on false, abandoned says it could not beat
// bestSplits and pending says it should be kept for a later, narrower column. With neither set,
// FindBestSplit discards the edge.
bool BColumn::EvaluateSplit(float x, SplitRecords& records, const ColumnLayoutContext& context, int bestSplits,
                            int& splits, int& unsplit, float& weight, bool& abandoned, bool& pending,
                            const SplitColumnFacts* facts) const
{
    splits = unsplit = 0;
    weight = 0;
    pending = false;
    const int n = cells.GetCount();
    if (facts && static_cast<int>(facts->size()) == n) {
        // Most candidates of a column end inside the content of many rows: the sides of x
        // alone settle them, without the rows' full records.
        const SplitOutlook look = LookAtSplit(*facts, x, bestSplits);
        if (look.cannotWin) {
            abandoned = true;
            return false;
        }
        if (look.noneSplit) {
            abandoned = false;
            unsplit = look.twoSided;
            // No row has content on both sides, yet some lie wholly left and others wholly right.
            // That is no proof of a gap here, but the edge may still serve in a sub-column.
            pending = look.twoSided == 0 && look.leftOnly > 0 && look.rightOnly > 0;
            return false;
        }
    }
    if (!AnalyzeSplitRows(records, x, context, facts, bestSplits)) {
        abandoned = true;
        return false;
    }
    const float cw = context.charWidth;
    int s = 0, u = 0, j = 0, k = 0, wideRun = 0;
    // Starts at the column's right edge and shrinks to the nearest start of a right part among the
    // split rows, so the room measured from x is what all of them leave free.
    float weightedGap = 0, widthFree = 0, leftmostStart = right;
    bool crossing = false, numericSplit = false, wideGap = false, longRun = false, consecutive = false;
    bool forcedSplit = false, lastSplit = false;
    abandoned = false;
    ListPosition c = cells.GetHeadPosition();
    for (int r = 0; r < n; ++r) {
        const auto* cell = static_cast<const BCell*>(cells.GetNextValue(c));
        const float height = cell->GetRow() ? cell->GetRow()->GetHeight() : 0.0f;
        const SplitRowRecord& rec = records[static_cast<size_t>(r)];
        if (r + 1 < n && rec.crossesNext)
            crossing = true;
        if (rec.allNumeric && rec.splitsHere)
            numericSplit = true;
        if (rec.HasBothSides()) {
            if (rec.splitsHere) {
                ++s;
                const float gap = rec.rightObject->left - rec.leftObject->right;
                weightedGap += height * gap;
                leftmostStart = std::min(leftmostStart, rec.rightObject->left);
                // With a character width of 6, a gap of 9 or more is wide. The fifth wide gap
                // makes a long run; only an unsplit two-sided row resets the count, so one-sided
                // rows in between do not break it.
                if (gap >= 1.5f * cw) {
                    wideGap = true;
                    if (++wideRun > 4)
                        longRun = true;
                }
                if (lastSplit)
                    consecutive = true;
                lastSplit = true;
                if (rec.forced)
                    forcedSplit = true;
            } else {
                ++u;
                wideRun = 0;
                lastSplit = false;
            }
        } else if (rec.leftObject || rec.rightObject) {
            widthFree += height;
            if (rec.leftObject)
                ++j;
            else
                ++k;
        }
        // The left side is the most splits still reachable if every remaining row splits. With 10
        // rows, 3 unsplit and 2 one-sided, that is 5, too few against a best of 6. Equality goes
        // on, since a tie can be won on unsplit rows or weight.
        if (n - u - j - k < bestSplits) {
            abandoned = true;
            splits = s;
            unsplit = u;
            return false;
        }
    }
    splits = s;
    unsplit = u;
    // Roughly the free area beside x: one-sided rows count with the common room, split rows with
    // their own gap. For x = 100, nearest start 112, one-sided heights totalling 20, and two rows
    // of height 10 with gaps 12 and 15, it is 240 + 120 + 150 = 510.
    weight = (leftmostStart - x) * widthFree + weightedGap;
    const float room = leftmostStart - x;
    // A clear channel is enough by itself: over one character width if no row runs on unsplit,
    // over three if some do.
    if ((u == 0 && s > 0 && room > cw) || (s > 0 && room > 3 * cw))
        return true;
    if (s > 0 || (j > 0 && k > 0)) {
        if (crossing || numericSplit || wideGap || longRun || consecutive || forcedSplit)
            return true;
        // Without stronger evidence, splits must be at least a third of the unsplit rows. With s =
        // 0 this leaves only u = 0, the case that is kept pending.
        if (3 * s >= u) {
            if (s == 0) {
                pending = true;
                return false;
            }
            // With 2 split and 6 unsplit rows, 12 < 4 + j + k needs nine one-sided rows. Otherwise
            // the edges must line up: for 10 rows, at least 7 matches, as 7 - 2 exceeds 4.
            return 2 * u < 2 * s + j + k || BestEdgeMatches(records, n) - 2 > (n - 2) / 2;
        }
    }
    return false;
}

// Moves everything left of x into a new column with one cell per row and returns it; the caller
// must insert it into the table. This column keeps the rest.
BColumn* BColumn::SplitOffLeft(float x, SplitRecords& records, const ColumnLayoutContext& context,
                               const SplitColumnFacts* facts)
{
    // The records still describe whichever candidate was evaluated last, not necessarily the
    // winner, so they are filled again for x.
    AnalyzeSplitRows(records, x, context, facts);
    const float oldLeft = left, oldRight = right;
    auto* added = new BColumn();
    int r = 0;
    for (ListPosition p = cells.GetHeadPosition(); p; ++r) {
        auto* old = static_cast<BCell*>(cells.GetNextValue(p));
        auto* cell = new BCell();
        cell->shading = old->shading;
        // The new cell now lies between the old cell and its former left neighbour, so that link
        // is moved over to the new cell.
        if (BCell* partner = old->mergedLeft) {
            partner->mergedRight = cell;
            cell->mergedLeft = partner;
            old->mergedLeft = nullptr;
        }
        CEDOCObList objects;
        objects.AddTailList(old->objects);
        old->objects.RemoveAll();
        bool merged = false, wentRight = false, reordered = false;
        for (ListPosition o = objects.GetHeadPosition(); o;) {
            CEDOCObject* object = objects.GetNextValue(o);
            const CEDOCConstruct* box = AsConstruct(object);
            // At x = 100, an object from 60 to 100.05 goes left and one from 99.95 to 140 goes
            // right. One from 80 to 130 crosses the split, so it goes left and the two cells are
            // merged.
            if (box->right <= x + 0.1f) {
                cell->objects.AddTail(object);
                reordered |= wentRight;
            } else if (box->left >= x - 0.1f) {
                old->objects.AddTail(object);
                wentRight = true;
            } else {
                cell->objects.AddTail(object);
                reordered |= wentRight;
                merged = true;
            }
        }
        // The row read left to right changes only when an object went left of one before it.
        if (reordered && context.lines && static_cast<size_t>(r) < context.lines->size())
            (*context.lines)[static_cast<size_t>(r)].valid = false;
        const SplitRowRecord& rec = records[static_cast<size_t>(r)];
        // A row with content on both sides but no split there also stays merged, even if no single
        // object crosses x.
        if (merged || (rec.HasBothSides() && !rec.splitsHere)) {
            cell->mergedRight = old;
            old->mergedLeft = cell;
        }
        cell->SetColumn(added);
        cell->SetRow(old->GetRow());
        added->AddCell(cell);
    }
    FitEdgesToContent();
    added->FitEdgesToContent();
    // Fitting sets an edge to -1 when no unmerged cell provides one. The split position and the
    // old outer edges, saved beforehand, then stand in.
    if (left < 0)
        left = x;
    if (right < 0)
        right = oldRight;
    if (added->right < 0)
        added->right = x;
    if (added->left < 0)
        added->left = oldLeft;
    return added;
}

// Looks for currency signs lying over one another in different rows, within the span from the
// first to the last cell that has one. At least two cells must be in that span.
bool BColumn::HasStackedCurrencySigns() const
{
    std::vector<const BCell*> list;
    for (ListPosition p = cells.GetHeadPosition(); p;)
        list.push_back(static_cast<const BCell*>(cells.GetNextValue(p)));
    size_t first = 0, last = list.size();
    while (first < last && !list[first]->HasCurrencyPhrase())
        ++first;
    while (last > first && !list[last - 1]->HasCurrencyPhrase())
        --last;
    if (last - first <= 1)
        return false;
    CEDOCObList objects;
    for (size_t i = first; i < last; ++i) {
        if (list[i]->mergedLeft)
            continue;
        CEDOCObList part;
        list[i]->CollectObjects(part, false, true, true);
        objects.AddTailList(part);
    }
    std::vector<CEDOCObject*> sorted;
    for (ListPosition p = objects.GetHeadPosition(); p;)
        sorted.push_back(objects.GetNextValue(p));
    // CompareLeft takes pointers to the elements, as a qsort comparator does, hence the addresses.
    // Stability keeps objects with equal left edges in row order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CEDOCObject* a, const CEDOCObject* b) { return CompareLeft(&a, &b) < 0; });
    int counted = 0;
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        const CEDOCConstruct* a = AsConstruct(sorted[i]);
        const CEDOCConstruct* b = AsConstruct(sorted[i + 1]);
        // Only neighbours in left order that overlap by more than 1 matter. One sign overlapping
        // ordinary content rules the column out at once, whatever was counted before.
        if (a->right - 1 <= b->left)
            continue;
        const bool ca = IsCurrencyPhrase(a), cb = IsCurrencyPhrase(b);
        if (ca != cb)
            return false;
        if (ca && ProjectionsOverlap(*a, *b, false, 0.9f))
            ++counted;
    }
    return counted > 0;
}

// A cell merged to one side has no say in the edge on that side, because its content may run
// across the border. Without any usable cell the edge becomes -1, and callers must cope with that.
void BColumn::FitEdgesToContent()
{
    float newLeft = -1, newRight = -1;
    for (ListPosition p = cells.GetHeadPosition(); p;) {
        const auto* cell = static_cast<const BCell*>(cells.GetNextValue(p));
        if (!cell->mergedLeft) {
            const float l = cell->GetFirstObjectLeft(false, true);
            if (l >= 0 && (newLeft < 0 || l < newLeft))
                newLeft = l;
        }
        if (!cell->mergedRight) {
            const CEDOCConstruct* rightmost = cell->GetRightmostObject(true, false);
            if (rightmost && rightmost->right >= 0 && rightmost->right > newRight)
                newRight = rightmost->right;
        }
    }
    left = newLeft;
    right = newRight;
}

// Finds the left, right or middle position that most cells share, stores its code and position in
// the column and returns a score. Column edges must be fitted first, since a middle counts only if
// it lies between them.
float BColumn::MeasureAlignment()
{
    alignment = 0;
    const int count = cells.GetCount();
    if (count <= 1)
        return 0;
    // Only cells with both edges take part; what each needs of its cell is read once, as the
    // pairs below are every cell against every other.
    struct Edges {
        float l, r, m;
        bool leftFree, rightFree, middleInside;
    };
    std::vector<Edges> list;
    int empty = 0;
    for (ListPosition p = cells.GetHeadPosition(); p;) {
        const auto* cell = static_cast<const BCell*>(cells.GetNextValue(p));
        const float l = cell->GetFirstObjectLeft(true, true);
        const float r = cell->GetContentRight();
        if (cell->IsEmpty(true, true))
            ++empty;
        if (!(l >= 0 && r >= 0))
            continue;
        const float m = (l + r) / 2;
        list.push_back({l, r, m, !cell->mergedLeft, !cell->mergedRight, m >= left && m <= right});
    }
    // Each pair adds at most 1 to a sum, and a float sum of k such terms stays at or below k:
    // a kind whose cells near the position (a superset of its pairs) are no more than the
    // best sum so far cannot win, and its pairs are not read. Those near are counted in the
    // positions of the cells that take part, sorted.
    const int codes[3] = {0, 1, 6};
    std::vector<double> near[3];
    for (const Edges& d : list) {
        if (d.leftFree)
            near[0].push_back(d.l);
        if (d.rightFree)
            near[1].push_back(d.r);
        if (d.middleInside)
            near[2].push_back(d.m);
    }
    for (std::vector<double>& values : near)
        std::sort(values.begin(), values.end());
    // The window of 4.0 is wider than the pair limit of 3.5, so rounding cannot leave out a cell
    // that would form a pair.
    auto nearCount = [&](int kind, float position) {
        const std::vector<double>& values = near[kind];
        const double v = position;
        return std::upper_bound(values.begin(), values.end(), v + 4.0) -
               std::lower_bound(values.begin(), values.end(), v - 4.0);
    };
    float bestSum = -1;
    int bestCount = 0;
    for (const Edges& s : list) {
        const bool takesPart[3] = {s.leftFree, s.rightFree, s.middleInside};
        const float positions[3] = {s.l, s.r, s.m};
        for (int kind = 0; kind < 3; ++kind) {
            float sum = 0;
            int pairs = 0;
            if (takesPart[kind] && static_cast<float>(nearCount(kind, positions[kind])) > bestSum) {
                for (const Edges& d : list) {
                    const float dl = std::fabs(s.l - d.l), dr = std::fabs(s.r - d.r), dm = std::fabs(s.m - d.m);
                    // A left match counts only if the left edges agree about as well as the
                    // middles do; a middle match must do as well as both edges. A distance of 0.7
                    // adds 0.8. Each cell also pairs with itself, adding 1.
                    if (kind == 0 && d.leftFree && dl < 3.5f && dl <= dm + 0.1f) {
                        sum += 1 - dl / 3.5f;
                        ++pairs;
                    } else if (kind == 1 && d.rightFree && dr < 3.5f && dr <= dm + 0.1f) {
                        sum += 1 - dr / 3.5f;
                        ++pairs;
                    } else if (kind == 2 && d.middleInside && dm < 3.5f && dm <= dr + 0.1f && dm <= dl + 0.1f) {
                        sum += 1 - dm / 3.5f;
                        ++pairs;
                    }
                }
            }
            // Only a strictly larger sum replaces the best, so ties go to the earlier cell and,
            // within a cell, to left before right before middle.
            if (sum > bestSum) {
                bestSum = sum;
                bestCount = pairs;
                alignment = codes[kind];
                alignmentPosition = positions[kind];
            }
        }
    }
    // Five filled cells, all aligned, give (0.5 + 4.5 - 1) / 4 = 1. With one empty and four
    // aligned it is 0.75. A column of only empty cells falls below zero.
    return (static_cast<float>(count - empty) * 0.1f + static_cast<float>(bestCount) * 0.9f - 1) /
           static_cast<float>(count - 1);
}

// Sets facing edges of neighbouring columns from their content, and folds a column into its left
// neighbour when either facing edge has no positive position. The merged column then meets the
// next one, so several can collapse in a row.
void BTable::SettleColumnEdges()
{
    if (columns.IsEmpty())
        return;
    static_cast<BColumn*>(columns.GetHead())->SetLeft(GetContentLeft(0, -1));
    ListPosition p = columns.GetHeadPosition();
    auto* a = static_cast<BColumn*>(columns.GetNextValue(p));
    while (p) {
        ListPosition bPosition = p;
        auto* b = static_cast<BColumn*>(columns.GetNextValue(p));
        const float ra = a->GetContentRight(0, -1);
        const float lb = b->GetContentLeft(0, -1);
        if (ra > 0 && lb > 0) {
            a->SetRight(ra);
            b->SetLeft(lb);
            a = b;
        } else {
            MergeColumnPair(a, b);
            // The walk has already moved past b, so it can be removed here. Find covers the case
            // that the merge has taken it off the list itself.
            if (ListPosition still = columns.Find(b)) {
                columns.RemoveAt(still);
                delete b;
            }
            (void)bPosition;
        }
    }
    static_cast<BColumn*>(columns.GetTail())->SetRight(GetContentRight(0, -1));
}

// Rates the table by its three best-aligned columns, so extra weak columns do not lower the score.
// Calling MeasureAlignment on every column also sets each one's alignment, even where its value is
// not kept.
float BTable::ComputeScore()
{
    if (columns.IsEmpty()) {
        score = 0;
        return 0;
    }
    std::vector<float> kept;
    for (ListPosition p = columns.GetHeadPosition(); p;) {
        const float value = static_cast<BColumn*>(columns.GetNextValue(p))->MeasureAlignment();
        if (kept.size() < 3) {
            kept.push_back(value);
            continue;
        }
        auto smallest = std::min_element(kept.begin(), kept.end());
        if (value > *smallest)
            *smallest = value;
    }
    int positive = 0;
    float sum = 0;
    for (float value : kept) {
        if (value > 0)
            ++positive;
        sum += value;
    }
    const float b = static_cast<float>(std::min(columns.GetCount(), 3));
    // For values 0.9, 0.2, 0.6 and 0.8, the 0.8 replaces the 0.2, giving 3 * 2.3 / 9, about 0.77.
    // Two columns with 0.9 and 0 reach only 1 * 0.9 / 4 = 0.225, so an unaligned column counts
    // twice against a small table.
    score = static_cast<float>(positive) * sum / (b * b);
    return score;
}
