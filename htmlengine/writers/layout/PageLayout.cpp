/*
 * Turns the loose text runs of a page into blocks that sit in numbered rows and columns. Run()
 * drives it: runs are gathered into rows, rows into bands, column edges are merged per band, and
 * runs that land in the same cell become one block on the page's second chain. Afterwards empty
 * rows and columns are closed up and paragraphs get an alignment. The steps communicate through
 * the row analysis kept on the page and through fields of the items, so each relies on those
 * before it and the order must stay.
 */
#include "htmlengine/writers/layout/PageLayout.h"

#include "htmlengine/reader/objects/NumberTests.h"
#include "htmlengine/reader/text/TextPage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <unordered_set>
#include <utility>

namespace glean {

namespace {

// The conditions are written in the negative so that NaN fails the first one and gives -2000000000
// instead of reaching a cast that is undefined for it. The cast cuts towards zero: 99.9 becomes 99
// and -0.5 becomes 0.
int32_t Trunc(double v)
{
    // Keys are whole points; coordinates far off the page stay in range.
    if (!(v > -2e9)) return -2000000000;
    if (!(v < 2e9)) return 2000000000;
    return static_cast<int32_t>(v);
}

bool IsVisibleText(const CTextItem& item) { return item.live == 1 && item.isPicture == 0; }

bool IsLetter(char16_t c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; }
bool IsLower(char16_t c) { return std::iswlower(static_cast<wint_t>(c)) != 0; }

} // namespace

namespace {

// Reuses the analysis a former layout left on the page. An empty slot, or an object of another
// type, is replaced by a fresh one, which the page then owns.
CRowAnalysis& AnalysisOf(CTextPage& page)
{
    if (auto* kept = dynamic_cast<CRowAnalysis*>(page.layout.get())) return *kept;
    auto fresh = std::make_unique<CRowAnalysis>();
    CRowAnalysis& analysis = *fresh;
    page.layout = std::move(fresh);
    return analysis;
}

} // namespace

// The analysis is held by reference but owned by the page, so the page must outlive this object
// and its layout slot must not be replaced meanwhile.
CPageLayout::CPageLayout(CTextPage& page, const LayoutOptions& options)
    : page_(page), options_(options), a_(AnalysisOf(page))
{
}

// Uses the column right edge, not the text's own. Widening that edge in MarkProseColumns therefore
// shifts the key, and lists built before and after it do not match.
int32_t CentreKey(const CTextItem& item) { return Trunc((item.left + item.columnRight) * 0.5); }

std::vector<CTextItem*> CPageLayout::VisibleTextItems() const
{
    std::vector<CTextItem*> items;
    for (CTextItem* item = page_.firstItem; item; item = item->next)
        if (IsVisibleText(*item)) items.push_back(item);
    return items;
}

// Relies on the full-row flag that AnalyzeRows writes to the items, so it gives a meaningful
// answer only after that point.
std::vector<CTextItem*> CPageLayout::ColumnItems() const
{
    std::vector<CTextItem*> items = VisibleTextItems();
    std::erase_if(items, [](const CTextItem* item) { return item->fullRow != 0; });
    return items;
}

// The result points into the row list and is void after the next insertion or merge. It is null
// only for an empty list, which cannot occur while looping over visible runs once their rows have
// been inserted.
CLineEntry* CPageLayout::NearestRow(const CTextItem& item) { return a_.rows.FindNearestEntry(Trunc(item.bottom)); }

const CLineSet* CPageLayout::LineSet(int32_t band) const
{
    if (band < 0 || static_cast<std::size_t>(band) >= a_.sets.size()) return nullptr;
    return a_.sets[static_cast<std::size_t>(band)].get();
}

// The prose flag is taken from whoever creates the set; later calls with another value do not
// change it. Growing the list can leave null entries for bands that have had no run yet.
CLineSet* CPageLayout::EnsureSet(int32_t band, bool prose)
{
    if (band < 0 || band >= kMaxBands) return nullptr;
    if (static_cast<std::size_t>(band) >= a_.sets.size()) a_.sets.resize(static_cast<std::size_t>(band) + 1);
    auto& set = a_.sets[static_cast<std::size_t>(band)];
    if (!set) {
        set = std::make_unique<CLineSet>();
        set->prose = prose;
    }
    return set.get();
}

void CPageLayout::ClearRowAnalysis()
{
    // Results of an earlier layout of the same page would otherwise be mixed into this one, since
    // the analysis outlives the object.
    a_.sets.clear();
    a_.rows = CLineList();
    // The column right edge starts at the right edge; the prose pass may widen it.
    for (CTextItem* item = page_.firstItem; item; item = item->next) item->columnRight = item->textRight;
}

void CPageLayout::MarkFullRows()
{
    for (CTextItem* item : VisibleTextItems()) {
        CLineEntry* row = NearestRow(*item);
        // A single run fills its row by definition. With several, the widths must nearly cover the
        // extent: 300 and 280 points within 590 give 0.983, which passes.
        if (row->count == 1 || row->density > 0.97) row->full = true;
    }
}

namespace {

using Spans = std::vector<std::pair<float, float>>; // left and right edges of a row's runs
using RowSpans = std::vector<Spans>;

// Some run of `wide` reaches over two runs of `narrow`.
bool SpansTwoRuns(const Spans& wide, const Spans& narrow)
{
    // Edges that touch or overlap by a point or less do not count, so small inaccuracies in
    // neighbouring columns are not taken for a run across both.
    constexpr float kMinOverlap = 1.0f;
    for (const auto& [left, right] : wide) {
        int overlapped = 0;
        for (const auto& [l, r] : narrow)
            if (std::min(right, r) - std::max(left, l) > kMinOverlap) ++overlapped;
        if (overlapped >= 2) return true;
    }
    return false;
}

// A short run of full rows between the column rows `above` and `below` usually belongs to them
// (a wrapped or lone cell, a spanned heading); not when it is a caption or paragraph line
// reaching across their columns and the rows on either side are table rows (three runs or more)
// that lay out their columns apart, as two tables do.
bool SeparatesTwoGrids(const RowSpans& spans, std::size_t above, std::size_t below)
{
    constexpr std::size_t kTableRuns = 3;
    if (spans[above].size() < kTableRuns || spans[below].size() < kTableRuns) return false;
    // If no run of one row reaches over two of the other, both rows can share one set of columns
    // and the rows between need no look.
    if (!SpansTwoRuns(spans[above], spans[below]) && !SpansTwoRuns(spans[below], spans[above])) return false;
    // One wide row between the two is enough, and it may span the columns of either side.
    for (std::size_t k = above + 1; k < below; ++k)
        if (SpansTwoRuns(spans[k], spans[above]) || SpansTwoRuns(spans[k], spans[below])) return true;
    return false;
}

} // namespace

// Turns one to three dense full rows back into column rows when column rows enclose them. The new
// state is visible to the rest of the loop, so a demoted row can itself open the next search.
void CPageLayout::DemoteShortFullRuns(bool mark)
{
    auto& rows = a_.rows.Entries();
    const std::size_t n = rows.size();
    // The runs of each row, left and right edges.
    RowSpans spans(n);
    for (CTextItem* item : VisibleTextItems()) {
        // The entries are stored contiguously, so the pointer difference is the row's index.
        const auto index = static_cast<std::size_t>(NearestRow(*item) - rows.data());
        if (index < n) spans[index].emplace_back(item->left, item->textRight);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (rows[i].full) continue;
        std::size_t run = 0;
        std::size_t j = i + 1;
        bool closed = false;
        for (; j < n; ++j) {
            if (!rows[j].full) {
                closed = true;
                break;
            }
            if (rows[j].density < 0.9) {
                // A full row that is not dense ends the search. Setting the count to zero keeps
                // the rows already passed from being demoted.
                run = 0;
                break;
            }
            ++run;
        }
        if (!closed || run < 1 || run > 3) continue;
        // Outside spreadsheets the closing column row must not be followed directly by another
        // full row, for then it is a lone row in running text and no proof of a table.
        if (!options_.spreadsheet && j + 1 < n && rows[j + 1].full) continue;
        if (SeparatesTwoGrids(spans, i, j)) continue;
        for (std::size_t k = i + 1; k <= i + run; ++k) {
            rows[k].full = false;
            // This also clears the mark when the caller passes false, so it reflects the latest
            // pass over the row.
            rows[k].demoted = mark;
        }
    }
}

void CPageLayout::ClearBreaks()
{
    for (CLineEntry& row : a_.rows.Entries()) row.breakAfter = false;
}

// Decides after which rows a group ends, from font, width and spacing of neighbouring rows. It
// only sets marks, so ClearBreaks has to run first.
void CPageLayout::MarkRowBreaks()
{
    auto& rows = a_.rows.Entries();
    const std::size_t n = rows.size();
    // A huge start value keeps the first row from being judged against a gap that does not exist.
    double previousGap = 100000;
    double lastSize = 0;
    for (std::size_t i = 0; i < n; ++i) {
        CLineEntry& a = rows[i];
        // The last row has nothing to compare with and closes its group in any case.
        if (i + 1 >= n) {
            a.breakAfter = true;
            break;
        }
        CLineEntry& b = rows[i + 1];
        const double gap = static_cast<double>(b.key) - a.key;
        // In this mode a next row starting more than 50 points further right begins a new group at
        // once. The gap is not remembered, so the next comparison uses an older one.
        if (options_.rtfDxf && b.low > a.low + 50) {
            a.breakAfter = true;
            continue;
        }
        if (a.full && b.full) {
            // A drop in size separates a heading from its text: 14 above 12 breaks, as 14 > 13.5,
            // while 13 above 12 does not.
            if (a.meanSize > b.meanSize + 1.5) a.breakAfter = true;
            // A value of 0 means mixed fonts within the row and says nothing about a change.
            if (a.commonValue != 0 && b.commonValue != 0 && a.commonValue != b.commonValue) a.breakAfter = true;
            if (a.widthSum < 0.75 * b.widthSum) a.breakAfter = true;
            // A row much shorter than the one above looks like the end of a paragraph, so the
            // break goes after the short row: widths 400 and 250 break there because 250 < 300.
            // The mark is set before the loop reaches that row.
            if (b.widthSum < 0.75 * a.widthSum) b.breakAfter = true;
        }
        // How much larger than its neighbour a gap must be. With a next gap of 12, full rows break
        // above 17.3, column rows above 26.4 and spreadsheet rows above 45.6.
        const double f = a.full ? 1.44 : (options_.spreadsheet ? 3.8 : 2.2);
        if (i + 2 < n) {
            const CLineEntry& c = rows[i + 2];
            const double gap2 = static_cast<double>(c.key) - b.key;
            lastSize = c.meanSize;
            // Looks ahead: this gap stands out against the one below it. Both must exceed the type
            // size, so tightly set lines are left together.
            if (gap > b.meanSize && gap2 > c.meanSize && gap > gap2 * f) a.breakAfter = true;
        }
        // Looks back in the same way, which finds the wide gap even when the one below is wide
        // too.
        if (gap > b.meanSize && previousGap > lastSize && gap > previousGap * f) a.breakAfter = true;
        previousGap = gap;
    }
}

// Numbers full rows and column rows with separate counters, so both kinds have a group 0. For
// column, column with a break, column, full, column the groups are 0, 0, 1, 0, 2. The result is 0
// without column rows; otherwise it is the last column group or one more, but at least 1, so
// callers must accept numbers up to and including it.
int32_t CPageLayout::NumberRowGroups()
{
    auto& rows = a_.rows.Entries();
    int32_t fullCounter = -1;
    int32_t columnCounter = -1;
    bool anyColumnRow = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CLineEntry& row = rows[i];
        int32_t& own = row.full ? fullCounter : columnCounter;
        int32_t& other = row.full ? columnCounter : fullCounter;
        if (!row.full) anyColumnRow = true;
        // A counter at -1 has not been used yet. The kind of the first row starts at 0 here, and
        // the other kind reaches 0 through the step at the first change.
        if (own == -1) own = 0;
        row.group = own;
        // At a change of kind the other counter moves on, so when the first kind returns it gets a
        // new number as well. A break in the same place must not count a second time.
        if (i + 1 < rows.size() && rows[i + 1].full != row.full)
            ++other;
        else if (row.breakAfter)
            ++own;
    }
    return anyColumnRow ? std::max(columnCounter, 1) : 0;
}

// Makes a dense column row full when it stands alone in its group, as a line of text split into
// several runs does. It reads the group numbers, so they must be up to date, and they are stale
// once a row has changed. The first row is never a candidate.
void CPageLayout::PromoteDenseRows()
{
    auto& rows = a_.rows.Entries();
    const std::size_t n = rows.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const CLineEntry& a = rows[i];
        CLineEntry& b = rows[i + 1];
        if (b.full || !(b.density > 0.9)) continue;
        if (!(a.full || a.group != b.group)) continue;
        // The row after must be missing, full or in another group; a dense row with companions
        // below it stays part of the table.
        if (i + 2 >= n || rows[i + 2].full || rows[i + 2].group != b.group) b.full = true;
    }
}

// Takes back groups of full rows whose runs are narrow compared with the area they cover together.
// Runs of 100 points on average in a group reaching from 72 to 500 give 100 / 428 = 0.23, and the
// whole group becomes column rows.
void CPageLayout::DemoteSparseFullGroups()
{
    auto& rows = a_.rows.Entries();
    const std::size_t n = rows.size();
    std::size_t i = 0;
    while (i < n) {
        if (!rows[i].full) {
            ++i;
            continue;
        }
        std::size_t end = i;
        float low = 10000.0f;
        float high = -10000.0f;
        double widths = 0;
        double count = 0;
        while (end < n && rows[end].full && rows[end].group == rows[i].group) {
            low = std::min(low, static_cast<float>(rows[end].low));
            high = std::max(high, static_cast<float>(rows[end].high));
            widths += rows[end].widthSum;
            count += rows[end].count;
            ++end;
        }
        const double extent = static_cast<double>(high) - low;
        if (count > 0 && extent > 0 && (widths / count) / extent < 0.5) {
            for (std::size_t k = i; k < end; ++k) {
                rows[k].full = false;
                rows[k].demoted = true;
            }
        }
        i = end;
    }
}

void CPageLayout::RegroupRows(int32_t* bandCount)
{
    // Marks are only ever added by the next step, so those from an earlier state of the rows would
    // survive without this.
    ClearBreaks();
    MarkRowBreaks();
    const int32_t bands = NumberRowGroups();
    if (bandCount) *bandCount = bands;
}

void CPageLayout::AnalyzeRows()
{
    a_.rows = CLineList();
    for (CTextItem* item : VisibleTextItems())
        a_.rows.InsertEntry(Trunc(item->bottom), 1, Trunc(item->textRight - item->left), Trunc(item->left),
                          Trunc(item->textRight), false, item->commonFontId, item->avgFontSize);
    // Recognised or rough pages have baselines that wander, so rows up to 4 points apart are
    // joined there, against 2 points otherwise.
    const bool loose = page_.classification == 2 || options_.useOcr == 2 || options_.rtfDxf;
    a_.rows.MergeCloseEntries(loose ? 5 : 3, options_.rtfDxf);
    if (a_.rows.Count() == 0) return;

    MarkFullRows();
    // From here on, passes that change the full flag alternate with regrouping, because promotion
    // and the sparse test read group numbers that belong to the current flags. The final
    // regrouping also supplies the band count.
    DemoteShortFullRuns(false);
    RegroupRows();
    PromoteDenseRows();
    RegroupRows();
    DemoteSparseFullGroups();
    DemoteShortFullRuns(true);
    RegroupRows();
    PromoteDenseRows();
    int32_t bands = 0;
    RegroupRows(&bands);

    // The outcome is copied to the runs, since later steps read it from there. The nearest row is
    // looked up because merging may have moved a row's key away from the run's own bottom.
    for (CTextItem* item : VisibleTextItems()) {
        const CLineEntry* row = NearestRow(*item);
        item->fullRow = row->full ? 1 : 0;
        item->bandNumber = row->group;
        item->proseColumn = 0;
    }
    MarkProseColumns(bands);
    ClassifyNumericAlignment();
    BuildEdgeSets();
}

void CPageLayout::MarkProseColumns(int32_t bandCount)
{
    std::map<int32_t, std::vector<CTextItem*>> bands;
    // The upper bound is inclusive because the count may itself be the number of the last band.
    for (CTextItem* item : ColumnItems())
        if (item->bandNumber >= 0 && item->bandNumber <= bandCount) bands[item->bandNumber].push_back(item);
    for (auto& [band, items] : bands) {
        const double total = static_cast<double>(items.size());
        double words = 0;
        double proseStarts = 0;
        double widths = 0;
        for (const CTextItem* item : items) {
            widths += item->textRight - item->left;
            if (item->isNumber) continue;
            ++words;
            const char16_t first = item->count > 0 ? item->text[0] : u'\0';
            if (!IsLetter(first) || IsLower(first)) ++proseStarts;
        }
        // Prose needs more than four runs, hardly any numbers, and over 60 percent of its lines
        // starting in the middle of a sentence. The - 1 forgives one number: one in ten gives 9 /
        // 9, two give 8 / 9 = 0.89 and fail. A band of numbers alone fails the second test, before
        // the division by zero words.
        if (!(total > 4 && words / (total - 1) > 0.95 && proseStarts / words > 0.6)) continue;
        const double mean = widths / total;
        for (CTextItem* item : items) {
            item->proseColumn = 1;
            // Short lines such as paragraph ends would have centres far to the left and look like
            // a column of their own. With a left edge of 72 and a mean of 200 the edge moves to
            // 272.
            if (item->textRight - item->left < mean) item->columnRight = static_cast<float>(item->left + mean);
        }
    }
}

// Finds out by vote whether a number is aligned left, centred or right. All runs of the band put
// their edges into temporary lists, close edges are merged, and the number follows the edge it
// shares with most other runs.
void CPageLayout::ClassifyNumericAlignment()
{
    const std::vector<CTextItem*> items = ColumnItems();
    for (CTextItem* item : items) {
        CLineSet* set = EnsureSet(NearestRow(*item)->group, false);
        if (!set) continue;
        const int32_t top = Trunc(item->top);
        const int32_t bottom = Trunc(item->bottom);
        const bool numeric = item->isNumber != 0;
        // Prose lines take part with their centres only, so their left and right edges do not
        // outvote those of a table.
        if (!item->proseColumn) {
            set->left.InsertEntry(Trunc(item->left), 1, 0, top, bottom, numeric, 0, 0.0);
            set->right.InsertEntry(Trunc(item->columnRight), 1, 0, top, bottom, numeric, 0, 0.0);
        }
        set->centre.InsertEntry(CentreKey(*item), 1, 0, top, bottom, numeric, 0, 0.0);
    }
    for (auto& set : a_.sets) {
        if (!set) break;
        // Outer edges are gathered generously and centres strictly, because centres of unequal
        // texts lie close together by chance.
        set->left.MergeCloseEntries(10, options_.rtfDxf);
        set->centre.MergeCloseEntries(3, options_.rtfDxf);
        set->right.MergeCloseEntries(10, options_.rtfDxf);
    }
    for (CTextItem* item : items) {
        if (item->proseColumn) {
            item->edgeClass = kEdgeCentre;
            continue;
        }
        if (!item->isNumber) {
            item->edgeClass = kEdgeText;
            continue;
        }
        CLineSet* set = EnsureSet(NearestRow(*item)->group, false);
        if (!set) continue;
        auto countOf = [](CLineList& list, int32_t key) {
            const CLineEntry* e = list.FindNearestEntry(key);
            return e ? e->count : 0;
        };
        const int32_t l = countOf(set->left, Trunc(item->left));
        const int32_t c = countOf(set->centre, CentreKey(*item));
        const int32_t r = countOf(set->right, Trunc(item->columnRight));
        // An edge wins only with more than three runs and strictly more than both others. Six
        // amounts ending at 540 with scattered left edges give right; a tie or a small group falls
        // back to centre.
        if (l > 3 && l > c && l > r)
            item->edgeClass = kEdgeLeft;
        else if (c > 3 && c > l && c > r)
            item->edgeClass = kEdgeCentre;
        else if (r > 3 && r > l && r > c)
            item->edgeClass = kEdgeRight;
        else
            item->edgeClass = kEdgeCentre;
    }
    // These lists marked numbers on all edges. BuildEdgeSets starts afresh, now that the edge
    // classes are known.
    a_.sets.clear();
}

void CPageLayout::BuildEdgeSets()
{
    for (CTextItem* item : ColumnItems()) {
        CLineSet* set = EnsureSet(NearestRow(*item)->group, item->proseColumn != 0);
        if (!set) continue;
        const int32_t top = Trunc(item->top);
        const int32_t bottom = Trunc(item->bottom);
        const bool numeric = item->isNumber != 0;
        const int32_t cls = item->edgeClass;
        // Each run goes into all three lists, but a number is marked only on the edge it is
        // aligned to. The marks matter later: numbers look for their column among marked entries
        // alone, while text may take whichever is nearest.
        set->left.InsertEntry(Trunc(item->left), 1, 0, top, bottom, numeric && (cls == kEdgeLeft || cls == kEdgeText),
                              0, 0.0);
        set->centre.InsertEntry(CentreKey(*item), 1, 0, top, bottom,
                                numeric && (cls == kEdgeCentre || cls == kEdgeText), 0, 0.0);
        set->right.InsertEntry(Trunc(item->columnRight), 1, 0, top, bottom,
                               numeric && (cls == kEdgeRight || cls == kEdgeText), 0, 0.0);
    }
}

// Reports whether two runs of the band would share one cell with the given columns. Only the first
// kMaxConflictRows rows are examined, and runs for which no column is found are passed over.
bool CPageLayout::HasColumnConflict(const CLineList& columns, const std::vector<CTextItem*>& bandItems)
{
    const int32_t rowCount = std::min(a_.rows.Count(), kMaxConflictRows);
    const int64_t columnCount = columns.Count();
    if (rowCount == 0 || columnCount == 0) return false;
    std::unordered_set<int64_t> taken;
    for (const CTextItem* item : bandItems) {
        const int32_t column = columns.IndexOfNearestKey(CentreKey(*item), item->isNumber != 0);
        const int32_t row = a_.rows.IndexOfNearestKey(Trunc(item->bottom), false);
        if (column < 0 || row < 0 || row >= rowCount) continue;
        // Row and column are packed into one number, unique because the column is below the column
        // count: row 3, column 2 of 5 gives 17. A failed insertion means the cell is taken.
        if (!taken.insert(static_cast<int64_t>(row) * columnCount + column).second) return true;
    }
    return false;
}

// Looks for the coarsest column list of each band that still keeps the runs of a row apart. It
// begins with a wide merging tolerance and narrows it round by round.
void CPageLayout::ResolveColumns()
{
    std::map<int32_t, std::vector<CTextItem*>> bandItems;
    for (CTextItem* item : ColumnItems()) bandItems[item->bandNumber].push_back(item);
    for (std::size_t b = 0; b < a_.sets.size() && a_.sets[b]; ++b) {
        CLineSet& set = *a_.sets[b];
        const int32_t band = static_cast<int32_t>(b);
        int32_t m = 0;
        // The fullest row of the band gives the number of columns to expect.
        for (const CLineEntry& row : a_.rows.Entries())
            if (!row.full && row.group == band) m = std::max(m, row.count);
        if (set.prose) m = std::max(m, 2);
        auto tolerance = [m](const CLineList& list, double inv) {
            // The spread divided by the expected columns approximates one column's width: 480
            // points and 4 columns start at 120, and the second round, with k = 1.2, uses about
            // 100.
            const double spread = std::fabs(static_cast<double>(list.LargestEverInserted()) - list.SmallestEverInserted());
            return static_cast<int32_t>(static_cast<int64_t>(spread * inv) / m);
        };
        for (double k = 1.0;; k += 0.2) {
            // Merging cannot be undone, so each round works on new copies of the edge lists.
            CLineList left, centre, right;
            set.left.CopyEntries(left);
            set.centre.CopyEntries(centre);
            set.right.CopyEntries(right);
            if (m != 0) {
                const double inv = 1.0 / k;
                left.MergeCloseEntries(tolerance(left, inv), options_.rtfDxf);
                centre.MergeCloseEntries(tolerance(centre, inv), options_.rtfDxf);
                right.MergeCloseEntries(tolerance(right, inv), options_.rtfDxf);
                // The three lists are merged on their own first and then poured into one, where
                // the left edge, centre and right edge of the same column can fall together.
                centre.CopyEntries(left);
                right.CopyEntries(left);
                left.MergeCloseEntries(tolerance(left, inv), options_.rtfDxf);
            }
            // Runs that lie on top of each other collide at any tolerance, so the search ends near
            // k = 20 and takes the columns as they are.
            if (!HasColumnConflict(left, bandItems[band]) || k > 19.99) {
                // From here on the left list holds the finished columns of the band, and
                // AssignColumnNumbers reads no other.
                set.left = std::move(left);
                break;
            }
        }
    }
}

void CPageLayout::AssignRowNumbers()
{
    a_.largestRow = 0;
    a_.largestBand = 0;
    for (CTextItem* item : VisibleTextItems()) {
        const int32_t index = a_.rows.IndexOfNearestKey(Trunc(item->bottom), false);
        // Numbers start at 1, and an index of -1 becomes 0, meaning no row.
        item->rowNumber = index + 1;
        item->rowKey = index >= 0 ? a_.rows.Entries()[static_cast<std::size_t>(index)].key : 0;
        a_.largestRow = std::max(a_.largestRow, item->rowNumber);
        // Full rows have band numbers of their own that would distort the limit CompactColumns
        // uses.
        if (!item->fullRow) a_.largestBand = std::max(a_.largestBand, item->bandNumber);
    }
}

bool HasTemplateColumns(const CDocumentBase* document)
{
    return document && document->templateLoaded && document->columnCount >= 1;
}

// Picks the last template column that starts at or before the run, counted from 0; a run left of
// them all gets the first. With columns at 50 and 200, a run from 190 to 300 starts in column 0
// but is moved to 1 if its bottom is in the checked range: it is 10 short of 200, against 140 past
// 50 and 100 beyond 200.
int32_t ColumnFromTemplate(CDocumentBase& document, const CTextItem& item, int32_t bottom)
{
    const int32_t x0 = Trunc(item.left);
    const int32_t x1 = Trunc(item.textRight);
    const int32_t count = std::min(document.columnCount, CDocumentBase::kMaxColumns);
    const auto position = [&](int32_t i) { return document.columnPositions[static_cast<std::size_t>(i)]; };
    int32_t column = 0;
    for (int32_t i = 0; i < count && position(i) <= x0; ++i) column = i;
    if (column + 1 < count && position(column + 1) < x1 && document.yhLine[0] - 30 < bottom &&
        bottom < document.yhLine[1]) {
        // Counts for the column in which the run starts, before it may be moved to the next one.
        if (bottom > document.yhLine[0]) ++document.columnCounters[static_cast<std::size_t>(column)];
        const int64_t next = position(column + 1);
        if (next - x0 < int64_t{x0} - position(column) && next - x0 < int64_t{x1} - next) ++column;
    }
    return column;
}

void CPageLayout::AssignColumnNumbers(CDocumentBase* document)
{
    a_.largestColumn = 0;
    std::map<int32_t, int32_t> counters;
    const bool fromTemplate = HasTemplateColumns(document);
    for (CTextItem* item : VisibleTextItems()) {
        if (fromTemplate) {
            item->columnNumber = ColumnFromTemplate(*document, *item, Trunc(item->bottom)) + 1;
        } else if (item->fullRow) {
            // Full rows have no column list, so their runs are simply counted 1, 2, 3 in chain
            // order within each row.
            auto [it, fresh] = counters.try_emplace(item->rowNumber, 1);
            item->columnNumber = it->second++;
        } else {
            const CLineSet* set = LineSet(item->bandNumber);
            // Without a set or a matching entry the number is 0, which BuildBlocks does not place
            // in a cell.
            item->columnNumber = set ? set->left.IndexOfNearestKey(CentreKey(*item), item->isNumber != 0) + 1 : 0;
        }
        a_.largestColumn = std::max(a_.largestColumn, item->columnNumber);
    }
    // Waits until all numbers are final, because a sign takes over the number of its neighbour.
    if (options_.currencyWithAmount && !fromTemplate) JoinCurrencySigns();
}

namespace {

// The text is one currency sign, blanks around it aside.
bool IsLoneCurrencySign(const CTextItem& item)
{
    int32_t signs = 0;
    for (int32_t i = 0; i < item.count; ++i) {
        const char16_t c = item.text[static_cast<std::size_t>(i)];
        if (c == u' ') continue;
        // Accepts a sign with blanks around it, but neither two signs nor a sign followed by
        // digits; those already contain more than the sign.
        if (!IsCurrencySign(c) || ++signs > 1) return false;
    }
    return signs == 1;
}

} // namespace

void CPageLayout::JoinCurrencySigns()
{
    // A sign set flush left in its column, its amount flush right, makes a column of signs that
    // pushes every amount of the table one cell on; the sign goes into its amount's column,
    // where the block joins the two, and the emptied column disappears with the others.
    std::map<std::pair<int32_t, int32_t>, std::vector<CTextItem*>> rows;
    for (CTextItem* item : ColumnItems())
        if (!item->proseColumn) rows[{item->bandNumber, item->rowNumber}].push_back(item);
    for (auto& [key, items] : rows) {
        for (CTextItem* sign : items) {
            if (!IsLoneCurrencySign(*sign)) continue;
            const CTextItem* next = nullptr;
            // Finds the nearest run to the right in the same row. One point of overlap is
            // tolerated, since a sign and its amount may touch.
            for (const CTextItem* other : items)
                if (other != sign && other->left >= sign->textRight - 1.0f && (!next || other->left < next->left))
                    next = other;
            // Only a number directly beside the sign attracts it, and the sign moves to the right
            // only. The amount keeps its column.
            if (next && next->isNumber && next->columnNumber > sign->columnNumber) sign->columnNumber = next->columnNumber;
        }
    }
}

// Builds the second chain anew: copies of the pictures first, then one block per occupied cell.
// The runs of the first chain stay as they are. The page owns the result, and block pointers from
// an earlier call are invalid afterwards.
CTextItem* CPageLayout::BuildBlocks()
{
    for (CTextItem* block = page_.secondChain; block;) {
        // The link must be read before the block that holds it is deleted.
        CTextItem* next = block->next;
        delete block;
        block = next;
    }
    page_.secondChain = nullptr;
    CTextItem* first = nullptr;
    CTextItem* last = nullptr;
    auto append = [&](CTextItem* block) {
        block->next = nullptr;
        block->prevLinked = last;
        if (last)
            last->next = block;
        else
            first = block;
        last = block;
    };
    for (CTextItem* item = page_.firstItem; item; item = item->next)
        if (item->live == 1 && item->isPicture == 1) append(item->CopyFrom());

    // Cells in row, then column order; each cell's items in chain order.
    std::map<std::pair<int32_t, int32_t>, std::vector<CTextItem*>> cells;
    for (CTextItem* item : VisibleTextItems()) {
        if (item->rowNumber < 1 || item->rowNumber > a_.largestRow || item->columnNumber < 1 || item->columnNumber > a_.largestColumn) continue;
        auto& cell = cells[{item->rowNumber, item->columnNumber}];
        if (cell.size() < static_cast<std::size_t>(kMaxCellItems)) cell.push_back(item);
    }
    // The map is ordered by row and then column, so text blocks are chained in that order.
    // MergeBandColumns depends on it to meet the blocks of a band one after another.
    for (auto& [key, cell] : cells) {
        // Text within a cell is joined from left to right; runs with the same left edge keep their
        // chain order. A currency sign moved into the column of its amount thus comes before it.
        std::stable_sort(cell.begin(), cell.end(),
                         [](const CTextItem* a, const CTextItem* b) { return a->left < b->left; });
        CTextItem* block = cell.front()->CopyFrom();
        append(block);
        for (std::size_t i = 1; i < cell.size(); ++i) block->MergeWith(*cell[i]);
    }
    page_.secondChain = first;
    return first;
}

namespace {

std::vector<CTextItem*> VisibleTextBlocks(CTextPage& page)
{
    std::vector<CTextItem*> blocks;
    for (CTextItem* block = page.secondChain; block; block = block->next)
        if (IsVisibleText(*block)) blocks.push_back(block);
    return blocks;
}

} // namespace

void CPageLayout::CompactRows()
{
    std::vector<uint8_t> used(static_cast<std::size_t>(a_.largestRow) + 1, 0);
    const auto blocks = VisibleTextBlocks(page_);
    for (const CTextItem* block : blocks)
        if (block->rowNumber >= 1 && block->rowNumber <= a_.largestRow) used[static_cast<std::size_t>(block->rowNumber)] = 1;
    std::vector<int32_t> emptyBelow(used.size() + 1, 0);
    // Entry r holds the number of unused rows before r. If rows 1, 3 and 4 are used, row 3 moves
    // to 2 and row 4 to 3. The list is one longer than the flags because the loop writes at r + 1.
    for (std::size_t r = 1; r < used.size(); ++r) emptyBelow[r + 1] = emptyBelow[r] + (used[r] ? 0 : 1);
    for (CTextItem* block : blocks)
        if (block->rowNumber >= 1 && block->rowNumber <= a_.largestRow) block->rowNumber -= emptyBelow[static_cast<std::size_t>(block->rowNumber)];
}

// Joins column c + 1 to c when a block of it begins left of c's right edge and no row has blocks
// in both. A cell in column 1 ending at 250 and one in column 2 starting at 200 in another row are
// thus one column, while a shared row would force two cells into one.
void CPageLayout::MergeAdjacentColumns(const std::vector<CTextItem*>& band)
{
    for (int32_t c = 1; c < a_.largestColumn;) {
        std::vector<int32_t> rowsOfC;
        int32_t rightEdge = -10000;
        for (const CTextItem* block : band)
            if (block->columnNumber == c) {
                rowsOfC.push_back(block->rowNumber);
                rightEdge = std::max(rightEdge, Trunc(block->columnRight));
            }
        bool overlap = false;
        bool disjoint = true;
        for (const CTextItem* block : band)
            if (block->columnNumber == c + 1) {
                if (block->left < rightEdge) overlap = true;
                if (std::find(rowsOfC.begin(), rowsOfC.end(), block->rowNumber) != rowsOfC.end()) disjoint = false;
            }
        if (overlap && disjoint) {
            for (CTextItem* block : band)
                if (block->columnNumber > c) --block->columnNumber;
        } else {
            ++c;
        }
    }
}

// Cuts the block chain into stretches of the same kind and band and merges columns within each.
// Prose columns are left out, because their lines overlap by nature.
void CPageLayout::MergeBandColumns()
{
    a_.scanFullBand = -1;
    a_.scanColumnBand = -1;
    a_.scanKind = 0;
    CTextItem* block = page_.secondChain;
    while (block) {
        if (!IsVisibleText(*block) || (!block->fullRow && block->proseColumn)) {
            block = block->next;
            continue;
        }
        const bool full = block->fullRow != 0;
        const int32_t bandNumber = block->bandNumber;
        if (full) {
            a_.scanKind = 2;
            a_.scanFullBand = bandNumber;
        } else {
            a_.scanKind = 1;
            a_.scanColumnBand = bandNumber;
        }
        std::vector<CTextItem*> band;
        // The first block always meets this condition, so the outer loop moves on each time.
        while (block && IsVisibleText(*block) && (block->fullRow != 0) == full && block->bandNumber == bandNumber &&
               (full || !block->proseColumn)) {
            band.push_back(block);
            block = block->next;
        }
        MergeAdjacentColumns(band);
    }
}

void CPageLayout::CompactColumns()
{
    const auto blocks = VisibleTextBlocks(page_);
    std::map<int32_t, std::vector<CTextItem*>> bands;
    for (CTextItem* block : blocks)
        if (!block->fullRow && block->bandNumber >= 0 && block->bandNumber <= a_.largestBand) bands[block->bandNumber].push_back(block);
    // Unlike rows, columns are closed up per band, as each band has its own set of columns and a
    // gap in one says nothing about another.
    for (auto& [band, members] : bands) {
        std::vector<uint8_t> used(static_cast<std::size_t>(a_.largestColumn) + 2, 0);
        for (const CTextItem* block : members)
            if (block->columnNumber >= 1 && block->columnNumber <= a_.largestColumn) used[static_cast<std::size_t>(block->columnNumber)] = 1;
        std::vector<int32_t> emptyBelow(used.size() + 1, 0);
        for (std::size_t c = 1; c < used.size(); ++c) emptyBelow[c + 1] = emptyBelow[c] + (used[c] ? 0 : 1);
        for (CTextItem* block : members)
            if (block->columnNumber >= 1 && block->columnNumber <= a_.largestColumn)
                block->columnNumber -= emptyBelow[static_cast<std::size_t>(block->columnNumber)];
    }
}

// Derives a paragraph's alignment from which edges of its lines agree within four points. A
// paragraph here is a stretch of full rows in the same band.
void CPageLayout::ClassifyParagraphAlignment()
{
    constexpr double kTolerance = 4.0;
    const auto blocks = VisibleTextBlocks(page_);
    // Runs of consecutive visible text blocks of full rows that share a band.
    std::size_t i = 0;
    while (i < blocks.size()) {
        if (!blocks[i]->fullRow) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < blocks.size() && blocks[end]->fullRow && blocks[end]->bandNumber == blocks[i]->bandNumber)
            ++end;
        std::vector<CTextItem*> run(blocks.begin() + static_cast<std::ptrdiff_t>(i),
                                    blocks.begin() + static_cast<std::ptrdiff_t>(end));
        i = end;
        const std::size_t n = run.size();
        int32_t alignment = 0;
        // Two lines or fewer give too little evidence, so left is assumed.
        if (n <= 2) {
            alignment = kAlignLeft;
        } else {
            auto L = [&](std::size_t k) { return static_cast<double>(run[k]->left); };
            auto R = [&](std::size_t k) { return static_cast<double>(run[k]->columnRight); };
            auto M = [&](std::size_t k) { return (L(k) + R(k)) * 0.5; };
            auto near = [](double a, double b) { return std::fabs(a - b) <= kTolerance; };
            // Lines from the third on are compared with the second, not the first, so an indented
            // first line does not spoil the result. Passing n - 1 also leaves out the last line,
            // which is often short.
            auto fromThird = [&](auto edge, std::size_t until) {
                for (std::size_t k = 2; k < until; ++k)
                    if (!near(edge(k), edge(1))) return false;
                return true;
            };
            const bool leftFrom3 = fromThird(L, n);
            const bool centreFrom3 = fromThird(M, n);
            const bool allLeft = near(L(1), L(0)) && leftFrom3;
            const bool allRight = near(R(1), R(0)) && fromThird(R, n);
            const bool allCentre = near(M(1), M(0)) && centreFrom3;
            const bool rightButLast = near(R(1), R(0)) && fromThird(R, n - 1);
            const bool justified = leftFrom3 && rightButLast;
            // Strict patterns, where all lines agree, are tried before looser ones. Left edges 90,
            // 72, 72, 72 with right edges 540, 540, 540, 300 fail the strict tests and are found
            // to be justified, with an indent and a short last line.
            if (allLeft && allRight)
                alignment = kAlignJustified;
            else if (allCentre)
                alignment = kAlignCentre;
            else if (allRight)
                alignment = kAlignRight;
            else if (allLeft)
                alignment = kAlignLeft;
            else if (justified)
                alignment = kAlignJustified;
            else if (centreFrom3)
                alignment = kAlignCentre;
            else if (rightButLast)
                alignment = kAlignRight;
            else if (leftFrom3)
                alignment = kAlignLeft;
        }
        // If no pattern fits, the blocks keep the alignment they came with.
        if (alignment)
            for (CTextItem* block : run) block->paragraphAlignment = alignment;
    }
}

void CPageLayout::RecordColumnLengths()
{
    int32_t* table = page_.columnLengths.data();
    for (const CTextItem* block : VisibleTextBlocks(page_))
        if (block->columnNumber >= 0 && block->columnNumber < kColumnLengths)
            table[block->columnNumber] = std::max(table[block->columnNumber], static_cast<int32_t>(block->count));
}

int32_t CPageLayout::ColumnLength(int32_t column) const
{
    return column >= 0 && column < kColumnLengths ? page_.columnLengths.data()[column] : 0;
}

// Returns the first block of the chain, owned by the page, or null if the page has neither visible
// text nor pictures.
CTextItem* CPageLayout::Run()
{
    ClearRowAnalysis();
    AnalyzeRows();
    ResolveColumns();
    AssignRowNumbers();
    AssignColumnNumbers();
    CTextItem* blocks = BuildBlocks();
    if (blocks) {
        CompactRows();
        MergeBandColumns();
        CompactColumns();
        // Closing empty columns makes columns neighbours that had a gap between them, so a second
        // pass can join pairs the first one could not see.
        MergeBandColumns();
        ClassifyParagraphAlignment();
    }
    // Comes last so that lengths are stored under the final column numbers.
    RecordColumnLengths();
    return blocks;
}

} // namespace glean
