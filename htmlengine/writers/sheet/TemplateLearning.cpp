/*
 * Derives the column positions of a document template from one page. LearnTemplateColumns lays the
 * page out, runs the sheet passes over its chain, finds the header row and its intervals, collects
 * the columns of the rows in the header's region, joins or splits them with the help of headings
 * and vertical rulings, and stores the boundaries in the document. Header and columns travel as
 * lists of left and right edges ordered from left to right, and the neighbour tests rely on that
 * order. One step can also merge items of the chain that later steps read, so their sequence
 * matters.
 */
#include "htmlengine/writers/sheet/TemplateLearning.h"

#include "htmlengine/reader/objects/NumberTests.h"
#include "htmlengine/writers/sheet/SheetPasses.h"
#include "htmlengine/writers/sheet/SpreadsheetLayout.h"

#include <algorithm>
#include <cmath>

namespace glean {

namespace {

bool Qualifies(const CTextItem* item) { return item->live == 1 && item->isPicture == 0 && item->rowNumber > 0; }

bool InRegion(const CTextItem* item, const RowRegion& region) { return Qualifies(item) && region.Contains(item->rowNumber); }

double Right(const CTextItem* item) { return item->textRight; }

// The item may stick out by 1.0 on either side: the span 100-150 covers an item at 99-151.
bool Covers(const ColumnSpan& span, const CTextItem* item)
{
    return span.left - 1.0 <= item->left && Right(item) <= span.right + 1.0;
}

bool HasText(const CTextItem* item)
{
    return item->count > 1 || (item->count == 1 && !IsSeparatorChar(item->text[0]));
}

// Sorts a copy, so the page's table keeps its order. Clamping the count keeps the range inside the
// array.
std::vector<Ruling> Sorted(const RulingTable& table)
{
    std::vector<Ruling> rulings(table.entries.begin(), table.entries.begin() + std::clamp(table.count, 0, RulingTable::kCapacity));
    std::stable_sort(rulings.begin(), rulings.end(), [](const Ruling& a, const Ruling& b) { return a.position < b.position; });
    return rulings;
}

// Span j is absorbed by its left neighbour, gap included: 10-40 and 50-90 become 10-90. Needs j of
// at least 1.
void RemoveSpan(ColumnSpans& spans, std::size_t j)
{
    spans[j - 1].right = spans[j].right;
    spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(j));
}

bool IsDecimalItem(CTextItem* item, const CellNumberOptions& numbers)
{
    if (numbers.europeanNumbers && !IsEuropeanNumber(item->text.data(), item->count)) return false;
    return LooksLikeNumber(item->text.data(), 0, item->count, numbers.trailingMinus, numbers.europeanNumbers) &&
           IsDecimalFraction(item->text.data(), 0, item->count, numbers.trailingMinus, numbers.europeanNumbers);
}

} // namespace

// Parts neighbouring items of a row, as the interval merging expects: an item at 10-62 followed by
// one starting at 60 is cut to end at 59.9.
void TrimRowOverlaps(CTextItem* chain)
{
    CTextItem* previous = nullptr;
    for (CTextItem* item = chain; item; item = item->next) {
        if (item->live != 1 || item->isPicture != 0) continue;
        if (previous && previous->rowNumber == item->rowNumber && previous->textRight >= item->left)
            previous->textRight = item->left - 0.1f;
        previous = item;
    }
}

// Sweeps the sorted intervals of two rows from left to right into one list; e is the right end of
// the last interval written. A wide heading is cut by the narrower ones beside it: 10-100 against
// 10-40 and 60-100 gives 10-40 and 60-100. Overlapping intervals with no further neighbour in
// reach fuse: 10-40 and 30-60 give 10-60. False means that the column limit was reached, and m may
// then be incomplete.
bool MergeRowIntervals(const ColumnSpans& b, const ColumnSpans& c, ColumnSpans& m)
{
    m.clear();
    double e = -1.0;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < b.size() && j < c.size()) {
        const ColumnSpan& bi = b[i];
        const ColumnSpan& cj = c[j];
        double left = 0;
        if (bi.left > e && cj.left > e) {
            if (cj.right < bi.left) {
                m.push_back(cj);
                e = cj.right;
                ++j;
                if (m.size() >= kMaxLearnedColumns || j >= kMaxLearnedColumns) return false;
                continue;
            }
            if (cj.left > bi.right) {
                m.push_back(bi);
                e = bi.right;
                ++i;
                if (m.size() >= kMaxLearnedColumns || i >= kMaxLearnedColumns) return false;
                continue;
            }
            left = std::min(bi.left, cj.left);
        } else {
            left = bi.left <= e ? cj.left : bi.left;
        }
        double right = std::min(bi.right, cj.right);
        const double x = std::max(bi.right, cj.right);
        // If the wider interval reaches the next one in either list, only the narrower end is
        // taken, and the rest of the wider interval stays for the next round.
        const bool bBounds = i + 1 < b.size() && x >= b[i + 1].left;
        const bool cBounds = j + 1 < c.size() && x >= c[j + 1].left;
        if (!bBounds && !cBounds) right = x;
        m.push_back({left, right});
        if (bi.right <= right) ++i;
        if (cj.right <= right) ++j;
        e = right;
        if (m.size() >= kMaxLearnedColumns || i >= kMaxLearnedColumns || j >= kMaxLearnedColumns) return false;
    }
    for (; i < b.size(); ++i) m.push_back(b[i]);
    for (; j < c.size(); ++j) m.push_back(c[j]);
    return m.size() <= kMaxLearnedColumns;
}

// Goes down the rows and merges a row with the one before it; the merge with the most intervals
// becomes the header, with kind 2 for two joined rows and 1 for a row alone. A later row needs
// strictly more intervals, so the upper one wins a tie. A row is judged when a later one starts,
// which means the last row is never a header. Corrections for two-row headers follow. False means
// that a column limit was exceeded.
bool DetectHeaderColumns(CTextItem* chain, const CRenderPage* page, const CellNumberOptions& numbers,
                         HeaderColumns& out)
{
    out = HeaderColumns();
    const std::vector<Ruling> rulings = page ? Sorted(page->horizontalRulings) : std::vector<Ruling>();
    std::size_t v = rulings.size();
    ColumnSpans before;
    ColumnSpans current;
    ColumnSpans merged;
    bool haveRow = false;
    int32_t row = 0;
    int32_t previousKey = 0;
    int32_t marked = 0;
    int32_t decimals = 0;
    std::size_t widest = 0;
    double pageLeft = 1e9;
    double pageRight = -1e9;
    auto firstPass = [](const CTextItem* item) { return Qualifies(item) && HasText(item); };

    for (CTextItem* item = chain; item; item = item->next) {
        if (!firstPass(item)) continue;
        // In the end v is the index of the first ruling that lies lower than 2.0 above the highest
        // item top; the ruling test further down starts there.
        for (std::size_t k = 0; k < v; ++k)
            if (rulings[k].position > item->top - 2.0) {
                v = k;
                break;
            }
        pageLeft = std::min(pageLeft, static_cast<double>(item->left));
        pageRight = std::max(pageRight, Right(item));
        if (!haveRow || item->rowNumber > row) {
            if (!current.empty()) {
                if (!MergeRowIntervals(before, current, merged)) return false;
                const bool joined = !before.empty();
                before = current;
                // Two or more hits for dates and decimal numbers in a row rule it out as a header.
                if (merged.size() > out.spans.size() && marked + decimals < 2) {
                    out.spans = merged;
                    out.headerRow = row;
                    out.kind = joined ? 2 : 1;
                }
            }
            current.clear();
            marked = decimals = 0;
            CTextItem* next = nullptr;
            for (CTextItem* p = item->next; p; p = p->next)
                if (firstPass(p)) {
                    next = p;
                    break;
                }
            // An item alone on its row acts like a title: it is not collected, and the row above
            // it can no longer be joined to the one below.
            if (next && next->rowNumber > item->rowNumber) {
                before.clear();
                haveRow = false;
                continue;
            }
            haveRow = true;
            row = item->rowNumber;
            // A wide vertical distance also keeps rows apart: more than 22 at font size 10, and
            // never 15 or less for small type.
            if (previousKey > 0 && item->rowKey - previousKey > std::max(2.2 * item->avgFontSize, 15.0)) before.clear();
            previousKey = item->rowKey;
        }
        current.push_back({item->left, Right(item)});
        if (current.size() > kMaxLearnedColumns) return false;
        widest = std::max(widest, current.size());
        if (item->isDate) ++marked;
        if (IsDecimalItem(item, numbers)) ++decimals;
    }
    if (out.kind < 2) return true;

    // Rulings above and below the header row make it a header of its own.
    if (rulings.size() > 1) {
        ColumnSpans header;
        double headerTop = 1e9, headerBottom = -1e9, aboveBottom = -1.0, belowTop = -1.0;
        int32_t aboveCount = 0;
        bool haveBelow = false;
        for (CTextItem* item = chain; item; item = item->next) {
            if (!Qualifies(item)) continue;
            const double low = std::min(item->bottom, item->top);
            const double high = std::max(item->bottom, item->top);
            if (item->rowNumber == out.headerRow) {
                header.push_back({item->left, Right(item)});
                if (header.size() > kMaxLearnedColumns) return false;
                headerTop = std::min(headerTop, low);
                headerBottom = std::max(headerBottom, high);
            } else if (item->rowNumber == out.headerRow - 1) {
                aboveBottom = std::max(aboveBottom, high);
                if (++aboveCount > kMaxLearnedColumns) return false;
            } else if (item->rowNumber == out.headerRow + 1) {
                belowTop = haveBelow ? std::min(belowTop, low) : low;
                haveBelow = true;
            }
        }
        // The header row stands alone when a full-width ruling lies between it and the row above,
        // the next ruling lies between it and the row below, and it has more items than the row
        // above. A full-width ruling may end up to 2.0 short of the text's right edge.
        auto fullWidth = [&](const Ruling& r) { return r.start <= pageLeft && r.end >= pageRight - 2.0; };
        for (std::size_t k = v; k < rulings.size(); ++k) {
            if (!fullWidth(rulings[k])) continue;
            const double y = rulings[k].position;
            const bool nextFits = k + 1 < rulings.size() && fullWidth(rulings[k + 1]) &&
                                  headerBottom <= rulings[k + 1].position && rulings[k + 1].position <= belowTop;
            if (!(aboveBottom <= y && y <= headerTop) || !nextFits || static_cast<int32_t>(header.size()) <= aboveCount)
                break;
            out.spans = header;
            out.kind = 1;
        }
    }
    if (out.kind < 2) return true;

    // A header row of one item that an interval of its own holds belongs to the row above.
    std::vector<CTextItem*> headerItems;
    for (CTextItem* item = chain; item; item = item->next) {
        if (!Qualifies(item)) continue;
        if (item->rowNumber > out.headerRow) break;
        if (item->rowNumber == out.headerRow) headerItems.push_back(item);
        if (headerItems.size() > kMaxLearnedColumns) return false;
    }
    if (headerItems.size() == 1) {
        CTextItem* only = headerItems.front();
        int32_t j = -1;
        for (std::size_t k = 0; k < out.spans.size(); ++k)
            if (Covers(out.spans[k], only)) j = static_cast<int32_t>(k);
        // Interval 0 has no left neighbour to fold into. Otherwise, if no item of the row above
        // lies in the interval, it is absorbed and the header moves up a row: a lone item in
        // 120-160 beside 10-80 leaves 10-160.
        if (j > 0) {
            bool covered = false;
            for (CTextItem* p = only->prevLinked; p && p->rowNumber == out.headerRow - 1; p = p->prevLinked)
                if (p->live == 1 && p->isPicture == 0 && Covers(out.spans[static_cast<std::size_t>(j)], p)) covered = true;
            if (!covered) {
                RemoveSpan(out.spans, static_cast<std::size_t>(j));
                --out.headerRow;
                out.kind = 1;
                return true;
            }
        }
    }

    // An amount grouped in thousands below a grouped header spans two intervals: join them.
    std::vector<uint8_t> marks(out.spans.size(), 0);
    bool grouped = false;
    for (CTextItem* item : headerItems) {
        for (std::size_t k = 0; k + 1 < out.spans.size(); ++k)
            if (Covers(out.spans[k], item)) marks[k] = 1;
        if (HasThousandsGrouping(item->text.data(), item->count)) grouped = true;
    }
    if (grouped) {
        for (CTextItem* item = chain; item; item = item->next) {
            if (!Qualifies(item) || item->rowNumber != out.headerRow + 1) continue;
            if (!LooksLikeNumber(item->text.data(), 0, item->count, numbers.trailingMinus, numbers.europeanNumbers))
                continue;
            for (std::size_t j = 1; j < out.spans.size(); ++j) {
                // With intervals 100-120 and 125-150, an amount at 102-151 passes the tests: 102 <
                // 120, 120 < 149 and 150 < 153, so they become 100-150. Two marked intervals stay
                // apart.
                const bool bothMarked = j < marks.size() && marks[j - 1] && marks[j];
                if (item->left < out.spans[j - 1].right && out.spans[j - 1].right < Right(item) - 2.0 &&
                    out.spans[j].right < Right(item) + 2.0 && !bothMarked)
                    RemoveSpan(out.spans, j);
            }
        }
    }

    // Intervals that only a word of the row above opened, between two header columns.
    if (out.spans.size() > widest) {
        auto firstInside = [&](const CTextItem* item) {
            for (std::size_t k = 0; k < out.spans.size(); ++k)
                if (item->left - 1.0 < out.spans[k].left && out.spans[k].right < Right(item) + 1.0) return static_cast<int32_t>(k);
            return -1;
        };
        auto inside = [](const CTextItem* item, const ColumnSpan& span) {
            return item->left - 1.0 < span.left && span.right < Right(item) + 1.0;
        };
        bool someKept = false;
        bool anyAbove = false;
        CTextItem* previous = nullptr;
        for (CTextItem* item = chain; item; item = item->next) {
            if (!Qualifies(item)) continue;
            if (item->rowNumber >= out.headerRow) break;
            if (item->rowNumber == out.headerRow - 1) {
                anyAbove = true;
                bool removed = false;
                const int32_t j = firstInside(item);
                if (j > 0 && j < static_cast<int32_t>(out.spans.size()) - 1) {
                    const auto uj = static_cast<std::size_t>(j);
                    const double previousRight = previous && previous->rowNumber == item->rowNumber ? Right(previous) : -1.0;
                    CTextItem* next = item->next;
                    const double nextLeft = next && next->rowNumber == item->rowNumber ? next->left : 10000.0;
                    // The word must be alone over the three intervals around it, and header items
                    // must lie over both neighbours. A word at 80-120 between header columns 10-50
                    // and 150-200 then loses its interval. The values -1 and 10000 stand for a
                    // missing neighbour in the row.
                    if (previousRight < out.spans[uj - 1].left && nextLeft > out.spans[uj + 1].right) {
                        bool leftSide = false;
                        bool rightSide = false;
                        for (CTextItem* p = item->next; p; p = p->next) {
                            if (!Qualifies(p)) continue;
                            if (p->rowNumber > out.headerRow) break;
                            if (p->rowNumber != out.headerRow) continue;
                            leftSide = leftSide || inside(p, out.spans[uj - 1]);
                            rightSide = rightSide || inside(p, out.spans[uj + 1]);
                        }
                        if (leftSide && rightSide) {
                            out.spans.erase(out.spans.begin() + j);
                            removed = true;
                        }
                    }
                }
                someKept = someKept || !removed;
            }
            previous = item;
        }
        // When no item of the row above was kept, the header is the lower row alone.
        if (anyAbove && !someKept) out.kind = 1;
    }
    return true;
}

// Takes the leftmost item starting at or beyond e, then widens its column until no item that
// starts inside sticks out. Items at 10-40, 30-60 and 70-90 give 10-60.01 and 70-90. Collecting
// stops without an error at kMaxLearnedColumns.
ColumnSpans CollectRegionColumns(CTextItem* chain, const RowRegion& region)
{
    ColumnSpans columns;
    double e = 0;
    while (columns.size() < kMaxLearnedColumns) {
        const CTextItem* first = nullptr;
        for (CTextItem* item = chain; item; item = item->next)
            if (InRegion(item, region) && item->left >= e && (!first || item->left < first->left)) first = item;
        if (!first) break;
        ColumnSpan column{first->left, Right(first)};
        // One pass is not enough: a widened column can take in items that were passed over earlier
        // in the chain.
        for (bool changed = true; changed;) {
            changed = false;
            for (CTextItem* item = chain; item; item = item->next)
                if (InRegion(item, region) && item->left >= e && item->left < column.right && Right(item) > column.right) {
                    column.right = Right(item) + 0.01;
                    changed = true;
                }
        }
        columns.push_back(column);
        e = column.right;
    }
    return columns;
}

// Joins two neighbouring columns that hold one item each when the items follow each other in the
// chain, lie no more than 1.1 font sizes apart and fit between the headings on either side of one
// heading. The second item is merged into the first and deleted, so the chain changes along with
// the columns. Without header intervals nothing is joined.
void MergeSingleBlockColumns(ColumnSpans& columns, const ColumnSpans& header, const RowRegion& region,
                             CTextItem*& chain)
{
    auto single = [&](const ColumnSpan& column) -> CTextItem* {
        CTextItem* found = nullptr;
        int32_t count = 0;
        for (CTextItem* item = chain; item; item = item->next)
            if (InRegion(item, region) && item->left >= column.left && Right(item) <= column.right) {
                found = item;
                ++count;
            }
        return count == 1 ? found : nullptr;
    };
    bool joinable = true;
    for (std::size_t k = 1; k < columns.size();) {
        CTextItem* first = joinable ? single(columns[k - 1]) : nullptr;
        CTextItem* second = first ? single(columns[k]) : nullptr;
        bool join = false;
        if (second && first->next == second && second->left - Right(first) <= 1.1 * first->avgFontSize) {
            for (std::size_t j = 0; j < header.size() && !join; ++j) {
                const double before = j == 0 ? -1.0 : header[j - 1].right;
                const double after = j + 1 < header.size() ? header[j + 1].left : 10000.0;
                join = first->left > before + 1.0 && Right(second) < after - 1.0;
            }
        }
        if (!join) {
            joinable = true;
            ++k;
            continue;
        }
        first->MergeWith(*second);
        Unlink(chain, second);
        second->live = 0;
        second->FreeContents();
        delete second;
        RemoveSpan(columns, k);
        // The merged column is not compared with its new right neighbour; the next round only
        // moves k on.
        joinable = false;
    }
}

// A ruling counts when it lies more than 4 inside the space between p and q. One within the column
// cuts it: 100-200 at 150 gives 100-149 and 150-200. The right part is visited next and can be cut
// by a further ruling, but not by the same one, which lies only 1 beyond the new left part.
void SplitColumnsAtRulings(ColumnSpans& columns, const ColumnSpans& header, const CRenderPage* page)
{
    if (!page) return;
    const std::vector<Ruling> rulings = Sorted(page->verticalRulings);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const double p = i == 0 ? -1.0 : columns[i - 1].right;
        const double q = i + 1 < columns.size() ? columns[i + 1].left - 1.0 : 10000.0;
        for (const Ruling& ruling : rulings) {
            const double x = ruling.position;
            if (!(p + 4.0 < x && x < q - 4.0) || columns.size() >= kMaxLearnedColumns) continue;
            const ColumnSpan column = columns[i];
            ColumnSpan a;
            ColumnSpan b;
            if (x > column.left + 3.0 && x < column.right - 7.0) {
                a = {column.left, x - 1.0};
                b = {x, column.right};
            } else if (x > column.left + 3.0) {
                const auto h = std::find_if(header.begin(), header.end(), [&](const ColumnSpan& s) { return s.left >= x && s.right <= q; });
                if (h == header.end()) continue;
                a = {x, q - 1.0};
                b = {q, column.right};
            } else {
                // A ruling left of the text opens a column of its own only if a heading stands
                // between the previous column and the ruling: with p at 50, a heading at 55-75 and
                // a ruling at 80, the column 100-200 becomes 51-79 and 80-200.
                const auto h = std::find_if(header.begin(), header.end(), [&](const ColumnSpan& s) { return s.left >= p && s.right <= x; });
                if (h == header.end()) continue;
                a = {p > 0 ? p + 1.0 : h->left, x - 1.0};
                b = {x, column.right};
            }
            if (a.right <= 0) continue;
            columns[i] = a;
            columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(i) + 1, b);
            break;
        }
    }
}

// Splits a column that still holds several items in one row or several headings. Here n is the
// largest number of items in a row, r that row and h the number of headings inside; as a rule the
// larger of n and h sets the number of parts m. Columns already split stay changed when a later
// one makes it return false.
bool SubdivideColumns(ColumnSpans& columns, const ColumnSpans& header, const RowRegion& region, CTextItem* chain)
{
    for (std::size_t i = 0; i < columns.size();) {
        const ColumnSpan column = columns[i];
        auto inColumn = [&](const CTextItem* item) {
            return InRegion(item, region) && item->left > column.left - 2.0 && item->left <= column.right;
        };
        int32_t n = 0;
        int32_t r = 0;
        int32_t rowCount = 0;
        int32_t row = 0;
        double g = 0;
        double s = 0;
        const CTextItem* previous = nullptr;
        for (CTextItem* item = chain; item; item = item->next) {
            if (!inColumn(item)) continue;
            if (item->rowNumber > row) {
                row = item->rowNumber;
                rowCount = 0;
            }
            ++rowCount;
            if (rowCount == 2 && previous && previous->rowNumber == row && item->left - Right(previous) > g) {
                g = item->left - Right(previous);
                s = item->avgFontSize;
            }
            if (rowCount > n) {
                n = rowCount;
                r = row;
            }
            previous = item;
        }
        ColumnSpans inside;
        for (const ColumnSpan& h : header)
            if (h.left > column.left - 2.0 && h.right <= column.right) inside.push_back(h);
        const auto h = static_cast<int32_t>(inside.size());
        int32_t m = h;
        // Two items under one heading may be parted by a mere word gap, so they make two columns
        // only from 2.5 font sizes on: at size 10 a gap of 25 splits and one of 24 does not.
        if (n == 2 && h == 1)
            m = g >= 2.5 * s ? 2 : 1;
        else if (n > h)
            m = n;
        if (static_cast<int32_t>(columns.size()) - 1 + m > kMaxLearnedColumns) return false;
        if (m <= 1) {
            ++i;
            continue;
        }
        ColumnSpans subs(static_cast<std::size_t>(m), column);
        std::size_t made = subs.size();
        if (h > n) {
            for (int32_t k = 0; k < m; ++k) {
                if (k + 1 < m) subs[static_cast<std::size_t>(k)].right = inside[static_cast<std::size_t>(k)].right;
                if (k > 0) subs[static_cast<std::size_t>(k)].left = inside[static_cast<std::size_t>(k)].left;
            }
        } else {
            std::vector<const CTextItem*> taken;
            for (CTextItem* item = chain; item && static_cast<int32_t>(taken.size()) < std::min(n, m); item = item->next)
                if (inColumn(item) && item->rowNumber == r && item->left >= column.left - 2.0) taken.push_back(item);
            for (std::size_t k = 0; k < taken.size(); ++k) {
                if (k > 0) subs[k].left = taken[k]->left;
                if (k + 1 < subs.size()) subs[k].right = Right(taken[k]);
            }
            double d = taken.empty() ? -1.0 : taken.back()->avgFontSize;
            for (std::size_t k = 0; k < subs.size() && columns.size() - 1 + subs.size() < kMaxLearnedColumns; ++k) {
                for (std::size_t hk = 0; hk + 1 < header.size(); ++hk) {
                    // The tolerance d halves with each comparison, down to 1.0. A part that
                    // reaches over the end of one heading and the start of the next is cut there:
                    // with d at 5, 100-200 and headings ending at 140 and starting at 160 give
                    // 100-140 and 160-200.
                    d = std::max(d * 0.5, 1.0);
                    const bool firstOfList = i == 0 && k == 0 && hk == 0;
                    if ((subs[k].left + d < header[hk].right || firstOfList) && header[hk + 1].left < subs[k].right - d) {
                        if (firstOfList) subs[k].left = std::min(subs[k].left, header[0].left);
                        const ColumnSpan rest{header[hk + 1].left, subs[k].right};
                        subs[k].right = header[hk].right;
                        subs.insert(subs.begin() + static_cast<std::ptrdiff_t>(k) + 1, rest);
                        break; // the tests go on with the new sub-column
                    }
                }
                if (columns.size() - 1 + subs.size() >= kMaxLearnedColumns) break;
            }
            made = subs.size();
        }
        // Boundaries go where the fewest items cross the gaps between the sub-columns.
        double gaps = 0;
        for (std::size_t k = 0; k + 1 < subs.size(); ++k) gaps += subs[k + 1].left - subs[k].right;
        // The probe moves in steps of 3, or of 1% of the total gap width when that exceeds 300,
        // and stops after 100 positions.
        const double step = gaps > 300 ? 0.01 * gaps : 3.0;
        std::size_t gap = 0;
        double x = subs[0].right + 2.0;
        int32_t positions = 0;
        int32_t least = -1;
        double firstLeast = 0;
        double lastLeast = 0;
        // Moves the left part's right end to 5 before the middle of the least crossed stretch, but
        // never back to the left. With a gap of 40-100 and the least count found from 51 to 81,
        // the middle is 66 and the end goes to 61.
        auto endGap = [&]() {
            if (least >= 0 && lastLeast > subs[gap].right) {
                const double c = (firstLeast + lastLeast) * 0.5;
                if (c + 5.0 < subs[gap + 1].left) subs[gap].right = std::max(subs[gap].right, c - 5.0);
            }
            least = -1;
        };
        while (x + step < subs.back().left - 1.0 && positions < 100 && gap + 1 < subs.size()) {
            ++positions;
            int32_t covering = 0;
            for (CTextItem* item = chain; item; item = item->next)
                if (InRegion(item, region) && item->left <= x && x <= Right(item)) ++covering;
            if (least < 0 || covering < least) {
                least = covering;
                firstLeast = lastLeast = x;
            } else if (covering == least) {
                lastLeast = x;
            }
            if (x + step > subs[gap + 1].left && gap + 2 < subs.size()) {
                endGap();
                ++gap;
                x = subs[gap].right + 2.0;
            } else {
                x += step;
            }
        }
        // The loop closes a gap only when another follows, so the last one is closed here.
        if (gap + 1 < subs.size()) endGap();
        columns[i] = subs[0];
        columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(i) + 1, subs.begin() + 1, subs.end());
        if (columns.size() > kMaxLearnedColumns) columns.resize(kMaxLearnedColumns);
        i += made;
    }
    return true;
}

// A boundary is the middle of the gap between two columns: between 140 and 161 it is 150.5, stored
// as 150. A vertical ruling in the gap replaces the middle if the page has more than two, it is
// longer than 200, and successive rulings found there lie less than 2.0 apart. Column 0 starts at
// 0, whatever the left edge of its text.
void SetLearnedPositions(CDocumentBase& document, const ColumnSpans& columns, const CRenderPage* page)
{
    const std::size_t count = std::min<std::size_t>(columns.size(), CDocumentBase::kMaxColumns);
    document.columnCount = static_cast<int32_t>(count);
    document.columnPositions[0] = 0;
    const std::vector<Ruling> rulings = page && page->verticalRulings.count > 2 ? Sorted(page->verticalRulings)
                                                                                 : std::vector<Ruling>();
    for (std::size_t i = 1; i < count; ++i) {
        const double from = columns[i - 1].right;
        const double to = columns[i].left;
        double x = (from + to) * 0.5;
        const Ruling* last = nullptr;
        bool apart = false;
        for (const Ruling& r : rulings) {
            if (r.position < from || r.position > to || std::fabs(r.end - r.start) <= 200) continue;
            if (last && r.position - last->position >= 2.0) apart = true;
            last = &r;
        }
        if (last && !apart) x = last->position;
        // Clamping comes first, because converting a double outside the range of int32_t is
        // undefined.
        document.columnPositions[i] = static_cast<int32_t>(std::clamp(x, -2e9, 2e9));
    }
}

// Compacts both arrays in place; kept never passes i, so unread entries are not overwritten. The
// distance is taken from the last kept position: with gap 1, the positions 0, 100, 101, 102 become
// 0, 100, 102. The sum is 64-bit, so it cannot overflow.
void MergeColumnPositions(CDocumentBase& document, int32_t gap)
{
    if (document.columnCount < 2) return;
    int32_t kept = 1;
    for (int32_t i = 1; i < document.columnCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (int64_t{document.columnPositions[at]} <= int64_t{document.columnPositions[static_cast<std::size_t>(kept - 1)]} + gap)
            continue;
        document.columnPositions[static_cast<std::size_t>(kept)] = document.columnPositions[at];
        document.columnTypes[static_cast<std::size_t>(kept)] = document.columnTypes[at];
        ++kept;
    }
    document.columnCount = kept;
}

void SetDefaultTemplateColumns(CDocumentBase& document)
{
    document.columnCount = 2;
    document.columnPositions[0] = 0;
    document.columnPositions[1] = 300;
    document.columnTypes[0] = document.columnTypes[1] = "D";
}

// When it returns false the document is untouched, because the steps that can fail come before
// SetLearnedPositions. The page's second chain may have been rebuilt and altered by then.
bool LearnTemplateColumns(CTextPage& page, CDocumentBase& document, const CConversionOptions& options)
{
    bool text = false;
    for (const CTextItem* item = page.firstItem; item && !text; item = item->next) text = item->isPicture == 0 && item->count > 0;
    if (!text) return false;
    if (options.useOcr == 2 || (page.classification == 2 && options.useOcr != 3)) {
        document.columnCount = 2;
        document.columnPositions[0] = 0;
        document.columnPositions[1] = page.page ? page.page->width / 2 : 300;
        document.columnTypes[0] = document.columnTypes[1] = "D";
        return true;
    }
    // No document is passed, so the columns come from the page itself and not from a template the
    // document may already have.
    if (!SpreadsheetLayout(page, options.useOcr, nullptr)) return false;
    // A reference, so that a pass that replaces the head also updates the page's own pointer.
    CTextItem*& chain = page.secondChain;
    TrimRowOverlaps(chain);
    RemoveSeparatorRows(chain);
    MakeRowsMonotone(chain);
    DollarSignPass(chain, false, false);
    MergeCloseRows(chain, false);

    const CellNumberOptions numbers{options.text.europeanNumbers, options.text.trailingMinus};
    HeaderColumns header;
    if (!DetectHeaderColumns(chain, page.page, numbers, header)) return false;
    // The last row is not known yet; the loop below sets it to the row of the last visible text
    // item, before the region is first used.
    RowRegion region{header.headerRow, header.kind, 0};
    for (const CTextItem* item = chain; item; item = item->next)
        if (item->live == 1 && item->isPicture == 0) region.lastRow = item->rowNumber;
    ColumnSpans columns = CollectRegionColumns(chain, region);
    MergeSingleBlockColumns(columns, header.spans, region, chain);
    SplitColumnsAtRulings(columns, header.spans, page.page);
    if (!SubdivideColumns(columns, header.spans, region, chain)) return false;
    if (columns.empty()) return false;
    SetLearnedPositions(document, columns, page.page);
    // Dropping the fractions can leave neighbouring boundaries equal or one apart, and such
    // columns are joined. The types are set afterwards, for the final count.
    MergeColumnPositions(document, 1);
    for (int32_t i = 0; i < document.columnCount; ++i) document.columnTypes[static_cast<std::size_t>(i)] = "D";
    return true;
}

} // namespace glean
