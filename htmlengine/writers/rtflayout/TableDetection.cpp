/*
 * Finds tables among a page's text blocks by walking the block chain in row order and growing
 * columns, in twips, from the blocks' left and right edges. One candidate is open at a time: a
 * block widens a column, adds one, or spans several, which joins them, closes the table above the
 * row or drops the candidate. An accepted candidate becomes a TableRecord and its blocks are
 * relinked column by column and numbered, which hides them from the rest of the scan. Overlapping
 * blocks are moved apart and vertical rulings pruned beforehand, because column edges and the
 * joining of narrow columns depend on them.
 */
#include "htmlengine/reader/objects/NumberTests.h"
#include "htmlengine/writers/rtflayout/RtfLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace glean {

namespace {

// The scan stops as soon as a candidate reaches this many columns, which keeps the shifting in
// InsertColumn inside the Columns arrays.
constexpr int32_t kMaxColumns = 100;
constexpr int32_t kMaxPairs = 199;
// In twips, so 72 points: the widest gap between neighbouring columns while the minimum width is
// at its default or above.
constexpr int32_t kMaxGap = 1440;
constexpr int32_t kDefaultMinWidth = 1944;
// Twips. A column no wider than this may be joined to a neighbour even when blocks of the two were
// found side by side.
constexpr int32_t kKeepApartWidth = 60;
// Points, not twips: the height at the foot of the page where a row may continue a table but not
// widen it or add columns.
constexpr float kFooterStrip = 20.0f;

// Converts points to twips, dropping the fraction, so 10.37 points give 207. Values out of range
// are clamped because casting them to int32_t would be undefined; the negated comparisons also
// catch NaN, which ends up at the lower limit.
int32_t Twips(double points)
{
    const double v = 20.0 * points;
    if (!(v > -2e9)) return -2000000000;
    if (!(v < 2e9)) return 2000000000;
    return static_cast<int32_t>(v);
}

// A text block still free to join a table. OrderBlocks sets tableNumber, so the blocks of a
// recorded table stop being candidates and later renumbering passes leave them alone.
bool IsCandidate(const CTextItem* b) { return b && b->live == 1 && b->isPicture == 0 && b->tableNumber == 0; }
bool IsVisibleTextItem(const CTextItem* b) { return b && b->live == 1 && b->isPicture == 0; }
double Size(const CTextItem& b) { return b.avgFontSize; }
char16_t FirstChar(const CTextItem& b) { return b.count > 0 ? b.text[0] : u'\0'; }

// Pairs of columns, numbered from 0, that hold blocks standing side by side though on different
// rows. Such columns must stay apart, since joining them would put neighbours into one cell
// column. Entries are appended in scan order, so a prefix of the list is the state at an earlier
// row.
struct Pairs {
    std::array<int32_t, kMaxPairs> low{};
    std::array<int32_t, kMaxPairs> high{};
    int32_t count = 0;
    void Add(int32_t a, int32_t b)
    {
        // A full list drops further pairs silently; the table then merely has fewer reasons to
        // keep columns apart.
        if (count >= kMaxPairs) return;
        low[static_cast<size_t>(count)] = std::min(a, b);
        high[static_cast<size_t>(count)] = std::max(a, b);
        ++count;
    }
    // Expects a <= b, as Add stores the smaller number first, and looks only at the first upTo
    // pairs, so a caller can ignore those added by a row that is not part of the table.
    bool Has(int32_t a, int32_t b, int32_t upTo) const
    {
        for (int32_t k = 0; k < upTo; ++k)
            if (low[static_cast<size_t>(k)] == a && high[static_cast<size_t>(k)] == b) return true;
        return false;
    }
};

// Columns of a candidate table: lefts and rights in twips, ascending.
struct Columns {
    int32_t n = 0;
    std::array<int32_t, kMaxColumns + 1> L{};
    std::array<int32_t, kMaxColumns + 1> R{};
    int32_t Width(int32_t i) const { return R[static_cast<size_t>(i)] - L[static_cast<size_t>(i)]; }
    int32_t& l(int32_t i) { return L[static_cast<size_t>(i)]; }
    int32_t& r(int32_t i) { return R[static_cast<size_t>(i)]; }
    int32_t l(int32_t i) const { return L[static_cast<size_t>(i)]; }
    int32_t r(int32_t i) const { return R[static_cast<size_t>(i)]; }
};

// Scans one page for tables. Column indexes in Columns and Pairs count from 0, while a block's
// columnInTable counts from 1, hence the many +1 and -1 steps. Changes to the columns have to be
// mirrored in the blocks' numbers, and in the pairs when these are still needed.
class Detector {
public:
    Detector(CTextPage& page, CRenderPage& record, RtfPageState& state)
        : page_(page), record_(record), state_(state), minWidth_(state.minimumColumnWidth)
    {
    }
    void Run();

private:
    // Scan state.
    CTextItem* first_ = nullptr;
    // Row of first_, or -1 when no candidate is open. FindCutRow also reads it and leaves this row
    // out of its search.
    int32_t startRow_ = -1;
    Columns cols_;
    Pairs pairs_;
    CTextItem* prev_ = nullptr;
    // Last block before the row being scanned, and so the end of the table when that row turns out
    // not to belong to it.
    CTextItem* anchor_ = nullptr;
    // First block of the row being scanned; the scan resumes here after a table is closed above
    // the row.
    CTextItem* rowFirst_ = nullptr;
    int32_t lastRow_ = -1;
    // Row at which the candidate must be closed because a wide column splits there, or -1. It is
    // found late, after which the scan goes back to first_, so it has to survive Reset.
    int32_t cutRow_ = -1;
    // What was known just before the current row began: the block that ended the rows above the
    // previous row, the previous row's first block, and the pairs and columns found so far. It
    // lets a table be closed one row earlier than anchor_ would.
    struct Snapshot {
        CTextItem* anchor = nullptr;
        CTextItem* rowFirst = nullptr;
        int32_t pairCount = 0;
        Columns cols;
    } snap_;
    // tied_: the current block stands beside prev_. tiedAbove_: it stands beside a block a little
    // further back. ruled_: a horizontal ruling that reaches beyond one column lies above its row.
    bool tied_ = false;
    bool tiedAbove_ = false;
    bool ruled_ = false;
    // Set when a block lies clear of the one before after side-by-side pairs were seen. The
    // candidate is then accepted without Validate; each path that uses the flag clears it.
    bool confirmed_ = false;

    // Formats a message into state_.notes when the caller supplied a list. Text beyond 199
    // characters is cut off by vsnprintf. The attribute counts the hidden this as argument 1, so
    // the format is argument 2.
    void Note(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (!state_.notes) return;
        char text[200];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        state_.notes->push_back(text);
    }
    // Closes the candidate without touching the blocks' column numbers, cutRow_, confirmed_ or
    // prev_. Callers that need those cleared must do it themselves.
    void Reset()
    {
        cols_.n = 0;
        pairs_.count = 0;
        startRow_ = -1;
    }
    CTextItem* Chain() const { return page_.secondChain; }

    // Table operations.
    bool Validate(CTextItem* first, CTextItem* last, Columns& cols);
    bool MergeNarrow(CTextItem* first, CTextItem* last, Columns& cols, int32_t pairCount);
    bool MergeColumns(int32_t a, int32_t b, CTextItem* first, CTextItem* last, Columns& cols, Pairs* pairs);
    void Compact(CTextItem* first, CTextItem* last, Columns& cols);
    int32_t FindCutRow(int32_t column, const Columns& cols, CTextItem* first, CTextItem* last);
    int32_t CutRowOfColumn(int32_t c, const Columns& cols, CTextItem* first, CTextItem* last);
    void Record(CTextItem* first, CTextItem* last, Columns cols, bool mergeNarrow, int32_t pairCount, int32_t startN);
    void OrderBlocks(CTextItem* first, CTextItem* last);
    void InsertColumn(int32_t p, int32_t curL, int32_t curR);

    CTextPage& page_;
    CRenderPage& record_;
    RtfPageState& state_;
    int32_t minWidth_;
};

// Joins columns a to b, in either order and with everything between them, into the lower one, and
// closes the gap in the arrays, the blocks' numbers and, if given, the pairs. Joining indexes 1
// and 3 of five columns gives span 2: blocks numbered 3 and 4 become 2, number 5 becomes 3, and
// three columns remain. Only candidates are renumbered, between first and last or along the whole
// chain when either is null.
bool Detector::MergeColumns(int32_t a, int32_t b, CTextItem* first, CTextItem* last, Columns& cols, Pairs* pairs)
{
    if (a == b) return false;
    const int32_t lo = std::min(a, b);
    const int32_t hi = std::max(a, b);
    const int32_t span = hi - lo;
    cols.r(lo) = cols.r(hi);
    auto renumber = [&](CTextItem* block) {
        if (!IsCandidate(block)) return;
        const int32_t c = block->columnInTable;
        if (c >= lo + 2 && c <= hi + 1)
            block->columnInTable = lo + 1;
        else if (c > hi + 1)
            block->columnInTable = c - span;
    };
    if (first && last) {
        for (CTextItem* block = first; block; block = block->next) {
            renumber(block);
            if (block == last) break;
        }
    } else {
        for (CTextItem* block = Chain(); block; block = block->next) renumber(block);
    }
    // Here the numbers count from 0. A pair inside the joined range ends up naming one column
    // twice; the overlap test in Run passes over such pairs.
    if (pairs)
        for (int32_t k = 0; k < pairs->count; ++k)
            for (auto* v : {&pairs->low[static_cast<size_t>(k)], &pairs->high[static_cast<size_t>(k)]}) {
                if (*v >= lo + 1 && *v <= hi)
                    *v = lo;
                else if (*v > hi)
                    *v -= span;
            }
    // Runs upward so that each source entry is read before a later step overwrites it.
    for (int32_t i = hi + 1; i < cols.n; ++i) {
        cols.l(i - span) = cols.l(i);
        cols.r(i - span) = cols.r(i);
    }
    cols.n = std::max(0, cols.n - span);
    return true;
}

// Joins columns narrower than minWidth_ to a neighbour until none can be joined, and tells whether
// any were. A side is closed off when the two columns are a recorded pair or when a ruling runs
// within their combined extent, so narrow columns may remain. Only the first pairCount pairs
// count.
bool Detector::MergeNarrow(CTextItem* first, CTextItem* last, Columns& cols, int32_t pairCount)
{
    bool any = false;
    const RulingTable& vertical = record_.verticalRulings;
    // Looks for a vertical ruling between two x positions that reaches the bottom edge of the
    // table's first or last block. A ruling that touches neither does not keep columns apart.
    auto ruledAt = [&](int32_t from, int32_t to) {
        for (int32_t k = 0; k < vertical.count; ++k) {
            const Ruling& v = vertical.entries[static_cast<size_t>(k)];
            const bool crosses = (first && v.start <= first->bottom && first->bottom <= v.end) ||
                                 (last && v.start <= last->bottom && last->bottom <= v.end);
            const int32_t x = Twips(v.position);
            if (crosses && from <= x && x <= to) return true;
        }
        return false;
    };
    for (bool joined = true; joined && cols.n >= 2;) {
        joined = false;
        for (int32_t i = 0; i < cols.n && !joined; ++i) {
            const int32_t width = cols.Width(i);
            if (width >= minWidth_) continue;
            bool left = i > 0;
            bool right = i < cols.n - 1;
            // Columns of 60 twips or less skip the pair test, so a sliver is joined even if its
            // block stood beside another. A ruling still holds them apart.
            if (width > kKeepApartWidth) {
                if (left && pairs_.Has(i - 1, i, pairCount)) left = false;
                if (right && pairs_.Has(i, i + 1, pairCount)) right = false;
            }
            if (left && ruledAt(cols.l(i - 1), cols.r(i))) left = false;
            if (right && ruledAt(cols.l(i), cols.r(i + 1))) right = false;
            int32_t with = -1;
            // With both sides open, a column above 99 twips goes to the narrower neighbour, which
            // evens out widths, while a thinner one goes to the nearer neighbour. Equal widths
            // choose the right side, equal gaps the left.
            if (left && right) {
                if (width > 99)
                    with = cols.Width(i - 1) < cols.Width(i + 1) ? i - 1 : i + 1;
                else
                    with = cols.l(i + 1) - cols.r(i) < cols.l(i) - cols.r(i - 1) ? i + 1 : i - 1;
            } else if (left) {
                with = i - 1;
            } else if (right) {
                with = i + 1;
            }
            if (with >= 0) {
                // Works on a shortened copy so that only the pairs that belong to the table are
                // renumbered. Writing them back keeps the next round's Has in step with the new
                // column numbers.
                Pairs limited = pairs_;
                limited.count = pairCount;
                MergeColumns(i, with, first, last, cols, &limited);
                std::copy(limited.low.begin(), limited.low.begin() + pairCount, pairs_.low.begin());
                std::copy(limited.high.begin(), limited.high.begin() + pairCount, pairs_.high.begin());
                joined = any = true;
            }
        }
    }
    return any;
}

// Decides whether the rows from first to last look like a table, joining columns that are too
// narrow, too sparse or too rarely filled on the way. The joined columns come back in cols. Joins
// made here renumber the chain's blocks even when the answer is false, so a caller that keeps the
// candidate must also keep cols. pairs_ is left as it was.
bool Detector::Validate(CTextItem* first, CTextItem* last, Columns& cols)
{
    // Narrower accepted columns leave more of a line to the gaps between them: the gap allowed grows
    // by as much as the width asked for shrinks below its default, so the column pitch allowed stays.
    const int64_t maxGap = kMaxGap + std::max<int64_t>(0, int64_t{kDefaultMinWidth} - minWidth_);
    // Tested before any joining, on the columns as scanned. With a minimum width of 1000 the limit
    // is 1440 + 944 = 2384 twips, so width plus gap is still 3384, as with the default 1944 +
    // 1440.
    for (int32_t i = 0; i + 1 < cols.n; ++i)
        if (cols.l(i + 1) - cols.r(i) > maxGap) {
            Note("refused: a gap of %d twips after column %d", cols.l(i + 1) - cols.r(i), i + 1);
            return false;
        }
    // Here narrow columns are joined regardless of pairs and rulings. The first and last columns
    // have one neighbour; others take the narrower one. Each join removes a column, so the loop
    // ends with all columns wide enough or with fewer than two.
    for (;;) {
        if (cols.n < 2) {
            Note("refused: one column left after joining narrow ones");
            return false;
        }
        int32_t i = 0;
        while (i < cols.n && cols.Width(i) >= minWidth_) ++i;
        if (i == cols.n) break;
        int32_t with;
        if (i == cols.n - 1)
            with = i - 1;
        else if (i == 0)
            with = 1;
        else
            with = cols.Width(i - 1) < cols.Width(i + 1) ? i - 1 : i + 1;
        MergeColumns(i, with, nullptr, nullptr, cols, nullptr);
    }
    MergeNarrow(first, last, cols, 0);
    // Counts afresh after each join, because joining changes both the widths and the blocks that
    // belong to a column. Each repeat has one column fewer, so the loop ends.
    for (;;) {
        if (cols.n < 2) {
            Note("refused: one column left after joining narrow ones");
            return false;
        }
        struct Stat {
            double widthSum = 0;
            int32_t blocks = 0;
            int32_t rows = 0;
            int32_t lastRow = -2147483647;
            int32_t numeric = 0;
            int32_t wide = 0;
        };
        std::vector<Stat> stats(static_cast<size_t>(cols.n));
        for (CTextItem* block = first; block; block = block->next) {
            if (IsVisibleTextItem(block) && block->columnInTable >= 1 && block->columnInTable <= cols.n) {
                const int32_t c = block->columnInTable - 1;
                Stat& s = stats[static_cast<size_t>(c)];
                const double width = static_cast<double>(block->textRight) - block->left;
                s.widthSum += width;
                ++s.blocks;
                // Counts a row once however many blocks it has in the column. This relies on the
                // chain running in ascending row order.
                if (block->rowNumber > s.lastRow) {
                    ++s.rows;
                    s.lastRow = block->rowNumber;
                }
                if (block->isNumber) ++s.numeric;
                // The block's width is in points and the column's in twips, hence the factor 20. A
                // block that fills nine tenths of its column counts as wide.
                if (20.0 * width >= 0.9 * cols.Width(c)) ++s.wide;
            }
            if (block == last) break;
        }
        int32_t dense = 0;
        int32_t lastNonDense = -1;
        int32_t largestRows = 0;
        for (int32_t c = 0; c < cols.n; ++c) {
            const Stat& s = stats[static_cast<size_t>(c)];
            const double area = static_cast<double>(cols.Width(c)) * s.rows;
            // A column is covered when its text fills 60% of width times rows, or 55% when it has
            // more than 20 rows. For 2000 twips and 10 rows the area is 20000, so 12000 twips of
            // text are needed, an average of 60 points a row.
            const bool covered = area * 0.6 <= 20.0 * s.widthSum || (area * 0.55 <= 20.0 * s.widthSum && s.rows > 20);
            // Coverage does not count for a column with more than 70% numbers, but more than five
            // wide blocks make any column dense.
            if ((covered && s.numeric <= 0.7 * s.blocks) || s.wide > 5)
                ++dense;
            else
                lastNonDense = c;
            largestRows = std::max(largestRows, s.rows);
        }
        const int32_t n = cols.n;
        // A single sparse column that is not the last is joined to the one on its right, and the
        // result is judged again.
        if (n > 2 && dense == n - 1 && lastNonDense != n - 1) {
            MergeColumns(lastNonDense, lastNonDense + 1, nullptr, nullptr, cols, nullptr);
            continue;
        }
        // What remains sparse is tolerated in two cases: one of two columns, or just the last
        // column of several.
        if (dense < n && !(n == 2 && dense == 1) && !(dense == n - 1 && lastNonDense == n - 1)) {
            Note("refused: %d of %d columns dense", dense, n);
            return false;
        }

        int32_t full = 0;
        int32_t firstShort = -1;
        int32_t secondShort = -1;
        int32_t lastShort = -1;
        for (int32_t c = 0; c < n; ++c) {
            // A column is short when it has text in fewer than 70% of the rows of the fullest one:
            // against 10 rows, 6 are too few and 8 are enough.
            if (stats[static_cast<size_t>(c)].rows < 0.7 * largestRows) {
                if (firstShort < 0)
                    firstShort = c;
                else if (secondShort < 0)
                    secondShort = c;
                lastShort = c;
            } else {
                ++full;
            }
        }
        // Short columns are handled like sparse ones: a lone one before the last is joined to its
        // right neighbour, and otherwise the first two short ones are joined if adjacent. Short
        // columns left after that refuse the table, except one of two or just the last.
        if (n >= 3 && full == n - 1 && lastShort != n - 1) {
            MergeColumns(lastShort, lastShort + 1, nullptr, nullptr, cols, nullptr);
            continue;
        }
        if (n >= 3 && secondShort >= 0 && secondShort == firstShort + 1) {
            MergeColumns(firstShort, secondShort, nullptr, nullptr, cols, nullptr);
            continue;
        }
        if (full < n && !(n == 2 && full == 1) && !(full == n - 1 && lastShort == n - 1)) {
            Note("refused: %d of %d columns hold most rows", full, n);
            return false;
        }
        return true;
    }
}

// Drops columns that no candidate from first to last uses and closes up the numbers. If blocks use
// 1, 3 and 4 of four columns, the entries at indexes 0, 2 and 3 are kept and the blocks become 1,
// 2 and 3.
void Detector::Compact(CTextItem* first, CTextItem* last, Columns& cols)
{
    std::vector<int32_t> values;
    for (CTextItem* block = first; block; block = block->next) {
        if (IsCandidate(block) && std::find(values.begin(), values.end(), block->columnInTable) == values.end())
            values.push_back(block->columnInTable);
        if (block == last) break;
    }
    std::sort(values.begin(), values.end());
    if (static_cast<int32_t>(values.size()) > cols.n || values.empty()) return;
    // The largest number does not exceed how many different numbers there are, so there is no gap
    // to close. Unused columns at the right end are therefore left in cols.
    if (values.back() <= static_cast<int32_t>(values.size())) return;
    Columns kept;
    for (size_t k = 0; k < values.size(); ++k) {
        const int32_t old = values[k] - 1;
        kept.l(static_cast<int32_t>(k)) = old >= 0 && old < cols.n ? cols.l(old) : 0;
        kept.r(static_cast<int32_t>(k)) = old >= 0 && old < cols.n ? cols.r(old) : 0;
    }
    kept.n = static_cast<int32_t>(values.size());
    for (CTextItem* block = first; block; block = block->next) {
        if (IsCandidate(block))
            block->columnInTable =
                static_cast<int32_t>(std::lower_bound(values.begin(), values.end(), block->columnInTable) - values.begin()) + 1;
        if (block == last) break;
    }
    cols = kept;
}

// Looks for the row from which column c really holds two or more columns side by side, or answers
// -1. One row proposes sub-columns, and later rows must keep fitting them until there is enough
// evidence. A table recorded up to that row lets the rest start anew with finer columns.
int32_t Detector::CutRowOfColumn(int32_t c, const Columns& cols, CTextItem* first, CTextItem* last)
{
    const int32_t n = cols.n;
    // Only a column with room for two of minimum width is examined. At 1944 twips the distance to
    // the next column's left must exceed 3908, and a last column's own width 3888.
    const bool wide = (c < n - 1 && cols.l(c + 1) - cols.l(c) > 2 * minWidth_ + 20) ||
                      (c == n - 1 && cols.Width(c) > 2 * minWidth_);
    if (!wide) return -1;
    struct Sub {
        int32_t start;
        int32_t end;
    };
    std::vector<Sub> subs;
    int32_t subStartRow = -1;
    int32_t fit = 0;
    int32_t currentRow = -2147483647;
    CTextItem* rowStart = nullptr;
    const int32_t lastRow = last->rowNumber;
    auto inColumn = [&](const CTextItem* b) { return IsCandidate(b) && b->columnInTable == c + 1; };
    for (CTextItem* block = first; block && block->rowNumber <= lastRow; block = block->next) {
        // Passes over the candidate's first row and further blocks of a row already begun. A row
        // is judged when a later row of the column starts, so rowStart and currentRow still
        // describe the earlier row below.
        if (!inColumn(block) || block->rowNumber <= startRow_ || block->rowNumber <= currentRow) continue;
        if (rowStart) {
            std::vector<const CTextItem*> row;
            for (const CTextItem* b = rowStart; b && b->rowNumber == currentRow; b = b->next)
                if (inColumn(b)) row.push_back(b);
            if (subs.empty()) {
                // The row can propose sub-columns only if it has several blocks and leaves more
                // than a minimum width free to the right of the first. Later blocks open a
                // sub-column when they start more than that width after the previous one's start.
                if (cols.r(c) - Twips(row.front()->textRight) > minWidth_ && row.size() > 1) {
                    subs.push_back({cols.l(c), Twips(row.front()->textRight)});
                    for (size_t k = 1; k < row.size(); ++k)
                        if (Twips(row[k]->left) > subs.back().start + minWidth_)
                            subs.push_back({Twips(row[k]->left), Twips(row[k]->textRight)});
                    if (subs.size() >= 2) {
                        subStartRow = currentRow;
                        fit = static_cast<int32_t>(subs.size());
                    } else {
                        subs.clear();
                    }
                }
            } else {
                for (const CTextItem* b : row) {
                    const int32_t bl = Twips(b->left);
                    const int32_t br = Twips(b->textRight);
                    const size_t count = subs.size();
                    size_t j = 0;
                    for (; j < count; ++j) {
                        // A block may spread into the free space around its sub-column as long as
                        // it stays more than 20 twips from the neighbouring ones; the outer two
                        // are bounded by the column itself.
                        const bool leftFits = j == 0 ? bl >= cols.l(c) : bl > subs[j - 1].end + 20;
                        const bool rightFits = j + 1 == count ? br <= cols.r(c) : br < subs[j + 1].start - 20;
                        if (leftFits && rightFits) break;
                    }
                    if (j == count) {
                        // A misfit more than four rows after the proposal ends the search. An
                        // earlier one only discards the proposal, and a following row may make a
                        // new one.
                        if (currentRow - subStartRow > 4) return -1;
                        subs.clear();
                        break;
                    }
                    subs[j].start = std::min(subs[j].start, bl);
                    subs[j].end = std::max(subs[j].end, br);
                    ++fit;
                    const bool allWide = std::all_of(subs.begin(), subs.end(),
                                                     [&](const Sub& s) { return s.end - s.start >= minWidth_; });
                    // The division is whole, so each sub-column needs five blocks on average, the
                    // proposing row included: two sub-columns take 10 fitting blocks. All of them
                    // must also have grown to the minimum width.
                    if (count >= 2 && fit / static_cast<int32_t>(count) > 4 && allWide) return subStartRow;
                }
            }
        }
        currentRow = block->rowNumber;
        rowStart = block;
    }
    return -1;
}

// Searches one column, or all of them when column is negative, and answers the earliest split row,
// or -1 for none. The earliest is taken because the table must be closed before the first column
// that splits.
int32_t Detector::FindCutRow(int32_t column, const Columns& cols, CTextItem* first, CTextItem* last)
{
    int32_t best = -1;
    for (int32_t c = column < 0 ? 0 : column; c < (column < 0 ? cols.n : column + 1); ++c) {
        const int32_t row = CutRowOfColumn(c, cols, first, last);
        if (row >= 0 && (best < 0 || row < best)) best = row;
    }
    return best;
}

// Relinks the blocks from first to last so that each column's blocks follow one another, and marks
// them with the number of the table just added to state_.tables. Rows A1 B1, A2 B2 become A1 A2 B1
// B2, with A1 as kTableFirst, B1 as kTableColumn and B2 as kTableLast. The record must therefore
// be appended before this is called.
void Detector::OrderBlocks(CTextItem* first, CTextItem* last)
{
    const int32_t t = static_cast<int32_t>(state_.tables.size());
    const int32_t columns = state_.tables.back().columnCount;
    // The original order is saved first, since linking overwrites the next pointers the walk would
    // need.
    std::vector<CTextItem*> noted;
    for (CTextItem* block = first; block; block = block->next) {
        noted.push_back(block);
        if (block == last) break;
    }
    // last cannot be reached from first, so nothing is relinked or numbered.
    if (noted.empty() || noted.back() != last) return;
    CTextItem* before = first->prevLinked;
    CTextItem* after = last->next;
    const bool wasHead = page_.secondChain == first;
    CTextItem* linked = before;
    CTextItem* head = nullptr;
    std::vector<uint8_t> placed(noted.size(), 0);
    auto link = [&](CTextItem* block) {
        block->prevLinked = linked;
        if (linked) linked->next = block;
        if (!head) head = block;
        linked = block;
    };
    for (int32_t c = 1; c <= columns; ++c) {
        bool firstOfColumn = true;
        for (size_t k = 0; k < noted.size(); ++k) {
            CTextItem* block = noted[k];
            block->tableNumber = t;
            if (block->columnInTable != c) continue;
            link(block);
            placed[k] = 1;
            if (firstOfColumn) block->blockKind = c == 1 ? kTableFirst : kTableColumn;
            firstOfColumn = false;
        }
    }
    // A block of no recorded column stays in the chain, after the table's columns.
    for (size_t k = 0; k < noted.size(); ++k)
        if (!placed[k]) link(noted[k]);
    // Joins the reordered stretch back to the rest of the chain; the page's head moves too if the
    // table began there.
    linked->next = after;
    if (after) after->prevLinked = linked;
    if (wasHead && !before) page_.secondChain = head;
    // A last block that also opened its column needs the combined kind, or the writer would lose
    // the column start.
    linked->blockKind = linked->blockKind == kTableColumn ? kTableLastColumn : kTableLast;
}

// Turns the candidate into a table record and closes it. cols is a copy, so the joins here do not
// reach the caller's columns. startN is the column count before validation: if fewer remain,
// numbers may have gaps and Compact closes them. With fewer than two columns or with 100 tables
// already recorded nothing is stored, but the candidate is reset all the same.
void Detector::Record(CTextItem* first, CTextItem* last, Columns cols, bool mergeNarrow, int32_t pairCount,
                      int32_t startN)
{
    if (mergeNarrow) MergeNarrow(first, last, cols, pairCount);
    if (cols.n >= 2 && cols.n < startN) Compact(first, last, cols);
    if (cols.n < 2) Note("dropped rows %d to %d: fewer than 2 columns", first ? first->rowNumber : -1, last ? last->rowNumber : -1);
    if (cols.n >= 2 && first && static_cast<int32_t>(state_.tables.size()) < RtfPageState::kMaxTables) {
        Note("recorded rows %d to %d: %d columns", first->rowNumber, last ? last->rowNumber : -1, cols.n);
        TableRecord table;
        table.columnCount = cols.n;
        for (int32_t i = 0; i < cols.n; ++i) {
            table.positions.push_back(cols.l(i) - 10);
            table.widths.push_back(cols.Width(i));
        }
        state_.tables.push_back(std::move(table));
        if (last) OrderBlocks(first, last);
    }
    Reset();
}

// Opens a new column at index p and moves later columns, blocks and pairs up by one. With p = 1
// and three columns, blocks numbered 2 and 3 become 3 and 4. The caller numbers the new block
// after this call; done earlier, its number would be shifted as well.
void Detector::InsertColumn(int32_t p, int32_t curL, int32_t curR)
{
    for (int32_t i = cols_.n; i > p; --i) {
        cols_.l(i) = cols_.l(i - 1);
        cols_.r(i) = cols_.r(i - 1);
    }
    cols_.l(p) = curL;
    cols_.r(p) = curR;
    for (CTextItem* block = Chain(); block; block = block->next)
        if (IsCandidate(block) && block->columnInTable - 1 >= p && block->columnInTable - 1 < cols_.n)
            ++block->columnInTable;
    for (int32_t k = 0; k < pairs_.count; ++k) {
        if (pairs_.low[static_cast<size_t>(k)] >= p) ++pairs_.low[static_cast<size_t>(k)];
        if (pairs_.high[static_cast<size_t>(k)] >= p) ++pairs_.high[static_cast<size_t>(k)];
    }
    ++cols_.n;
}

CTextItem* NextCandidate(CTextItem* block)
{
    for (block = block ? block->next : nullptr; block && !IsCandidate(block); block = block->next) {
    }
    return block;
}

// Walks the chain, placing each candidate block in a column of the open table. Several branches
// continue without moving cur, so the same block is looked at again under the changed state;
// others go back through jumpTo. Closing a table therefore needs the state reset first, or the
// block would meet the same case again.
void Detector::Run()
{
    const RulingTable& horizontal = record_.horizontalRulings;
    CTextItem* cur = Chain();
    anchor_ = cur;
    // A back-jump that meets the state of the previous one again (same block, same tables,
    // cut row, flag and previous block) would repeat the same steps for ever: the scan steps
    // past the block instead. A budget of steps bounds whatever else might go round.
    struct Jump {
        CTextItem* target = nullptr;
        size_t tables = 0;
        int32_t cutRow = 0;
        bool confirmed = false;
        CTextItem* prev = nullptr;
        bool operator==(const Jump&) const = default;
    } lastJump;
    size_t chainLength = 0;
    for (CTextItem* b = cur; b; b = b->next) ++chainLength;
    // Each turn of the loop costs one step, including passed-over blocks. A chain of 100 blocks
    // gets 7400.
    size_t budget = 64 * chainLength + 1000;
    auto jumpTo = [&](CTextItem* target) {
        const Jump jump{target, state_.tables.size(), cutRow_, confirmed_, prev_};
        if (target && jump == lastJump) {
            Note("row %d met again unchanged: stepped past", target->rowNumber);
            prev_ = target;
            return target->next;
        }
        lastJump = jump;
        return target;
    };

    while (cur) {
        if (budget-- == 0) {
            Note("scan stopped: too many steps back");
            break;
        }
        if (static_cast<int32_t>(state_.tables.size()) >= RtfPageState::kMaxTables || cols_.n >= kMaxColumns) break;
        if (!IsCandidate(cur)) {
            cur = cur->next;
            continue;
        }
        tied_ = tiedAbove_ = ruled_ = false;
        int32_t curL = Twips(cur->left);
        int32_t curR = Twips(cur->textRight);
        const int32_t row = cur->rowNumber;

        if (startRow_ != -1 && prev_) {
            tied_ = SideBySide(*cur, *prev_);
            // A much smaller block may sit between cur and its real neighbour on the row. If prev_
            // is, say, 8 points against 14, up to four blocks further back are tested as well.
            if (!tied_ && prev_->rowNumber == row && 1.5 * Size(*prev_) < Size(*cur)) {
                CTextItem* b = prev_->prevLinked;
                for (int k = 0; k < 4 && IsCandidate(b); ++k, b = b->prevLinked)
                    if (SideBySide(*cur, *b)) tiedAbove_ = true;
            }
        }
        bool restart = false;
        if (startRow_ != -1) {
            if (row > startRow_) {
                // One column so far and nothing beside it: the candidate begins again at this row,
                // so plain text above a table is not drawn into it. A block soon after cur that
                // stands beside prev_ shows a second column is coming and prevents that.
                if (cols_.n < 2 && !tied_ && prev_ && prev_->rowNumber < row) {
                    restart = true;
                    CTextItem* q = cur->next;
                    for (int k = 0; k < 4 && IsCandidate(q); ++k, q = q->next)
                        if (SideBySide(*q, *prev_)) restart = false;
                }
                CTextItem* beforePrev = prev_ ? prev_->prevLinked : nullptr;
                if (beforePrev && beforePrev->rowNumber == prev_->rowNumber && !restart &&
                    SideBySide(*cur, *beforePrev))
                    tiedAbove_ = true;
                // Pairs exist and cur ends left of prev_ or starts below it, so the side-by-side
                // stretch is over and the table is taken as real.
                if (!tied_ && !tiedAbove_ && pairs_.count > 0 && prev_ &&
                    (cur->textRight < prev_->left || cur->top > prev_->bottom))
                    confirmed_ = true;
            } else if (rowFirst_ && rowFirst_->rowNumber == row && 0.8 * Size(*cur) > Size(*rowFirst_) &&
                       cur->count != 1 && FirstChar(*cur) != u'-') {
                if (!anchor_ || SideBySide(*cur, *anchor_))
                    tied_ = true;
                else if (pairs_.count > 0 && (cur->textRight < anchor_->left || cur->top > anchor_->bottom))
                    confirmed_ = true;
            }
            // A large single character whose right edge just touches a column would be placed in
            // it. Moving it 1.1 points, or 22 twips, clears the 10-twip tolerance: with a left
            // edge at 2000, a right edge at 2001 goes to about 1979. The block itself is changed,
            // so later steps see the new place too.
            if (tied_ && cur->count == 1 && Size(*cur) > 15.0 && cols_.n > 0)
                for (int32_t i = 0; i < cols_.n; ++i)
                    if (cols_.l(i) - 10 < curR && curR < cols_.l(i) + 2) {
                        cur->left -= 1.1f;
                        cur->textRight -= 1.1f;
                        cur->columnRight -= 1.1f;
                        curL = Twips(cur->left);
                        curR = Twips(cur->textRight);
                    }
        }
        if (restart && startRow_ != -1 && pairs_.count == 0 && !tied_ && !tiedAbove_)
            Note("row %d: one column from row %d, started again", row, startRow_);
        // Opens a candidate at this block. Setting lastRow_ to -1 makes the new-row step below run
        // for it even if its row was seen before.
        if ((startRow_ == -1 || restart) && pairs_.count == 0 && !tied_ && !tiedAbove_) {
            first_ = anchor_ = cur;
            startRow_ = row;
            cols_.n = 0;
            lastRow_ = -1;
        }

        int32_t colA = -1;
        int32_t colB = -1;
        bool several = false;
        if (row > lastRow_) {
            // Taken before anchor_ and rowFirst_ move on to this row, so it still holds those of
            // the row above.
            snap_ = {anchor_, rowFirst_, pairs_.count, cols_};
            anchor_ = prev_;
            // The split row found on the earlier pass is reached: the rows above are recorded or
            // refused, and cur opens a new candidate because startRow_ is -1 again. Without pairs,
            // a tie or confirmation the rows must number more than four and pass Validate.
            if (cutRow_ > 0 && row >= cutRow_) {
                cutRow_ = -1;
                if (!(confirmed_ || pairs_.count > 0 || tied_)) {
                    const int32_t startN = cols_.n;
                    Columns cols = cols_;
                    if (row - startRow_ <= 4 || !Validate(first_, prev_, cols)) {
                        Note("cut at row %d: rows %d to %d refused", row, startRow_, prev_ ? prev_->rowNumber : -1);
                        Reset();
                        continue;
                    }
                    confirmed_ = false;
                    Record(first_, prev_, cols, tied_ || tiedAbove_ || pairs_.count > 0, pairs_.count, startN);
                    continue;
                }
                confirmed_ = false;
                Record(first_, prev_, cols_, tied_ || tiedAbove_ || pairs_.count > 0, pairs_.count, cols_.n);
                continue;
            }
            if (horizontal.count > 0 && prev_ && lastRow_ > 0) {
                for (int32_t k = 0; k < horizontal.count; ++k) {
                    const Ruling& h = horizontal.entries[static_cast<size_t>(k)];
                    // Only the first ruling found between the two rows is judged. One that stays
                    // clear of both neighbours of some column merely underlines that column and
                    // does not set ruled_.
                    if (!(prev_->bottom < h.position && h.position < cur->top)) continue;
                    ruled_ = true;
                    for (int32_t j = 0; j < cols_.n; ++j)
                        if ((j == 0 || cols_.r(j - 1) < Twips(h.start)) &&
                            (j == cols_.n - 1 || Twips(h.end) < cols_.l(j + 1)))
                            ruled_ = false;
                    break;
                }
            }
            rowFirst_ = cur;
            lastRow_ = row;
            if (ruled_) {
                if (cols_.n < 2) {
                    Reset();
                    continue;
                }
                Note("ruling above row %d", row);
                // The ruling is treated as if cur spanned the whole table, so the code below
                // closes or drops the candidate there.
                colA = cols_.n - 1;
                colB = 0;
                several = true;
            }
        }

        // Places the block by its edges, with 10 twips of tolerance. colA is the column it belongs
        // to and colB the far end if it touches others. With columns 1000-2000 and 3000-4000, a
        // block 1500-2500 goes to the first, 1500-3200 spans both, and 2200-2800 opens a new
        // column between them.
        bool placed = false;
        if (!several) {
            const int32_t n = cols_.n;
            for (int32_t i = 0; i < n && colA < 0; ++i)
                if (cols_.l(i) - 10 < curL && curL < cols_.r(i) + 10) {
                    colA = i;
                    if (i > 0 && curL < cols_.r(i - 1) + 10) colB = i - 1;
                    for (int32_t j = n - 1; j > i; --j)
                        if (curR > cols_.l(j) - 10) {
                            colB = j;
                            break;
                        }
                }
            for (int32_t i = 0; i < n && colA < 0; ++i)
                if (cols_.l(i) - 10 < curR && curR < cols_.r(i) + 10) {
                    colA = i;
                    if (i + 1 < n && curR > cols_.l(i + 1) - 10) colB = i + 1;
                    for (int32_t j = i - 1; j >= 0 && curL < cols_.r(j) + 10; --j) colB = j;
                }
            if (colA >= 0) {
                for (int32_t j = 0; j < colA; ++j)
                    if (curL < cols_.r(j) + 10) {
                        colB = j;
                        break;
                    }
            } else {
                // Neither edge lies in a column. The block either falls in free space and opens a
                // column at p, or covers one or more columns completely.
                int32_t p = -1;
                if (n == 0 || curR <= cols_.l(0) - 10)
                    p = 0;
                else if (curL >= cols_.r(n - 1) + 10)
                    p = n;
                else
                    for (int32_t j = 0; j + 1 < n; ++j)
                        if (curL > cols_.r(j) + 10 && curR < cols_.l(j + 1) - 10) p = j + 1;
                if (p >= 0) {
                    InsertColumn(p, curL, curR);
                    cur->columnInTable = p + 1;
                    placed = true;
                } else {
                    // The block covers columns: colA is the first that starts to the right of its
                    // left edge, colB the last that starts before its right edge. 900-2100 over
                    // 1000-2000 covers just one and later widens it.
                    colA = n - 1;
                    for (int32_t i = 0; i < n; ++i)
                        if (curL < cols_.l(i)) {
                            colA = i;
                            break;
                        }
                    for (int32_t i = n - 1; i > colA; --i)
                        if (curR > cols_.l(i)) {
                            colB = i;
                            break;
                        }
                }
            }
            several = !placed && colB >= 0;
        }

        if (!placed && several) {
            const int32_t lo = std::min(colA, colB);
            const int32_t hi = std::max(colA, colB);
            // Tells whether joining the spanned columns would put side-by-side blocks together.
            // For a tied block its neighbour's column is looked at, otherwise the recorded pairs
            // within the range.
            bool overlap = false;
            if (tied_) {
                auto names = [&](const CTextItem* b) {
                    return b && (b->columnInTable - 1 == colA || b->columnInTable - 1 == colB);
                };
                overlap = names(prev_);
                CTextItem* beforePrev = prev_ ? prev_->prevLinked : nullptr;
                if (!overlap && tiedAbove_ && beforePrev && beforePrev->rowNumber == prev_->rowNumber)
                    overlap = names(beforePrev);
            } else {
                for (int32_t k = 0; k < pairs_.count; ++k) {
                    const int32_t a = pairs_.low[static_cast<size_t>(k)];
                    const int32_t b = pairs_.high[static_cast<size_t>(k)];
                    if (a != b && a >= lo && b <= hi) overlap = true;
                }
            }
            int32_t wide = 0;
            for (int32_t i = lo; i <= hi; ++i)
                if (cols_.Width(i) >= minWidth_) ++wide;
            // Two columns of full width, or an overlap, speak for ending the table above this row;
            // otherwise the columns may be joined.
            bool closeBefore = wide >= 2 || overlap;
            bool dropOrJoin = !closeBefore;
            if (closeBefore) {
                // Too little evidence to record the rows above: up to four rows, or unsettled
                // side-by-side blocks without confirmation. The candidate is dropped or its
                // columns joined instead.
                if (!confirmed_ && (pairs_.count > 0 || tied_ || row - startRow_ <= 4)) {
                    dropOrJoin = true;
                } else {
                    const int32_t startN = cols_.n;
                    Columns cols = cols_;
                    if (!confirmed_ && !Validate(first_, anchor_, cols)) {
                        Note("row %d spans columns: rows %d to %d refused", row, startRow_, anchor_ ? anchor_->rowNumber : -1);
                        Reset();
                        cur = jumpTo(rowFirst_);
                        continue;
                    }
                    confirmed_ = false;
                    // Before recording, a wide column may prove to be two. The scan then returns
                    // to the start with cutRow_ set and records the rows above the split on their
                    // own.
                    if (cutRow_ == -1 && row - startRow_ > 5) cutRow_ = FindCutRow(-1, cols, first_, cur);
                    if (cutRow_ > 0) {
                        Note("row %d spans columns: a column splits from row %d", row, cutRow_);
                        CTextItem* back = first_;
                        Reset();
                        cur = jumpTo(back);
                        continue;
                    }
                    // cur stands beside a block of an earlier row, so the row above goes with it.
                    // The table is closed one row earlier from the snapshot, and the scan resumes
                    // at that row.
                    if ((tied_ || tiedAbove_) && row > startRow_ + 1) {
                        const Snapshot s = snap_;
                        Record(first_, s.anchor, s.cols, true, s.pairCount, startN);
                        cur = jumpTo(s.rowFirst);
                    } else {
                        Record(first_, anchor_, cols, tied_ || tiedAbove_ || pairs_.count > 0, pairs_.count, startN);
                        cur = jumpTo(rowFirst_);
                    }
                    continue;
                }
            }
            if (dropOrJoin) {
                if (ruled_ || cols_.n < 3) {
                    Note("row %d spans columns: the candidate from row %d dropped", row, startRow_);
                    const int32_t dropped = startRow_;
                    cols_.n = 0;
                    pairs_.count = 0;
                    prev_ = nullptr;
                    startRow_ = -1;
                    // If the candidate began on this very row, going back to its first block would
                    // only repeat the drop, so the scan moves on.
                    cur = row == dropped ? cur->next : jumpTo(rowFirst_);
                    continue;
                }
                Note("row %d spans columns %d to %d: joined", row, lo + 1, hi + 1);
                // Numbered before the join, so that MergeColumns renumbers cur along with the
                // other blocks of the range, to lo + 1.
                cur->columnInTable = colA + 1;
                MergeColumns(colA, colB, nullptr, nullptr, cols_, &pairs_);
                cols_.l(lo) = std::min(cols_.l(lo), curL);
                cols_.r(lo) = std::max(cols_.r(lo), curR);
                placed = true;
            }
        }

        // Finds the nearest earlier block in colA and tests the unbroken run of that column's
        // blocks before it. If cur stands beside one of them, or beside a tied block in the same
        // column, one column cannot hold both: the column is split at a cut row, or the table ends
        // above this row.
        if (!placed) {
            // One column: colA.
            bool tiedOther = false;
            CTextItem* b = prev_ ? prev_->prevLinked : nullptr;
            auto inA = [&](const CTextItem* x) { return IsCandidate(x) && x->columnInTable - 1 == colA; };
            while (b && !inA(b)) b = b->prevLinked;
            for (; b && inA(b); b = b->prevLinked)
                if (SideBySide(*cur, *b)) tiedOther = true;
            CTextItem* beforePrev = prev_ ? prev_->prevLinked : nullptr;
            if ((tied_ && prev_ && colA == prev_->columnInTable - 1) ||
                (tiedAbove_ && beforePrev && colA == beforePrev->columnInTable - 1) || tiedOther) {
                if (cutRow_ == -1 && row - startRow_ > 5) cutRow_ = FindCutRow(colA, cols_, first_, cur);
                if (cutRow_ > 0) {
                    Note("row %d stands beside another: a column splits from row %d", row, cutRow_);
                    CTextItem* back = first_;
                    Reset();
                    cur = jumpTo(back);
                    continue;
                }
                Note("row %d stands beside another in column %d", row, colA + 1);
                // Pairs added by this row are not part of the table, so only the snapshot's count
                // is passed on.
                Record(first_, anchor_, cols_, tied_ || tiedAbove_ || pairs_.count > 0, snap_.pairCount, cols_.n);
                cur = jumpTo(rowFirst_);
                continue;
            }
            cols_.l(colA) = std::min(cols_.l(colA), curL);
            cols_.r(colA) = std::max(cols_.r(colA), curR);
            cur->columnInTable = colA + 1;
        }

        // After placement.
        if ((tied_ || tiedAbove_) && pairs_.count < kMaxPairs) {
            if (tied_ && prev_) pairs_.Add(prev_->columnInTable - 1, cur->columnInTable - 1);
            if (prev_)
                for (CTextItem* x = prev_->prevLinked;
                     x && (x->rowNumber == prev_->rowNumber || x->rowNumber == row - 1) && pairs_.count < kMaxPairs;
                     x = x->prevLinked)
                    if (IsCandidate(x) && SideBySide(*cur, *x)) pairs_.Add(x->columnInTable - 1, cur->columnInTable - 1);
        }
        CTextItem* next = NextCandidate(cur);
        bool goOn = false;
        if (next) {
            const float height = static_cast<float>(state_.pageHeight);
            // On a page 792 points high, a block whose bottom is below 772 lies in the footer
            // strip. Its row continues the table only if each of its candidates fits an existing
            // column; otherwise the table ends here and so does the scan.
            goOn = state_.pageHeight <= 0 || next->bottom <= height - kFooterStrip;
            if (!goOn) {
                goOn = true;
                for (CTextItem* x = next; x && x->rowNumber == next->rowNumber; x = x->next) {
                    if (!IsCandidate(x)) continue;
                    const int32_t xl = Twips(x->left);
                    const int32_t xr = Twips(x->textRight);
                    bool fits = false;
                    for (int32_t i = 0; i < cols_.n && !fits; ++i)
                        fits = cols_.l(i) - 10 < xl && xr < cols_.r(i) + 10;
                    if (!fits) {
                        goOn = false;
                        break;
                    }
                }
            }
        }
        if (goOn) {
            // The neighbour in the chain, which can be a picture or a block that is not a
            // candidate.
            prev_ = next->prevLinked;
            cur = next;
            continue;
        }

        // End of the chain.
        const int32_t startN = cols_.n;
        if (!confirmed_) {
            Columns cols = cols_;
            // Side-by-side pairs keep the candidate even if it has few rows or Validate refuses
            // it. cols_ takes the result in either case, because Validate has already renumbered
            // the blocks to match it.
            const bool refused = (row - startRow_ <= 3 || !Validate(first_, cur, cols)) && pairs_.count == 0;
            cols_ = cols;
            if (refused) {
                Note("end: rows %d to %d refused%s", startRow_, row, row - startRow_ <= 3 ? " (too few rows)" : "");
                Reset();
                break;
            }
        }
        confirmed_ = false;
        if (cutRow_ == -1 && row - startRow_ > 5) cutRow_ = FindCutRow(-1, cols_, first_, cur);
        if (cutRow_ > 0) {
            Note("end: a column splits from row %d", cutRow_);
            CTextItem* back = first_;
            Reset();
            cur = jumpTo(back);
            continue;
        }
        // startN was taken before Validate, so Record notices columns joined there and closes gaps
        // in the numbers.
        Record(first_, cur, cols_, pairs_.count > 0, pairs_.count, startN);
        break;
    }
}

} // namespace

// The order of the arguments matters: a is the later block, b the earlier. If b's row comes first
// and the two share more than f points of height, the answer is whether they are apart
// horizontally. Otherwise one must be over twice the other's size and enclose its top or bottom
// edge. Blocks of similar size on one row answer false, being ordinary neighbours in a table row.
bool SideBySide(const CTextItem& a, const CTextItem& b, int32_t slack)
{
    const double sa = Size(a);
    const double sb = Size(b);
    // Height two blocks may share before it counts, growing with font size because larger lines
    // overlap more in close setting. Sizes 9 and 10 allow 2 points.
    double f = 5.0;
    if (sa < 8.3 && sb < 8.3)
        f = 1.5;
    else if (sa < 10.3 && sb < 10.3)
        f = 2.0;
    else if (sa < 14.3 && sb < 14.3)
        f = 2.5;
    // A raised mark (a footnote number) just before a line is no neighbour.
    if (a.rowNumber == b.rowNumber + 1 && a.left - b.textRight < sa && 0.6 * sa < sb && sb < 0.8 * sa &&
        b.bottom - a.top > 0.3 * sb && a.bottom - b.bottom > 0.3 * sa && b.count < 4)
        return false;
    // b may reach up to slack twips into a from the left, but must lie more than slack beyond a's
    // right edge.
    if (b.rowNumber < a.rowNumber && b.bottom - a.top > f)
        return 20.0 * (b.textRight - a.left) < slack || 20.0 * (b.left - a.textRight) > slack;
    if (sb > 2 * sa) return IsBetween(a.bottom, b.top, b.bottom) || IsBetween(a.top, b.top, b.bottom);
    if (sa > 2 * sb) {
        const double m = 0.1 * sa;
        return IsBetween(b.bottom, a.top + m, a.bottom) || IsBetween(b.top, a.top, a.bottom - m);
    }
    return false;
}

namespace {

// Moves x, not n, when the two share a line, differ by more than 1.5 in font size and overlap by
// less than the larger size. With spacing 10, an x from 100 to 152 against an n starting at 150
// moves to 93-145, leaving 5 points between them. The width is kept, and blocks starting with a
// period or a dollar sign stay put.
void ShiftOverlappingBlock(CTextPage& page, double spacing, CTextItem& x, const CTextItem* n)
{
    if (!n || x.count <= 0 || n->count <= 0) return;
    const char16_t xc = FirstChar(x);
    const char16_t nc = FirstChar(*n);
    if (xc == u'.' || xc == u'$' || nc == u'.' || nc == u'$') return;
    const double d = 0.05 * spacing;
    const double midN = (n->top + n->bottom) * 0.5;
    const double midX = (x.top + x.bottom) * 0.5;
    const bool oneLine = IsBetween(midN, x.top, x.bottom) || IsBetween(midX, n->top, n->bottom);
    if (!oneLine || std::fabs(Size(x) - Size(*n)) <= 1.5) return;
    const double larger = std::max(Size(x), Size(*n));
    const double width = static_cast<double>(x.textRight) - x.left;
    double newLeft = 0;
    double newRight = 0;
    bool move = false;
    if (n->left - d < x.textRight && x.textRight < n->textRight && std::fabs(x.textRight - n->left) < larger) {
        newRight = n->left - 0.5 * spacing;
        newLeft = newRight - width;
        move = true;
    } else if (n->left < x.left && x.left < n->textRight + d && std::fabs(x.left - n->textRight) < larger) {
        newLeft = n->textRight + 0.5 * spacing;
        newRight = newLeft + width;
        move = true;
    }
    if (!move) return;
    // The move is given up if the new place would run into another visible block at the same
    // height.
    for (const CTextItem* y = page.secondChain; y; y = y->next) {
        if (y == &x || !IsVisibleTextItem(y)) continue;
        const bool hits = (y->left < newLeft && newLeft < y->textRight + d) || (y->left - d < newRight && newRight < y->textRight);
        if (hits && (IsBetween(y->bottom, x.top, x.bottom) || IsBetween(x.bottom, y->top, y->bottom))) return;
    }
    x.left = static_cast<float>(newLeft);
    x.textRight = static_cast<float>(newRight);
}

} // namespace

// Compares each visible block with the one before it, and one above 20 points also with the one
// before that, since a large character can reach past a small neighbour. Blocks are moved in chain
// order, so later comparisons use the new positions.
void ShiftOverlappingBlocks(CTextPage& page, double spacing)
{
    CTextItem* last = nullptr;
    CTextItem* beforeLast = nullptr;
    for (CTextItem* x = page.secondChain; x; x = x->next) {
        if (!IsVisibleTextItem(x)) continue;
        ShiftOverlappingBlock(page, spacing, *x, last);
        if (Size(*x) > 20.0) ShiftOverlappingBlock(page, spacing, *x, beforeLast);
        beforeLast = last;
        last = x;
    }
}

// Thins the ruling table in place, keeping the order of what remains. The longest ruling is chosen
// after those crossing text are gone, so it is one that can separate columns. Distances are
// compared in twips: 1944 is 97.2 points.
void PruneVerticalRulings(const CTextItem* first, RulingTable& vertical, int32_t minimumWidth)
{
    auto remove = [&](int32_t i) {
        for (int32_t k = i; k + 1 < vertical.count; ++k)
            vertical.entries[static_cast<size_t>(k)] = vertical.entries[static_cast<size_t>(k + 1)];
        --vertical.count;
    };
    if (vertical.count <= 0) return;
    for (const CTextItem* x = first; x; x = x->next) {
        if (!IsCandidate(x)) continue;
        for (int32_t i = 0; i < vertical.count;) {
            const Ruling& v = vertical.entries[static_cast<size_t>(i)];
            if (v.start <= x->bottom && x->bottom <= v.end && x->left <= v.position && v.position <= x->textRight) {
                remove(i);
                i = 0;
            } else {
                ++i;
            }
        }
    }
    if (vertical.count <= 0) return;
    int32_t longest = 0;
    for (int32_t i = 1; i < vertical.count; ++i) {
        const Ruling& v = vertical.entries[static_cast<size_t>(i)];
        const Ruling& l = vertical.entries[static_cast<size_t>(longest)];
        // The strict comparison keeps the earliest of equally long rulings.
        if (v.end - v.start > l.end - l.start) longest = i;
    }
    // Copied by value, because removals shift the entries and would leave a reference on another
    // ruling.
    const double keptX = vertical.entries[static_cast<size_t>(longest)].position;
    for (int32_t i = 0; i < vertical.count;) {
        const Ruling& v = vertical.entries[static_cast<size_t>(i)];
        if (i != longest && Twips(std::fabs(v.position - keptX)) < minimumWidth) {
            remove(i);
            // A removal before the longest moves it down by one, so its index must follow or the
            // wrong ruling would be spared.
            if (i < longest) --longest;
        } else {
            ++i;
        }
    }
    // The longest ruling survives this pass, as those left are already at least minimumWidth away
    // from it.
    for (int32_t i = 1; i < vertical.count;) {
        bool near = false;
        for (int32_t k = 0; k < i && !near; ++k)
            near = Twips(std::fabs(vertical.entries[static_cast<size_t>(i)].position -
                                   vertical.entries[static_cast<size_t>(k)].position)) < minimumWidth;
        if (near)
            remove(i);
        else
            ++i;
    }
}

// Without a page record nothing is changed. Blocks are moved apart before the pruning because that
// compares rulings with the blocks' edges, and both come before the scan, which takes columns and
// separators from the results. The record's vertical rulings stay pruned afterwards.
void DetectTables(CTextPage& page, CRenderPage* record, RtfPageState& state)
{
    if (!record) return;
    ShiftOverlappingBlocks(page, 10.0);
    PruneVerticalRulings(page.secondChain, record->verticalRulings, state.minimumColumnWidth);
    Detector(page, *record, state).Run();
}

} // namespace glean
