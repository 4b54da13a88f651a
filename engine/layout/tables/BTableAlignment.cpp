/*
 * Finds out how cell contents line up across a table, then derives shared column edges and affix
 * edges from the cells. AnalyzeAlignment measures the filled cells and hands them to two phases,
 * which repeatedly pick the strongest group sharing a left edge, centre or right edge and write
 * its count into the cells as votes. Later rounds settle ties by the votes of earlier ones, so the
 * order of the phases affects the result. AlignColumnEdges closes the gaps between neighbouring
 * columns by the cells' alignment codes. SplitColumnAffixes is a separate path that splits affixes
 * off and then measures where they end.
 */
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/page/model/CEDOCConstruct.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

// A cell's content edges, measured once before voting. For a horizontally merged run it stands for
// the leftmost cell, which receives the votes. A negative valueStart means the cell has none.
struct AlignedCell {
    BCell* cell;
    float left;
    float right;
    float centre;
    float valueStart;
};

enum class Choice { None, Left, Centre, Right };

// Inclusive at the tolerance. The phases add the result straight to their counters, true counting
// as 1.
bool Near(float a, float b, float tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

// Follows the links to the start of a horizontally merged run; an unmerged cell returns itself.
// The chain must not loop.
BCell* LeftmostOf(const BCell* cell)
{
    auto* c = const_cast<BCell*>(cell);
    while (c->mergedLeft)
        c = c->mergedLeft;
    return c;
}

BCell* RightmostOf(const BCell* cell)
{
    auto* c = const_cast<BCell*>(cell);
    while (c->mergedRight)
        c = c->mergedRight;
    return c;
}

// Gives -1 for a cell without content, which callers test for before using the edge.
float ContentRight(const BCell* cell)
{
    const CEDOCConstruct* object = cell->GetRightmostObject(true, true);
    return object ? object->right : -1.0f;
}

// Rounds halves up for values from zero on: 2.4 gives 2 and 2.5 gives 3. The cast cuts towards
// zero, so -1 would become 0 and lose its meaning as "unset".
float Nearest(float value)
{
    return static_cast<float>(static_cast<int>(value + 0.5f));
}

// Spans from the first affix to the last, gaps included, and is at least 2. The list must not be
// empty, as head and tail are read unchecked.
float AffixWidth(const CEDOCObList& affixes)
{
    const auto* first = static_cast<const CEDOCConstruct*>(affixes.GetHead());
    const auto* last = static_cast<const CEDOCConstruct*>(affixes.GetTail());
    return std::max(2.0f, last->right - first->left);
}

// Cells whose right edge or value start lines up, spreading from one position to the next.
void VoteRightGroup(std::vector<AlignedCell>& values, float position, bool valueMode, int count, float tolerance)
{
    // Positions still to be tried, smallest first, with right edges used up before value starts.
    // Each cell found adds its own positions, so a group can spread in a chain: with tolerance
    // 0.35, right edges at 100, 100.3 and 100.6 all join, though the outer two are 0.6 apart. The
    // loop ends because positions are added only when a cell leaves the values.
    std::multiset<float> rightEdges, valueStarts;
    (valueMode ? valueStarts : rightEdges).insert(position);
    while (!rightEdges.empty() || !valueStarts.empty()) {
        const bool byValue = rightEdges.empty();
        std::multiset<float>& from = byValue ? valueStarts : rightEdges;
        const float at = *from.begin();
        from.erase(from.begin());
        for (auto it = values.begin(); it != values.end();) {
            // When a value start is being tried, a cell without one takes part with its right
            // edge.
            const float own = byValue && it->valueStart >= 0 ? it->valueStart : it->right;
            if (Near(own, at, tolerance)) {
                rightEdges.insert(own);
                if (it->valueStart >= 0)
                    valueStarts.insert(it->valueStart);
            } else if (it->valueStart >= 0 && Near(it->valueStart, at, tolerance)) {
                // Reached when a right edge being tried meets a cell's value start but not its
                // right edge. Both positions then count as right edges, so cells ending at either
                // one can follow.
                rightEdges.insert(it->valueStart);
                rightEdges.insert(it->right);
            } else {
                ++it;
                continue;
            }
            // The count is the one that won the round, not the final size: if 3 won and the group
            // spreads to five cells, each of the five gets 3.
            it->cell->rightVotes = count;
            it = values.erase(it);
        }
    }
}

// Each round measures every remaining cell against all the others, lets the best supported
// position win, and takes its group out of the list. The winning cell always matches its own
// position, so every round shrinks the list. Cells with no clear preference end up among the
// words.
void RunValuePhase(std::vector<AlignedCell>& values, std::vector<AlignedCell>& words, float narrow)
{
    while (!values.empty()) {
        int best = 0;
        Choice bestChoice = Choice::None;
        const AlignedCell* bestCell = nullptr;
        float bestPosition = 0;
        bool bestValueMode = false;
        for (const AlignedCell& k : values) {
            int l = 0, c = 0, r = 0, v = 0;
            for (const AlignedCell& o : values) {
                l += Near(o.left, k.left, narrow);
                // Centres are held to half the tolerance of the edges.
                c += Near(o.centre, k.centre, narrow / 2);
                r += Near(o.right, k.right, narrow);
                if (k.valueStart >= 0)
                    v += Near(o.valueStart >= 0 ? o.valueStart : o.right, k.valueStart, narrow);
            }
            float position = k.right;
            bool valueMode = false;
            // The value start replaces the right edge only when strictly more cells share it: with
            // r at 2 and v at 4, the cell counts as right-aligned with 4 at its value start.
            if (k.valueStart >= 0 && r < v) {
                r = v;
                position = k.valueStart;
                valueMode = true;
            }
            Choice choice = Choice::None;
            int count = 0;
            bool wins = false;
            // A centre must beat both edges outright, and equal left and right counts otherwise
            // give no choice. With l 3, c 3 and r 1 the cell is left-aligned; a cell matching only
            // itself has 1, 1 and 1 and chooses nothing.
            if (c > l && c > r) {
                choice = Choice::Centre;
                count = c;
                wins = c > best;
                position = k.centre;
            } else if (l > r) {
                choice = Choice::Left;
                count = l;
                // At equal counts an edge displaces a centre. Between left and right the side
                // whose column already holds more voted cells wins; left needs strictly more,
                // while right also wins when they are equal.
                wins = l > best || (l == best && bestChoice == Choice::Centre) ||
                       (l == best && bestChoice == Choice::Right &&
                        bestCell->cell->CountVotedColumnCells(1) < k.cell->CountVotedColumnCells(0));
                position = k.left;
            } else if (r > l) {
                choice = Choice::Right;
                count = r;
                wins = r > best || (r == best && bestChoice == Choice::Centre) ||
                       (r == best && bestChoice == Choice::Left &&
                        k.cell->CountVotedColumnCells(1) >= bestCell->cell->CountVotedColumnCells(0));
            }
            if (choice != Choice::None && wins) {
                best = count;
                bestChoice = choice;
                bestCell = &k;
                bestPosition = position;
                bestValueMode = choice == Choice::Right && valueMode;
            }
        }
        // No cell prefers any position, so another round would change nothing. The word phase
        // takes them all, as it always reaches a choice.
        if (best == 0) {
            words.insert(words.end(), values.begin(), values.end());
            values.clear();
            return;
        }
        if (bestChoice == Choice::Right) {
            VoteRightGroup(values, bestPosition, bestValueMode, best, narrow);
            continue;
        }
        for (auto it = values.begin(); it != values.end();) {
            const bool left = bestChoice == Choice::Left;
            // Centres were counted at half this tolerance, so a centre group may take in cells
            // that were not counted; they get the same votes.
            if (Near(left ? it->left : it->centre, bestPosition, narrow)) {
                (left ? it->cell->leftVotes : it->cell->centreVotes) = best;
                it = values.erase(it);
            } else {
                ++it;
            }
        }
    }
}

// Works in rounds like the value phase, but every cell gets a choice, so even a lone cell ends up
// with a vote. Groups form within the wide tolerance; counts at the narrow one serve to break
// ties.
void RunWordPhase(std::vector<AlignedCell>& words, const BColumn* firstColumn, float wide, float narrow)
{
    while (!words.empty()) {
        int bestMain = 0, bestSecond = 0;
        Choice bestChoice = Choice::None;
        size_t bestIndex = 0;
        for (size_t qi = 0; qi < words.size(); ++qi) {
            const AlignedCell& q = words[qi];
            int gL = 0, nL = 0, gC = 0, gR = 0, nR = 0, inner = 0;
            // Counts only from the cell onwards: a group starting earlier was already weighed from
            // its earlier member.
            for (size_t j = qi; j < words.size(); ++j) {
                const AlignedCell& o = words[j];
                gL += Near(o.left, q.left, wide);
                nL += Near(o.left, q.left, narrow);
                gC += Near(o.centre, q.centre, wide);
                gR += Near(o.right, q.right, wide);
                nR += Near(o.right, q.right, narrow);
            }
            // Counts cells that start together but end apart, over the whole list this time, since
            // this describes the block and not the group to be taken.
            for (const AlignedCell& o : words)
                inner += Near(o.left, q.left, wide) && !Near(o.right, q.right, wide);
            // Word cells and first-column cells need a tight match on the right, and more than two
            // uneven ends rule out right and centre. Four words starting at 50 and ending at 80,
            // 95, 110 and 120 give inner 3 for each, so left wins with 4.
            if (q.cell->IsWordCell() || q.cell->GetColumn() == firstColumn) {
                gR = nR;
                if (inner > 2)
                    gR = gC = 0;
            }
            const int side0 = q.cell->CountVotedColumnCells(0);
            const int side1 = q.cell->CountVotedColumnCells(1);
            // Votes already given in the column settle a tie, with right favoured: left must lead
            // by more than three, right by just one. Counts of 5 and 1 raise left, 4 and 1 raise
            // neither, 1 and 2 raise right.
            if (gR == gL && gL >= gC) {
                if (side0 > side1 + 3)
                    ++gL;
                else if (side0 < side1)
                    ++gR;
            }
            Choice choice;
            int main, second;
            if (gC > gL && gC > gR) {
                choice = Choice::Centre;
                main = second = gC;
            } else if (gL > gR || (gL == gR && nL > nR) || (gL == gR && nL == nR && q.cell->HasLetters())) {
                // A tie at the wide tolerance goes to the edge with more narrow matches; if those
                // are equal too, cells with letters go left and the others right.
                choice = Choice::Left;
                main = gL;
                second = nL;
            } else {
                choice = Choice::Right;
                main = gR;
                second = nR;
            }
            bool wins;
            if (choice == Choice::Centre) {
                wins = main > bestMain;
            } else {
                // A tie with a centre goes to the edge. Between left and right the narrow count
                // decides, then the votes in the columns, where right again wins on equality. A
                // tie with the same choice keeps the earlier cell.
                const Choice other = choice == Choice::Left ? Choice::Right : Choice::Left;
                wins = main > bestMain || (main == bestMain && bestChoice == Choice::Centre);
                if (!wins && main == bestMain && bestChoice == other) {
                    if (second != bestSecond) {
                        wins = second > bestSecond;
                    } else {
                        const BCell* b = words[bestIndex].cell;
                        wins = choice == Choice::Left ? b->CountVotedColumnCells(1) < side0
                                                      : b->CountVotedColumnCells(0) <= side1;
                    }
                }
            }
            if (wins || bestChoice == Choice::None) {
                bestMain = main;
                bestSecond = second;
                bestChoice = choice;
                bestIndex = qi;
            }
        }
        const AlignedCell chosen = words[bestIndex];
        auto edgeOf = [&](const AlignedCell& a) {
            return bestChoice == Choice::Left ? a.left : bestChoice == Choice::Right ? a.right : a.centre;
        };
        const float position = edgeOf(chosen);
        // Starts at the chosen cell, as the counting did. The index stays put after an erase
        // because the next element moves into its place.
        for (size_t j = bestIndex; j < words.size();) {
            if (Near(edgeOf(words[j]), position, wide)) {
                BCell* c = words[j].cell;
                (bestChoice == Choice::Left ? c->leftVotes : bestChoice == Choice::Right ? c->rightVotes : c->centreVotes) =
                    bestMain;
                words.erase(words.begin() + static_cast<long>(j));
            } else {
                ++j;
            }
        }
    }
}

} // namespace

// Counts the cells of a column that already have a vote for the given side, 0 for left and 1 for
// right. A merged run ends in another column than it starts in, so the right side is looked up in
// the column of its last cell.
int BCell::CountVotedColumnCells(int side) const
{
    if (side != 0 && side != 1)
        return 0;
    const BColumn* col = side == 0 ? column : RightmostOf(this)->GetColumn();
    if (!col)
        return 0;
    int count = 0;
    for (ListPosition p = col->cells.GetHeadPosition(); p;) {
        const auto* c = static_cast<const BCell*>(col->cells.GetNextValue(p));
        const float edge = side == 0 ? c->GetFirstObjectLeft(true, true) : ContentRight(c);
        // Skips empty cells, whose edge is -1, and content reaching in from beyond the column's
        // limits, which tells nothing about this column.
        if (edge < 0 || edge < col->GetLeft() || edge > col->GetRight())
            continue;
        // Right votes sit on the leftmost cell of a merged run, so they must be fetched from
        // there.
        if ((side == 0 ? c->leftVotes : LeftmostOf(c)->rightVotes) > 0)
            ++count;
    }
    return count;
}

void BTable::AnalyzeAlignment()
{
    // The tolerances grow with the character width, but the narrow one is capped. At the default
    // width of 3.5 they are 0.875 and 0.35; at 6 they are 1.5 and still 0.35.
    const float wide = 0.25f * charWidth;
    const float narrow = std::min(0.1f * charWidth, 0.35f);
    std::vector<AlignedCell> values, words;
    const BColumn* firstColumn = columns.IsEmpty() ? nullptr : static_cast<const BColumn*>(columns.GetHead());
    for (ListPosition cp = columns.GetHeadPosition(); cp;) {
        const auto* column = static_cast<const BColumn*>(columns.GetNextValue(cp));
        for (ListPosition p = column->cells.GetHeadPosition(); p;) {
            auto* cell = static_cast<BCell*>(column->cells.GetNextValue(p));
            // A merged run enters once, through its leftmost cell.
            if (cell->mergedLeft)
                continue;
            const float left = cell->GetFirstObjectLeft(true, true);
            if (left < 0)
                continue;
            // A form field is set to left without a contest, but its vote already counts when
            // later ties are settled.
            if (cell->HasFormField()) {
                cell->leftVotes = 1;
                continue;
            }
            const float right = ContentRight(cell);
            const AlignedCell item{cell, left, right, (left + right) / 2, cell->GetValueStart()};
            (cell->IsWordCell() ? words : values).push_back(item);
        }
    }
    // The value phase must come first: it appends its undecided cells to the words, and its votes
    // are what the word phase consults in ties.
    RunValuePhase(values, words, narrow);
    RunWordPhase(words, firstColumn, wide, narrow);
}

// Finds how far content reaches on its loose side: for side 0 the rightmost end of left-aligned or
// centred cells, for side 1 the leftmost start of right-aligned or centred ones. Left-aligned
// cells ending at 90 and 120 give 120. Without a matching cell it returns false and leaves the
// edge as it was.
bool BColumn::GetAlignedContentEdge(int side, float& edge) const
{
    if (side != 0 && side != 1)
        return false;
    bool found = false;
    for (ListPosition p = cells.GetHeadPosition(); p;) {
        const auto* c = static_cast<const BCell*>(cells.GetNextValue(p));
        // A merged run is taken only in the column where it ends for side 0, or where it starts
        // for side 1, since only there does it border on the edge sought. Alignment and content
        // are then read from its leftmost cell.
        if (c->mergedAbove || (side == 0 ? c->mergedRight : c->mergedLeft) || c->IsEmpty(true, true))
            continue;
        const BCell* root = LeftmostOf(c);
        const int code = root->GetAlignmentCode(true);
        if (code != BCell::kAlignCentre && code != (side == 0 ? BCell::kAlignLeft : BCell::kAlignRight))
            continue;
        const float value = side == 0 ? ContentRight(root) : root->GetFirstObjectLeft(true, true);
        if (value < 0)
            continue;
        if (!found || (side == 0 ? value > edge : value < edge))
            edge = value;
        found = true;
    }
    return found;
}

// Gives each pair of neighbouring columns one common edge, from left to right. The left edge of
// the first column of a pair is already settled by the pair before it.
void BTable::AlignColumnEdges()
{
    BColumn* a = nullptr;
    for (ListPosition p = columns.GetHeadPosition(); p;) {
        auto* b = static_cast<BColumn*>(columns.GetNextValue(p));
        if (a) {
            const float r = a->GetRight(), l = b->GetLeft();
            float edge;
            float contentA = 0, contentB = 0;
            const bool hasA = a->GetAlignedContentEdge(0, contentA);
            const bool hasB = b->GetAlignedContentEdge(1, contentB);
            // Overlapping columns meet halfway. In a gap, content on both sides puts the edge
            // midway between the contents but inside the gap: for a gap from 100 to 120, contents
            // at 104 and 130 give 117, and 140 and 150 give 120. If only the left column has loose
            // content it takes the whole gap, if only the right one, that one does.
            if (l <= r)
                edge = (r + l) / 2;
            else if (hasA && hasB)
                edge = std::min(std::max((contentA + contentB) / 2, r), l);
            else if (hasA)
                edge = l;
            else if (hasB)
                edge = r;
            else
                edge = (r + l) / 2;
            // Columns the analysis lets overlap or stand out of order would get a negative
            // width: an edge never lies right of b nor left of the edge before it.
            edge = std::max(std::min(edge, b->GetRight()), a->GetLeft());
            a->SetRight(edge);
            b->SetLeft(edge);
        }
        a = b;
    }
    // The last column has no neighbour to correct its right edge, which may lie left of the edge
    // just set.
    if (a && a->GetRight() < a->GetLeft())
        a->SetRight(a->GetLeft());
}

// Splitting comes before measuring, because ComputeAffixEdges reads the cells' affix lists. It
// also runs for columns without affixes, which resets their edges to -1.
void BTable::SplitColumnAffixes(const char16_t* prefixes, const char16_t* secondPrefixes, const char16_t* suffixes,
                                bool rowHeader)
{
    for (ListPosition p = columns.GetHeadPosition(); p;) {
        auto* column = static_cast<BColumn*>(columns.GetNextValue(p));
        if (column->HasAffix(true, prefixes, secondPrefixes, rowHeader))
            column->SplitLeadingAffixes(prefixes, secondPrefixes, rowHeader);
        if (column->HasAffix(false, suffixes, nullptr, rowHeader))
            column->SplitTrailingAffixes(suffixes, rowHeader);
        column->ComputeAffixEdges();
    }
}

// Two passes over the cells, first for trailing and then for leading affixes, collect the widest
// affixes and the outermost content. An edge is set only if the column has both such affixes and
// content; otherwise it stays -1.
void BColumn::ComputeAffixEdges()
{
    firstAffixRight = secondAffixRight = trailingAffixLeft = -1;

    bool anyTrailing = false, anyContent = false;
    float tL = 0, wT = 0, cR = 0;
    for (ListPosition p = cells.GetHeadPosition(); p;) {
        const auto* c = static_cast<const BCell*>(cells.GetNextValue(p));
        // The trailing affixes of a merged run count in the column where the run ends.
        if (c->mergedRight)
            continue;
        if (!c->trailingAffixes.IsEmpty()) {
            const float left = static_cast<const CEDOCConstruct*>(c->trailingAffixes.GetHead())->left;
            float width = AffixWidth(c->trailingAffixes);
            bool nextHasLeft = false;
            if (const BRow* row = c->GetRow()) {
                ListPosition rp = row->objects.Find(c);
                row->objects.GetNext(rp);
                nextHasLeft = rp && (static_cast<const BCell*>(row->objects.GetAtValue(rp))->borders & BCell::kLeftBorder);
            }
            // A rule on the cell's right side, its own or drawn as the next cell's left border,
            // needs one more unit of room.
            if ((c->borders & BCell::kRightBorder) || nextHasLeft)
                width += 1;
            tL = anyTrailing ? std::min(tL, left) : left;
            wT = std::max(wT, width);
            anyTrailing = true;
        }
        if (!c->IsEmpty(true, true)) {
            const float right = ContentRight(c);
            cR = anyContent ? std::max(cR, right) : right;
            anyContent = true;
        }
    }
    if (anyTrailing && anyContent) {
        trailingAffixLeft = tL;
        // Used when content runs past the leftmost affix; right is here the column's own edge.
        // With the column ending at 200, affixes from 185 and width 10, content to 180 keeps 185,
        // content to 188 gives 188, and content to 195 gives 190, so the affixes keep their room.
        if (cR > tL)
            trailingAffixLeft = cR <= right - wT ? cR : right - Nearest(wT);
    }

    bool anyLeading = false;
    anyContent = false;
    float pR = 0, w1 = 0, w2 = 0, cL = 0;
    for (ListPosition p = cells.GetHeadPosition(); p;) {
        const auto* c = static_cast<const BCell*>(cells.GetNextValue(p));
        if (c->mergedLeft)
            continue;
        if (!c->leadingAffixes.IsEmpty()) {
            w1 = std::max(w1, AffixWidth(c->leadingAffixes));
            anyLeading = true;
        }
        if (!c->secondLeadingAffixes.IsEmpty()) {
            w2 = std::max(w2, AffixWidth(c->secondLeadingAffixes));
            anyLeading = true;
        }
        // The set next to the content decides how far the leading affixes reach: the second if
        // there is one, else the first.
        const CEDOCObList& lastSet = c->secondLeadingAffixes.IsEmpty() ? c->leadingAffixes : c->secondLeadingAffixes;
        if (!lastSet.IsEmpty())
            pR = std::max(pR, static_cast<const CEDOCConstruct*>(lastSet.GetTail())->right);
        if (!c->IsEmpty(true, true)) {
            const float left = c->GetFirstObjectLeft(true, true);
            cL = anyContent ? std::min(cL, left) : left;
            anyContent = true;
        }
    }
    if (anyLeading && anyContent) {
        const float h = Nearest(w2);
        // The second edge follows the affixes if the content clears them, else the content if both
        // widths fit before it, else the widths alone. With left 100, w1 8 and w2 5: pR 112 and cL
        // 115 give edges 107 and 112; pR 116 and cL 114 give 109 and 114; pR 116 and cL 110 give
        // 108 and 113. Without second affixes the two edges coincide.
        if (cL >= pR) {
            secondAffixRight = pR;
            firstAffixRight = pR - h;
        } else if (cL >= w1 + left + w2) {
            secondAffixRight = cL;
            firstAffixRight = cL - h;
        } else {
            firstAffixRight = left + Nearest(w1);
            secondAffixRight = firstAffixRight + h;
        }
    }
    // Only edges that were set are rounded, so -1 survives as the mark for none.
    for (float* edge : {&firstAffixRight, &secondAffixRight, &trailingAffixLeft})
        if (*edge >= 0)
            *edge = Nearest(*edge);
}
