// The two ends of a candidate table: a leading block of aligned single-cell rows that is a
// table (or text) of its own, trailing single-cell rows that stand apart, and the row where a
// second table's header begins under the first.
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/BTableGrid.h"
#include "engine/layout/tables/TablePatterns.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Rows without a dominant phrase take the fallback. SplitLeadingBlock passes the previous row's
// width, so such a row does not disturb the tolerance.
float DominantCharWidth(const BRow* row, float fallback)
{
    const CEDOCPhrase* phrase = row->GetDominantPhrase();
    return phrase ? CharWidth(*phrase) : fallback;
}

// Returns -1 for a row without a dominant phrase, so callers test both sizes for >= 0 before
// comparing them.
float DominantSize(const BRow* row)
{
    const CEDOCPhrase* phrase = row->GetDominantPhrase();
    return phrase ? phrase->size : -1.0f;
}

// Font and size must match exactly, with no tolerance. The reference is dereferenced unchecked and
// must not be null.
bool HasPhraseLike(const BRow* row, const CEDOCPhrase* reference)
{
    CEDOCObList objects;
    row->ListObjects(objects);
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (phrase && phrase->font == reference->font && phrase->size == reference->size)
            return true;
    }
    return false;
}

} // namespace

// Grows a block from the top row down and cuts below it. At the start of each pass block equals i,
// because every row that joins adds exactly one. Returning false means no cut at all, while a
// break leaves the loop with the rows gathered so far and lets the final checks decide.
bool BTable::SplitLeadingBlock(const CEDOCObList* gapObjects, const CEDOCObList* rulings,
                               const CEDOCObList* joiningLines, bool spacingHint, const CEDOCObList& lineStarts,
                               int mode)
{
    const std::vector<BRow*> list = RowsOf(*this);
    const int count = static_cast<int>(list.size());
    if (count == 0)
        return false;
    auto rowAt = [&](int i) { return list[static_cast<size_t>(i)]; };
    auto left = [&](int i) { return rowAt(i)->GetFirstContentLeft(); };
    auto right = [&](int i) { return rowAt(i)->GetLastContentRight(); };
    // Left edge, right edge and centre of the first row are the references for the whole block.
    // Each is set to -1 at the first row that misses it and is not picked up again.
    float l0 = left(0), r0 = right(0), c0 = (l0 + r0) / 2;
    int block = 0, credit = 0;
    float previousWidth = 1.0f;
    for (int i = 0; i < count; ++i) {
        const BRow* row = rowAt(i);
        const float width = DominantCharWidth(row, previousWidth);
        // A quarter of the narrower character width of this row and the one before: widths 6 and 4
        // give 1.
        const float tolerance = 0.25f * std::min(width, previousWidth);
        previousWidth = width;
        if (i > 0 && !(l0 == -1 && r0 == -1 && c0 == -1)) {
            const float l = left(i), r = right(i), m = (l + r) / 2;
            bool aligned = (l0 >= 0 && std::fabs(l - l0) < tolerance) || (r0 >= 0 && std::fabs(r - r0) < tolerance) ||
                           (c0 >= 0 && std::fabs(m - c0) < tolerance);
            if (!aligned) {
                // A row that matches no reference may still pass if the first row lies suitably
                // within the content extent. With content from 100 to 500, mid is 300 and w is 40,
                // so a centre up to 340, a left edge up to 300 or a right edge from 460 is enough.
                const float contentLeft = GetContentLeft(block, -1), contentRight = GetContentRight(block, -1);
                const float mid = (contentLeft + contentRight) / 2, w = 0.1f * (contentRight - contentLeft);
                if ((c0 >= 0 && c0 - mid <= w) || (l0 >= 0 && l0 <= mid) || (r0 >= 0 && r0 >= contentRight - w))
                    aligned = true;
                else
                    return false;
            }
            if (l0 >= 0 && !(std::fabs(l - l0) < tolerance))
                l0 = -1;
            if (r0 >= 0 && !(std::fabs(r - r0) < tolerance))
                r0 = -1;
            if (c0 >= 0 && !(std::fabs(m - c0) < tolerance))
                c0 = -1;
            // With the last reference gone, alignment ends the block before this row unless a
            // vertical rule ties it to the row above. If one does, later rows skip the alignment
            // test altogether.
            if (l0 == -1 && r0 == -1 && c0 == -1 && !HasVerticalRuleAcross(rowAt(i - 1), row, joiningLines))
                break;
        }
        // Rows approved by an earlier look ahead join without being classified, but they have
        // already gone through the alignment test above.
        if (credit > 0) {
            ++block;
            --credit;
            continue;
        }
        const int fill = row->ClassifyFill(lineStarts, false);
        if (fill == 0 || fill == 2) {
            ++block;
            continue;
        }
        if (fill == 3)
            break;
        if (i + 1 >= count)
            return false;
        bool bySpacing = false;
        // y grows upward, so a row's bottom minus the next row's top is the gap between them.
        float largest = row->GetContentBottom(false) - rowAt(i + 1)->GetContentTop(false);
        // Looks ahead for something that settles the undecided row. Stopping at p with credit
        // leaves credit at p - i, which covers rows i to p - 1. From i = 2 and a stop at p = 5,
        // credit is 3: row 2 joins at once, rows 3 and 4 on later passes.
        for (int p = i + 1; p < count; ++p) {
            const BRow* next = rowAt(p);
            if (HasRuleInGap(row, next, rulings)) {
                ++credit;
                break;
            }
            const float gap = rowAt(p - 1)->GetContentBottom(false) - next->GetContentTop(false);
            // The first gap is the starting value of largest, so the test waits for credit. Gaps
            // of 10, 12 and 20 stop at the third, since 20 exceeds 1.5 times 12.
            if (credit > 0 && gap > 1.5f * largest) {
                ++credit;
                break;
            }
            largest = std::max(largest, gap);
            const float size = DominantSize(next), before = DominantSize(rowAt(p - 1));
            if (size >= 0 && before >= 0 && size < before &&
                next->GetContentTop(false) < row->GetContentBottom(false)) {
                ++credit;
                break;
            }
            const int nextFill = next->ClassifyFill(lineStarts, false);
            if (nextFill == 0 || nextFill == 2) {
                ++credit;
                break;
            }
            // The look ahead met no separator, so any credit is disregarded and the distances to
            // the neighbouring rows decide.
            if (nextFill == 3 || (nextFill == 1 && p == count - 1)) {
                bySpacing = true;
                break;
            }
            ++credit;
        }
        if (!bySpacing && credit > 0) {
            --credit;
            ++block;
            continue;
        }
        if (block == 0)
            return false;
        // The undecided row joins whichever neighbour is nearer by its bottom edge. Bottoms at
        // 700, 690 and 670 give 10 against 20, so it stays with the block above. Row i + 1 exists
        // because the last row returned earlier.
        if (rowAt(block - 1)->GetBottom() - row->GetBottom() < row->GetBottom() - rowAt(i + 1)->GetBottom())
            ++block;
        break;
    }
    // Both parts must keep at least one row.
    if (block <= 0 || block >= count)
        return false;
    const BRow* upper = rowAt(block - 1);
    const BRow* lower = rowAt(block);
    // No cut through a vertical rule or between rows that overlap in height.
    if (HasVerticalRuleAcross(upper, lower, joiningLines) ||
        upper->GetContentBottom(false) < lower->GetContentTop(false) || HasRowHeaderColumnBelow(block))
        return false;
    CutAt(block, gapObjects, spacingHint, mode);
    return true;
}

// Walks up from the last row and counts how many rows to cut off the bottom. An empty table skips
// the loop and returns false through the final range check.
bool BTable::SplitTrailingBlock(const CEDOCObList* gapObjects, const CEDOCObList* /*rulings*/,
                                const CEDOCObList* joiningLines, bool spacingHint, const CEDOCObList& lineStarts,
                                int mode)
{
    if (!HasHorizontalMerges() && !HasRuleOrNumericColumn() && !coversSegment)
        return false;
    const std::vector<BRow*> list = RowsOf(*this);
    const int count = static_cast<int>(list.size());
    auto rowAt = [&](int i) { return list[static_cast<size_t>(i)]; };
    // looked counts the rows visited and cutRows those to cut, both from the bottom. below is the
    // nearest lower row that serves as reference for gaps and vertical rules, or -1 before there
    // is one.
    int looked = 0, cutRows = 0, below = -1;
    float keptGap = -1;
    for (int i = count - 1; i >= 0; --i) {
        const BRow* row = rowAt(i);
        if (below >= 0 && HasVerticalRuleAcross(row, rowAt(below), joiningLines))
            return false;
        const int fill = row->ClassifyFill(lineStarts, false);
        bool becomesBelow = true;
        if (fill == 0 || fill == 2) {
            // Takes this row and everything beneath it, including rows that were passed over
            // earlier.
            looked = cutRows = looked + 1;
        } else if (fill == 3) {
            break;
        } else {
            // Reaching the top row undecided means nothing above it could remain as the table.
            if (i == 0)
                return false;
            const BRow* u1 = rowAt(i - 1);
            const BRow* u2 = i >= 2 ? rowAt(i - 2) : nullptr;
            // With only one row above there is no second gap to compare, so spaced stays true and
            // far false. Otherwise, for g2 = 10, spaced needs g1 above 11 and far above 17.5; a
            // gap of 15 therefore also needs a different font or size to count as foreign.
            bool spaced = true, far = false;
            if (u2) {
                const float g1 = u1->GetContentBottom(false) - row->GetContentTop(false);
                const float g2 = u2->GetContentBottom(false) - u1->GetContentTop(false);
                spaced = g1 >= 0 && g1 > 1.1f * g2;
                far = g1 >= 0 && g1 > 1.75f * g2;
            }
            const CEDOCPhrase* dominant = row->GetDominantPhrase();
            const bool foreign = far || (dominant && !HasPhraseLike(u1, dominant));
            const float width = dominant ? CharWidth(*dominant) : 1.0f;
            const float rowLeft = row->GetFirstContentLeft();
            const bool sticksOut = rowLeft < GetContentLeft(0, i - 1) - width ||
                                   row->GetLastContentRight() > GetContentRight(0, i - 1) + width;
            // The last condition keeps the default value of spaced from cutting the bottom row
            // when just one row stands above it.
            if (spaced && foreign && !row->IsNumeric() && (below >= 0 || u2)) {
                looked = cutRows = looked + 1;
            } else if (sticksOut && !u1->LastCellStartsAt(rowLeft) &&
                       !(u1->GetContentBottom(false) < row->GetContentTop(false))) {
                looked = cutRows = looked + 1;
                // A row cut for sticking out is no reference for the rows above, so their gaps and
                // rule checks still use the earlier below.
                becomesBelow = false;
            } else {
                const bool allCut = cutRows == looked;
                const float gap = below >= 0 ? row->GetContentBottom(false) - rowAt(below)->GetContentTop(false) : 0;
                ++looked;
                // If everything beneath is already cut, a row no farther from it than the last
                // measured gap goes along. keptGap is -1 until two reference rows are known.
                if (allCut && below >= 0 && keptGap >= gap)
                    ++cutRows;
                // A gap wider than the one measured just beneath moves the cut to this place. Two
                // plain rows 10 apart with 14 above them give looked = 3 and cutRows = 2.
                if (looked > 2 && below >= 0 && gap > keptGap)
                    cutRows = looked - 1;
            }
        }
        if (becomesBelow) {
            // Updated after the decision, so that each row is compared with the gap beneath it and
            // not with its own.
            if (below >= 0)
                keptGap = row->GetContentBottom(false) - rowAt(below)->GetContentTop(false);
            below = i;
        }
    }
    if (cutRows <= 0 || cutRows >= count)
        return false;
    // Turns the count from the bottom into a row index: 3 of 10 rows cut at 7.
    CutAt(count - cutRows, gapObjects, spacingHint, mode);
    return true;
}

// Returns the zero-based index of the row where the second header starts, or 0 for none. It
// compares font weights in the value columns only, moving from header to body to candidate and
// never back.
int BTable::FindRepeatedHeaderRow() const
{
    const std::vector<BRow*> list = RowsOf(*this);
    // The value columns start at the smallest index where some row has its second filled cell. One
    // row filled at 0 and 2 and another at 0 and 1 give 1. Merged cells are not filled but still
    // advance the index.
    int firstValue = GetColumnCount();
    for (const BRow* row : list) {
        int filled = 0, index = 0;
        ListPosition p;
        for (const BCell* cell = row->FirstCell(p); cell; cell = row->NextCell(p), ++index) {
            if (cell->mergedLeft || cell->IsEmpty(false, false))
                continue;
            if (++filled == 2) {
                firstValue = std::min(firstValue, index);
                break;
            }
        }
    }
    auto valuePhrases = [&](const BRow* row) {
        std::vector<const CEDOCPhrase*> phrases;
        int index = 0;
        ListPosition p;
        for (const BCell* cell = row->FirstCell(p); cell; cell = row->NextCell(p), ++index) {
            if (index < firstValue || cell->mergedLeft)
                continue;
            CEDOCObList objects;
            cell->CollectObjects(objects, false, true, true);
            for (ListPosition o = objects.GetHeadPosition(); o;)
                if (const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(o)))
                    phrases.push_back(phrase);
        }
        return phrases;
    };
    // True for an empty list, so callers handle rows without value phrases first. The sign is
    // matched exactly.
    auto all = [](const std::vector<const CEDOCPhrase*>& phrases, const CEDOCPhrase* reference, int sign) {
        for (const CEDOCPhrase* phrase : phrases)
            if (CompareFontWeight(phrase, reference) != sign)
                return false;
        return true;
    };
    enum { kStart, kHeader, kBody, kCandidate } state = kStart;
    const CEDOCPhrase* header = nullptr;
    const CEDOCPhrase* candidate = nullptr;
    int lastHeader = 0, lastBody = 0, waiting = 0;
    float largestGap = 0, candidateGap = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::vector<const CEDOCPhrase*> phrases = valuePhrases(list[i]);
        const float gap = i > 0 ? list[i - 1]->GetContentBottom(false) - list[i]->GetContentTop(false) : 0.0f;
        if (state == kCandidate) {
            // The gap above the candidate must stay wider than those after it until a body row
            // confirms it. Rows without value phrases are held to this too.
            if (gap >= candidateGap)
                return 0;
            if (phrases.empty())
                continue;
            const int order = CompareFontWeight(phrases.front(), candidate);
            if (order > 0)
                return 0;
            if (order == 0) {
                // waiting is zero-based and number one-based, so a candidate at index 7 may be
                // followed by equal rows at 8 and 9, while one at 10 gives 4 and fails.
                if (number - waiting > 3 || !all(phrases, candidate, 0))
                    return 0;
                continue;
            }
            // The first lighter row decides: all its value phrases must be lighter than the
            // candidate.
            return all(phrases, candidate, -1) ? waiting : 0;
        }
        if (phrases.empty()) {
            // Label-only rows do not change the state, but their gaps raise the bar a second
            // header has to clear.
            largestGap = std::max(largestGap, gap);
            continue;
        }
        if (state == kStart) {
            header = phrases.front();
            lastHeader = number;
            state = kHeader;
            continue;
        }
        const int order = CompareFontWeight(phrases.front(), header);
        if (state == kHeader) {
            if (order > 0)
                return 0;
            if (order == 0) {
                // lastBody is still 0 here, so further header rows must lie within the first three
                // rows of the table.
                if (number - lastBody > 3 || !all(phrases, header, 0))
                    return 0;
                lastHeader = number;
            } else {
                if (!all(phrases, header, -1))
                    return 0;
                lastBody = number;
                state = kBody;
            }
            largestGap = std::max(largestGap, gap);
            continue;
        }
        // Body.
        if (order < 0) {
            if (!all(phrases, header, -1))
                return 0;
            lastBody = number;
            largestGap = std::max(largestGap, gap);
            continue;
        }
        // A candidate needs its last body row at least three rows below the last header row, a gap
        // wider than all recorded so far, and one weight throughout. A header in row 1 with body
        // rows 2 to 4 just meets the first condition.
        if (lastBody - lastHeader < 3 || !(gap > largestGap) || !all(phrases, phrases.front(), 0))
            return 0;
        candidate = phrases.front();
        waiting = static_cast<int>(i);
        candidateGap = gap;
        state = kCandidate;
    }
    // Also reached when a candidate is still waiting for a lighter row beneath it, which then does
    // not count.
    return 0;
}
